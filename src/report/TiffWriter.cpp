#include "report/TiffWriter.h"

#include <cmath>
#include <cstdint>

namespace report {

namespace {

void put16(QByteArray& b, int offset, uint16_t v)
{
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char(v >> 8);
}

void put32(QByteArray& b, int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

void append32(QByteArray& b, uint32_t v)
{
    b.append(4, '\0');
    put32(b, b.size() - 4, v);
}

}  // namespace

QByteArray encodeTiff(const std::vector<QImage>& pages, double dpi)
{
    QByteArray out("II*\0\0\0\0\0", 8);  // little endian, first IFD offset patched below
    int linkOffset = 4;
    for (const QImage& page : pages) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        const uint32_t w = uint32_t(rgb.width()), h = uint32_t(rgb.height());

        // Pixel data first, then the values that do not fit in an entry, then the IFD.
        const uint32_t stripOffset = uint32_t(out.size());
        for (uint32_t y = 0; y < h; ++y)
            out.append(reinterpret_cast<const char*>(rgb.constScanLine(int(y))), int(w * 3));
        if (out.size() % 2)
            out.append('\0');
        const uint32_t bitsOffset = uint32_t(out.size());
        out.append("\x08\0\x08\0\x08\0", 6);
        const uint32_t resOffset = uint32_t(out.size());
        append32(out, uint32_t(std::lround(dpi * 100)));
        append32(out, 100);

        struct Entry { uint16_t tag, type; uint32_t count, value; };
        const Entry entries[] = {
            {256, 4, 1, w},                  // ImageWidth
            {257, 4, 1, h},                  // ImageLength
            {258, 3, 3, bitsOffset},         // BitsPerSample 8,8,8
            {259, 3, 1, 1},                  // Compression: none
            {262, 3, 1, 2},                  // Photometric: RGB
            {273, 4, 1, stripOffset},        // StripOffsets
            {277, 3, 1, 3},                  // SamplesPerPixel
            {278, 4, 1, h},                  // RowsPerStrip
            {279, 4, 1, w * h * 3},          // StripByteCounts
            {282, 5, 1, resOffset},          // XResolution
            {283, 5, 1, resOffset},          // YResolution
            {296, 3, 1, 2},                  // ResolutionUnit: inch
        };
        const int ifdOffset = out.size();
        put32(out, linkOffset, uint32_t(ifdOffset));
        const int count = int(sizeof(entries) / sizeof(entries[0]));
        out.append(2 + count * 12 + 4, '\0');
        put16(out, ifdOffset, uint16_t(count));
        for (int i = 0; i < count; ++i) {
            const int e = ifdOffset + 2 + i * 12;
            put16(out, e, entries[i].tag);
            put16(out, e + 2, entries[i].type);
            put32(out, e + 4, entries[i].count);
            if (entries[i].type == 3 && entries[i].count == 1)
                put16(out, e + 8, uint16_t(entries[i].value));
            else
                put32(out, e + 8, entries[i].value);
        }
        linkOffset = ifdOffset + 2 + count * 12;
    }
    return out;
}

}  // namespace report
