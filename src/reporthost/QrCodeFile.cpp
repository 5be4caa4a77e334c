/*
 * Encodes a code-page text as UTF-8 bytes into a QR symbol with libqrencode, then draws it module
 * by module into a one-bit image saved as BMP.
 */
#include "reporthost/QrCodeFile.h"

#include "common/Codec.h"

#include <QImage>
#include <QString>
#include <memory>
#include <qrencode.h>

namespace qr_code_file {

bool outQRCode(const std::string& codeAnsi, uint16_t moduleSize, uint16_t level, uint16_t margin,
               const std::string& pathAnsi)
{
    if (codeAnsi.empty() || pathAnsi.empty() || moduleSize == 0)
        return false;
    const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // A level of 4 or more falls back to M.
    const QRecLevel ec = levels[level < 4 ? level : 1];
    const std::string utf8 = codec::ansiToUtf8(codeAnsi);
    // Version 0 lets libqrencode pick the smallest symbol that fits; a null result, such as for a
    // text too long, returns false.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(utf8.c_str(), 0, ec), QRcode_free);
    if (!code)
        return false;
    const int modules = code->width;
    // A 21-module symbol at 4 pixels per module with margin 10, for example, is 21*4 + 2*10 = 104
    // pixels square.
    const int side = modules * moduleSize + 2 * margin;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Palette index 0 is white, so the whole image, margin included, starts white.
    image.fill(0);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1)
                for (int dy = 0; dy < moduleSize; ++dy)
                    for (int dx = 0; dx < moduleSize; ++dx)
                        image.setPixel(margin + x * moduleSize + dx, margin + y * moduleSize + dy, 1);
    return image.save(QString::fromStdString(codec::ansiToUtf8(pathAnsi)), "BMP");
}

}  // namespace qr_code_file
