// The driver's PNG writer, read back by an independent decoder (Qt's).
#include "afx/automation/Png.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>

namespace {

using afx::testing::EncodePng;
using afx::testing::Image;

// Every pixel different from its neighbours and every channel in use, so that a swapped
// channel, a shifted row or a lost block shows.
Image Pattern(int width, int height)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel is masked to one byte. Red steps by 7 per column and 1 per row, green
            // by 3 per column and 13 per row, and blue is the XOR of the coordinates, so a step to
            // any neighbour changes at least one channel.
            const auto r = static_cast<std::uint32_t>((x * 7 + y) & 0xFF);
            const auto g = static_cast<std::uint32_t>((y * 13 + x * 3) & 0xFF);
            const auto b = static_cast<std::uint32_t>((x ^ y) & 0xFF);
            // Pixels are packed as 0xAARRGGBB with alpha always 0xFF.
            image.Pixel(x, y) = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

TEST(PngWriter, DecodesBackToTheSamePixels)
{
    const struct {
        int width, height;
        const char* what;
    } cases[] = {
        {1, 1, "a single pixel"},
        {3, 2, "rows shorter than a block"},
        {200, 120, "image data over several stored blocks"},
        {21845, 1, "one row filling a block to the byte"},  // 1 + 3 * 21845 = 65536
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Image image = Pattern(c.width, c.height);
        const std::vector<std::uint8_t> png = EncodePng(image);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
        ASSERT_EQ(decoded.width(), c.width);
        ASSERT_EQ(decoded.height(), c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Decoded alpha is forced to 0xFF, so only the colour channels are compared
                // against the always-opaque pattern.
                wrong += (decoded.pixel(x, y) | 0xFF000000u) != image.Pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngWriter, AnEmptyImageWritesNothing)
{
    // A default-constructed Image encodes to no bytes, and WritePng reports false rather than
    // writing a file.
    EXPECT_TRUE(EncodePng(Image()).empty());
    EXPECT_FALSE(afx::testing::WritePng(Image(), ::testing::TempDir() + "empty.png"));
}

}  // namespace
