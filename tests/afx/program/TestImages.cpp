/*
 * Builds bitmap and icon files byte by byte in memory. Put16 and Put32 write little-endian values.
 * InfoHeader writes the 40-byte header both formats share, and BitmapFile puts the 14-byte file
 * header in front of it. Bitmap32 and Bitmap24 write pixel rows bottom-up in blue, green, red
 * order. Icon builds a header, pixels and AND mask for each size, then writes a directory whose
 * entries point at those images.
 */
#include "TestImages.h"

namespace testimages {
namespace {

void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void InfoHeader(std::vector<unsigned char>& out, int width, int height, int bpp, std::uint32_t imageSize)
{
    // The fields are header size, width, height, one plane, bits per pixel, compression, pixel
    // byte count, two resolution fields, and zero used and important colours.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bpp));
    Put32(out, 0);  // uncompressed
    Put32(out, imageSize);
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
}

std::vector<unsigned char> BitmapFile(int width, int height, int bpp, const std::vector<unsigned char>& bits)
{
    std::vector<unsigned char> out{'B', 'M'};
    // The file size is 14 + 40 + pixel bytes, followed by a zero reserved field and the pixel
    // offset, 54.
    Put32(out, static_cast<std::uint32_t>(14 + 40 + bits.size()));
    Put32(out, 0);
    Put32(out, 14 + 40);
    InfoHeader(out, width, height, bpp, static_cast<std::uint32_t>(bits.size()));
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

}  // namespace

std::vector<unsigned char> Bitmap32(int width, int height, Rgb top, Rgb rest)
{
    std::vector<unsigned char> bits;
    for (int row = 0; row < height; ++row) {  // bottom-up: the last row stored is the top
        const Rgb c = row == height - 1 ? top : rest;
        for (int x = 0; x < width; ++x) {
            // At 4 bytes per pixel every row is already a multiple of 4 bytes, so no padding is
            // needed.
            bits.insert(bits.end(), {c.b, c.g, c.r, 0});
        }
    }
    return BitmapFile(width, height, 32, bits);
}

std::vector<unsigned char> Bitmap24(int width, int height, Rgb colour)
{
    std::vector<unsigned char> bits;
    // Rows round up to 4 bytes; for example, width 5 gives 15 bytes, stride 16 and one pad byte.
    const int stride = ((width * 3 + 3) / 4) * 4;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            bits.insert(bits.end(), {colour.b, colour.g, colour.r});
        }
        bits.resize(bits.size() + static_cast<std::size_t>(stride - width * 3), 0);
    }
    return BitmapFile(width, height, 24, bits);
}

std::vector<unsigned char> Icon(const std::vector<std::pair<int, Rgb>>& sizes)
{
    std::vector<std::vector<unsigned char>> images;
    for (const auto& [size, c] : sizes) {
        std::vector<unsigned char> image;
        // The mask holds one bit per pixel with rows padded to 4 bytes: sizes 16 and 32 take 4
        // bytes a row, and 48 takes 8.
        const int maskStride = ((size + 31) / 32) * 4;
        // The height is doubled because an icon image's height covers the colour and mask parts
        // together; for size 32 the byte count is 4096 + 128.
        InfoHeader(image, size, size * 2, 32, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
        for (int row = 0; row < size; ++row) {
            for (int x = 0; x < size; ++x) {
                image.insert(image.end(), {c.b, c.g, c.r, 0});
            }
        }
        for (int row = 0; row < size; ++row) {
            std::vector<unsigned char> mask(static_cast<std::size_t>(maskStride), 0);
            if (row == size - 1) {
                // 0x80 is the first pixel of the last stored row, which is the top row.
                mask[0] = 0x80;  // top-left pixel (bottom-up rows) transparent
            }
            image.insert(image.end(), mask.begin(), mask.end());
        }
        images.push_back(std::move(image));
    }
    std::vector<unsigned char> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(sizes.size()));
    // The directory is 6 bytes plus 16 per entry, so with three sizes the first image starts at
    // byte 54.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i].first;
        // Width and height are single bytes in which 0 stands for 256 or more.
        out.push_back(static_cast<unsigned char>(size >= 256 ? 0 : size));
        out.push_back(static_cast<unsigned char>(size >= 256 ? 0 : size));
        // These are the colour count and reserved bytes, followed by planes, bits per pixel, image
        // byte count and offset.
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

}  // namespace testimages
