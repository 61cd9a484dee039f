/*
 * Checks ImageCodec's decoding of bitmap and icon files that testimages builds in memory: pixel
 * order, row padding, alpha, the icon mask, and refusal of truncated or oversized input. A bitmap
 * decodes to one QImage, which is null on failure. An icon decodes to a list with one image per
 * stored size, which is empty on failure.
 */
#include "TestImages.h"

#include "afx/qt/ImageCodec.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using afx::ImageCodec;

TEST(ImageCodec, ThirtyTwoBitBitmapsAreOpaqueAndBottomUp)
{
    const auto file = testimages::Bitmap32(5, 4, {10, 20, 30}, {200, 100, 50});
    const QImage image = ImageCodec::DecodeBitmapFile(file.data(), file.size());
    ASSERT_EQ(image.size(), QSize(5, 4));
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(4, 3), qRgb(200, 100, 50));
    // Although the file has 32 bits per pixel, every decoded pixel is fully opaque.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 255);
}

TEST(ImageCodec, TwentyFourBitRowsArePadded)
{
    // Each row holds 3 pixels of 3 bytes, 9 bytes in all, padded to 12. Pixel (2, 1) is the last
    // pixel of the second row and comes out right only if the padding is skipped.
    const auto file = testimages::Bitmap24(3, 2, {1, 2, 3});
    const QImage image = ImageCodec::DecodeBitmapFile(file.data(), file.size());
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
}

TEST(ImageCodec, IconsGiveEverySizeWithTheMaskApplied)
{
    const auto file = testimages::Icon({{16, {255, 0, 0}}, {32, {0, 160, 0}}});
    const auto images = ImageCodec::DecodeIconFile(file.data(), file.size());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].size(), QSize(16, 16));
    EXPECT_EQ(images[1].size(), QSize(32, 32));
    EXPECT_EQ(images[1].pixel(5, 5), qRgba(0, 160, 0, 255));
    // The corner pixel is cleared by the icon's mask, so its alpha is 0 even though the colour
    // data fills it.
    EXPECT_EQ(qAlpha(images[1].pixel(0, 0)), 0) << "masked pixel";
}

TEST(ImageCodec, DamagedFilesGiveNoImageAndReadNothingOutside)
{
    const auto bitmap = testimages::Bitmap32(4, 4, {1, 1, 1}, {2, 2, 2});
    const auto icon = testimages::Icon({{16, {1, 2, 3}}});
    // Each cut ends the file at a different point; size() - 1 drops only the last byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{20}, std::size_t{60}, bitmap.size() - 1}) {
        // Copies of exactly `cut` bytes, so that a read past them is caught by sanitizers.
        std::vector<unsigned char> truncated(bitmap.begin(), bitmap.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(ImageCodec::DecodeBitmapFile(truncated.data(), truncated.size()).isNull()) << cut;
    }
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{21}, std::size_t{70}, icon.size() - 1}) {
        std::vector<unsigned char> truncated(icon.begin(), icon.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(ImageCodec::DecodeIconFile(truncated.data(), truncated.size()).empty()) << cut;
    }
    auto huge = bitmap;
    // Only these four bytes change and the rest of the file stays intact, so the null result comes
    // from the size alone.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
    EXPECT_TRUE(ImageCodec::DecodeBitmapFile(huge.data(), huge.size()).isNull());
}

}  // namespace
