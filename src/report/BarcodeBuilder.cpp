#include "report/BarcodeBuilder.h"

#include "report/ReportError.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace report {

namespace {

int symbologyOf(const QString& type)
{
    if (type == QLatin1String("code128"))
        return BARCODE_CODE128;
    if (type == QLatin1String("ean13"))
        return BARCODE_EANX;
    if (type == QLatin1String("qr"))
        return BARCODE_QRCODE;
    throw ReportError(QStringLiteral("unknown bar code type \"%1\"").arg(type));
}

}  // namespace

BarcodeShape buildBarcode(const QString& type, const QString& data, const QRectF& boxMm, bool showText, double textHeightMm)
{
    const int symbology = symbologyOf(type);
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw ReportError(QStringLiteral("out of memory"));
    symbol->symbology = symbology;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    if (symbology == BARCODE_QRCODE)
        symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    if (rc >= ZINT_ERROR)
        throw ReportError(QStringLiteral("bar code \"%1\": %2").arg(data, QString::fromLatin1(symbol->errtxt)));
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        throw ReportError(QStringLiteral("bar code \"%1\": %2").arg(data, QString::fromLatin1(symbol->errtxt)));

    BarcodeShape shape;
    const bool linear = symbology != BARCODE_QRCODE;
    QRectF area = boxMm;
    if (linear && showText && textHeightMm < boxMm.height()) {
        area.setHeight(boxMm.height() - textHeightMm);
        shape.textBox = QRectF(boxMm.left(), area.bottom(), boxMm.width(), textHeightMm);
        // EAN-13 data of twelve digits gets its check digit in the symbol: print it too.
        shape.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
        if (shape.text.isEmpty())
            shape.text = data;
    }
    const double w = symbol->vector->width, h = symbol->vector->height;
    if (w <= 0 || h <= 0)
        return shape;
    double sx = area.width() / w, sy = area.height() / h;
    double ox = area.left(), oy = area.top();
    if (!linear) {  // square modules, centred
        const double s = std::min(sx, sy);
        ox += (area.width() - w * s) / 2;
        oy += (area.height() - h * s) / 2;
        sx = sy = s;
    }
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // Linear symbols: bars run the full height of the area.
        const double top = linear ? area.top() : oy + r->y * sy;
        const double height = linear ? area.height() : r->height * sy;
        shape.bars.emplace_back(ox + r->x * sx, top, r->width * sx, height);
    }
    return shape;
}

}  // namespace report
