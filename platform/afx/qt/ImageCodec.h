// Internal: decoding the platform's image files for Qt: bitmaps (.bmp: 1, 4, 8, 16, 24 and
// 32 bits per pixel, uncompressed or bit fields, bottom-up or top-down) and icons (.ico: every
// image of the file, each a DIB with its AND mask or a PNG). 32-bit bitmaps are opaque, as
// the platform shows them (the fourth byte is not alpha). Malformed input gives no image;
// nothing is read outside the given bytes.
#pragma once

#include <QImage>

#include <cstddef>
#include <vector>

namespace afx {

class ImageCodec {
public:
    static QImage DecodeBitmapFile(const unsigned char* data, std::size_t size);
    static std::vector<QImage> DecodeIconFile(const unsigned char* data, std::size_t size);

private:
    // A DIB (BITMAPINFOHEADER and what follows). For icons the height is doubled and an
    // AND mask follows the colour bits.
    static QImage DecodeDib(const unsigned char* data, std::size_t size, std::size_t bitsOffset, bool iconMask);
};

}  // namespace afx
