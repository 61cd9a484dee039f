/*
 * Decodes Windows-style bitmap and icon bytes into QImage objects, checking every offset and size
 * against the given length before reading. DecodeBitmapFile strips the 14-byte file header and
 * hands the rest to DecodeDib. DecodeIconFile walks the icon directory and sends each entry either
 * to Qt's PNG loader or to DecodeDib with the icon mask flag set. DecodeDib reads the header
 * fields, picks channel masks and palette, and works out where the pixel bits start. It then
 * converts each row to 32-bit pixels and, for icons, applies either the stored alpha or the AND
 * mask. Any failed check returns an empty result.
 */
#include "afx/qt/ImageCodec.h"

#include <algorithm>
#include <cstdint>

namespace afx {
namespace {

// Little-endian read; the 16- and signed 32-bit readers below rely on the same byte order.
std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Width and height are signed: a negative height marks a top-down image.
std::int32_t S32(const unsigned char* p)
{
    return static_cast<std::int32_t>(U32(p));
}

// Extracts a channel given its mask, scaled to 8 bits.
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask yields channel 0 and also keeps the shift loop below from running forever.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    // Scales to 0..255 by the mask's own width, e.g. mask 0x7C00 gives shift 10 and max 31, so a
    // value of 16 becomes 16*255/31 = 131.
    const std::uint32_t max = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return static_cast<int>(value * 255u / max);
}

constexpr std::size_t kMaxSide = 16384;

}  // namespace

QImage ImageCodec::DecodeDib(const unsigned char* data, std::size_t size, std::size_t bitsOffset, bool iconMask)
{
    // Forty bytes is the smallest header this reads; every field offset below lies inside it.
    if (size < 40) {
        return {};
    }
    const std::uint32_t headerSize = U32(data);
    if (headerSize < 40 || headerSize > size) {
        return {};
    }
    const std::int32_t width = S32(data + 4);
    std::int32_t height = S32(data + 8);
    const int bpp = U16(data + 14);
    const std::uint32_t compression = U32(data + 16);
    std::uint32_t colorsUsed = U32(data + 32);
    if (iconMask) {
        // An icon's header height counts the colour rows and the AND-mask rows together, so only
        // half are image rows.
        height /= 2;
    }
    const bool topDown = height < 0;
    const std::int64_t absHeight = topDown ? -static_cast<std::int64_t>(height) : height;
    // The size cap keeps the stride and w*h products used later far from overflow and within int
    // for QImage.
    if (width <= 0 || absHeight <= 0 || static_cast<std::size_t>(width) > kMaxSide ||
        static_cast<std::size_t>(absHeight) > kMaxSide) {
        return {};
    }
    if (compression != 0 /* BI_RGB */ && compression != 3 /* BI_BITFIELDS */) {
        return {};
    }
    std::uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    std::size_t paletteOffset = headerSize;
    if (bpp == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5.
        masks[0] = 0x7C00u, masks[1] = 0x03E0u, masks[2] = 0x001Fu;
    }
    if (compression == 3) {
        // A header of 52 bytes or more holds the three masks itself; a 40-byte header is followed
        // by them, which pushes the palette 12 bytes further.
        if (headerSize >= 52) {
            masks[0] = U32(data + 40), masks[1] = U32(data + 44), masks[2] = U32(data + 48);
        } else if (size >= headerSize + 12) {
            masks[0] = U32(data + headerSize), masks[1] = U32(data + headerSize + 4), masks[2] = U32(data + headerSize + 8);
            paletteOffset += 12;
        } else {
            return {};
        }
    }
    std::vector<QRgb> palette;
    if (bpp <= 8) {
        if (bpp != 1 && bpp != 4 && bpp != 8) {
            return {};
        }
        // A count of zero or more than the depth allows means a full palette, e.g. 16 entries (64
        // bytes) at 4 bits per pixel.
        if (colorsUsed == 0 || colorsUsed > (1u << bpp)) {
            colorsUsed = 1u << bpp;
        }
        if (paletteOffset + colorsUsed * 4u > size) {
            return {};
        }
        for (std::uint32_t i = 0; i < colorsUsed; ++i) {
            const unsigned char* c = data + paletteOffset + i * 4;
            // Palette entries are stored blue, green, red, reserved.
            palette.push_back(qRgb(c[2], c[1], c[0]));
        }
        // A zero offset means the bits follow directly after the palette or masks, as in icons.
        if (bitsOffset == 0) {
            bitsOffset = paletteOffset + colorsUsed * 4u;
        }
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        return {};
    } else if (bitsOffset == 0) {
        bitsOffset = paletteOffset;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(absHeight);
    // Rows are padded to 4 bytes, e.g. width 10 at 24 bits per pixel gives (240+31)/32*4 = 32
    // bytes.
    const std::size_t stride = ((w * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
    // Written as a subtraction so that stride*h plus the offset cannot wrap.
    if (bitsOffset > size || stride * h > size - bitsOffset) {
        return {};
    }
    const std::size_t maskStride = ((w + 31) / 32) * 4;
    // The 1-bit AND mask has its own 4-byte-padded rows, e.g. width 10 gives 4 bytes per row; if
    // the mask is cut short, it is not applied.
    const bool haveMask = iconMask && bitsOffset + stride * h + maskStride * h <= size;
    // 32-bit icons carry real alpha; 32-bit bitmaps do not (the fourth byte is ignored).
    bool alpha = iconMask && bpp == 32;
    // An icon whose fourth bytes are all zero is treated as having no alpha, so it falls back to
    // the AND mask.
    if (alpha) {
        bool any = false;
        for (std::size_t y = 0; y < h && !any; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                if (data[bitsOffset + y * stride + x * 4 + 3] != 0) {
                    any = true;
                    break;
                }
            }
        }
        alpha = any;
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), iconMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (std::size_t row = 0; row < h; ++row) {
        // File rows run bottom-up unless the height was negative, so the first stored row becomes
        // the last scan line.
        const std::size_t y = topDown ? row : h - 1 - row;
        const unsigned char* line = data + bitsOffset + row * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::size_t x = 0; x < w; ++x) {
            QRgb rgb = 0;
            switch (bpp) {
            // The index is clamped to the last entry for palettes shorter than the depth allows.
            case 1: rgb = palette[std::min<std::size_t>((line[x / 8] >> (7 - x % 8)) & 1u, palette.size() - 1)]; break;
            case 4: rgb = palette[std::min<std::size_t>((line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu, palette.size() - 1)]; break;
            case 8: rgb = palette[std::min<std::size_t>(line[x], palette.size() - 1)]; break;
            case 16: {
                const std::uint32_t p = U16(line + x * 2);
                rgb = qRgb(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]));
                break;
            }
            case 24: rgb = qRgb(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]); break;
            case 32: {
                const std::uint32_t p = U32(line + x * 4);
                if (compression == 3) {
                    rgb = qRgb(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]));
                } else {
                    rgb = qRgba(line[x * 4 + 2], line[x * 4 + 1], line[x * 4], alpha ? line[x * 4 + 3] : 255);
                }
                break;
            }
            default: break;
            }
            // Opaque unless the mask bit for this pixel is set, in which case the pixel becomes
            // fully transparent.
            if (iconMask && !alpha) {
                rgb = (rgb & 0x00FFFFFFu) | 0xFF000000u;
                if (haveMask) {
                    const unsigned char* maskLine = data + bitsOffset + stride * h + row * maskStride;
                    if (((maskLine[x / 8] >> (7 - x % 8)) & 1u) != 0) {
                        rgb = 0;  // transparent
                    }
                }
            }
            out[x] = rgb;
        }
    }
    return image;
}

QImage ImageCodec::DecodeBitmapFile(const unsigned char* data, std::size_t size)
{
    // Needs the "BM" signature plus room for the 14-byte file header and a 40-byte DIB header.
    if (data == nullptr || size < 14 + 40 || data[0] != 'B' || data[1] != 'M') {
        return {};
    }
    const std::uint32_t bitsOffset = U32(data + 10);
    if (bitsOffset < 14 || bitsOffset > size) {
        return {};
    }
    // The file's bit offset counts from the file start, so 14 is taken off; an offset of exactly
    // 14 becomes 0 and lets DecodeDib place the bits itself.
    return DecodeDib(data + 14, size - 14, bitsOffset - 14, false);
}

std::vector<QImage> ImageCodec::DecodeIconFile(const unsigned char* data, std::size_t size)
{
    std::vector<QImage> images;
    // The directory header is reserved 0, type 1 and an image count.
    if (data == nullptr || size < 6 || U16(data) != 0 || U16(data + 2) != 1) {
        return images;
    }
    const std::size_t count = U16(data + 4);
    // The count is at most 65535, so 6 + count*16 cannot overflow.
    if (6 + count * 16 > size) {
        return images;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + 6 + i * 16;
        const std::uint32_t length = U32(entry + 8);
        const std::uint32_t offset = U32(entry + 12);
        // Bad entries are skipped rather than ending the walk; 8 bytes are enough for the PNG
        // signature compare.
        if (offset > size || length > size - offset || length < 8) {
            continue;
        }
        const unsigned char* image = data + offset;
        QImage decoded;
        static const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
        if (std::equal(std::begin(kPng), std::end(kPng), image)) {
            decoded.loadFromData(image, static_cast<int>(length), "PNG");
        } else {
            decoded = DecodeDib(image, length, 0, true);
        }
        if (!decoded.isNull()) {
            // Icons come back in one format whatever their source, PNG or DIB.
            images.push_back(decoded.convertToFormat(QImage::Format_ARGB32));
        }
    }
    return images;
}

}  // namespace afx
