// The wizard's resources as the framework holds them: the banner bitmap's format and
// colours, the icon's sizes, the version information and the application manifest.
#include "resource.h"

#include "afx/Afx.h"
#include "afx/testing/Testing.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// Little-endian 32-bit read. The top byte is widened before the 24-bit shift so that it never
// lands in an int's sign bit. Example: bytes 0x36 0 0 0 give 54.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The channels are ints, so Near can take differences that go negative.
struct Rgb {
    int r, g, b;
};

// Pixel (x, y) of a bottom-up 32-bit bitmap, y counted from the top.
Rgb BannerPixel(const std::vector<unsigned char>& bmp, int x, int y)
{
    // The pixel data offset is at byte 10, the width at 18 and the height at 22. Rows are stored
    // bottom first, and each pixel is four bytes in blue, green, red, spare order. Example: x=0,
    // y=0 with height 76 is at offset + 75*495*4 = offset + 148500.
    const std::size_t offset = U32(bmp, 10);
    const int width = static_cast<int>(U32(bmp, 18));
    const int height = static_cast<int>(U32(bmp, 22));
    const std::size_t at = offset + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {bmp[at + 2], bmp[at + 1], bmp[at]};
}

// Each channel may differ by at most 1.
bool Near(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) <= 1 && std::abs(c.g - g) <= 1 && std::abs(c.b - b) <= 1;
}

TEST(WizardResources, BannerIsA32BitBottomUpBitmapWithTheFlatBannerColour)
{
    const std::vector<unsigned char>* bmp = afx::FindBinary(afx::BinaryKind::Bitmap, IDB_BANNER);
    ASSERT_NE(bmp, nullptr);
    ASSERT_GE(bmp->size(), 54u);
    EXPECT_EQ((*bmp)[0], 'B');
    EXPECT_EQ((*bmp)[1], 'M');
    EXPECT_EQ(U32(*bmp, 14), 40u);                       // info header
    EXPECT_EQ(static_cast<std::int32_t>(U32(*bmp, 18)), 495);
    EXPECT_EQ(static_cast<std::int32_t>(U32(*bmp, 22)), 76);  // positive: bottom-up
    EXPECT_EQ(U16(*bmp, 28), 32);                        // bits per pixel
    EXPECT_EQ(U32(*bmp, 30), 0u);                        // BI_RGB
    // 495*76*4 = 150480 bytes of pixels; 32-bit rows are already 4-byte aligned, so there is no
    // row padding.
    ASSERT_EQ(bmp->size(), U32(*bmp, 10) + 495u * 76u * 4u);

    // The spare fourth byte of every pixel must be zero.
    for (std::size_t at = U32(*bmp, 10) + 3; at < bmp->size(); at += 4) {
        ASSERT_EQ((*bmp)[at], 0) << "fourth byte at " << at;
    }
    for (int y = 0; y < 76; ++y) {
        // Columns 200 to 494 of every row carry the flat colour.
        for (int x = 200; x < 495; ++x) {
            const Rgb c = BannerPixel(*bmp, x, y);
            ASSERT_TRUE(Near(c, 245, 247, 253)) << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
        }
    }
    // The shading starts at the left edge's light blue and lightens towards the flat part;
    // the top and bottom rows are clear of the illustration.
    for (const int y : {0, 75}) {
        EXPECT_TRUE(Near(BannerPixel(*bmp, 0, y), 199, 217, 232)) << y;
        for (int x = 1; x < 200; ++x) {
            const Rgb before = BannerPixel(*bmp, x - 1, y);
            const Rgb c = BannerPixel(*bmp, x, y);
            ASSERT_TRUE(c.r >= before.r && c.g >= before.g && c.b >= before.b) << x << "," << y;
        }
    }
}

// Directory layout: the type is at byte 2 and the count at byte 4, with 16-byte entries from byte
// 6. A width byte of 0 means 256, each entry's bit count is 32, and each entry's offset plus size
// must lie inside the file.
TEST(WizardResources, IconHasFiveSizesThatDecode)
{
    afx::testing::EnsureApplication();
    const std::vector<unsigned char>* ico = afx::FindBinary(afx::BinaryKind::Icon, IDR_MAINFRAME);
    ASSERT_NE(ico, nullptr);
    ASSERT_GE(ico->size(), 6u);
    EXPECT_EQ(U16(*ico, 2), 1);  // an icon, not a cursor
    ASSERT_EQ(U16(*ico, 4), 5);
    std::set<int> sizes;
    for (int i = 0; i < 5; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        sizes.insert((*ico)[entry] == 0 ? 256 : (*ico)[entry]);
        EXPECT_EQ(U16(*ico, entry + 6), 32);
        EXPECT_LE(U32(*ico, entry + 12) + U32(*ico, entry + 8), ico->size());
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));

    QByteArray bytes(reinterpret_cast<const char*>(ico->data()), static_cast<qsizetype>(ico->size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ICO");
    std::set<int> decoded;
    // Each image that Qt decodes must be square, transparent at the corner and opaque at the
    // centre, and the set of decoded widths must equal the sizes listed in the directory.
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.width(), image.height());
        // The corner is transparent, the centre opaque.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);
        decoded.insert(image.width());
    }
    EXPECT_EQ(decoded, sizes);
}

TEST(WizardResources, VersionManifestAndMenuString)
{
    const afx::VersionInfo& version = afx::ApplicationVersionInfo();
    EXPECT_EQ(version.fileVersion, "4.6.0.1");
    EXPECT_EQ(version.productVersion, "4.6.0.1");
    EXPECT_EQ(version.fileDescription, "Vantrel File");
    EXPECT_EQ(version.productName, "Vantrel");
    EXPECT_EQ(version.internalName, "Vantrel.exe");
    EXPECT_EQ(version.originalFilename, "Vantrel.exe");
    EXPECT_FALSE(version.companyName.empty());
    EXPECT_FALSE(version.legalCopyright.empty());

    EXPECT_EQ(afx::RequestedExecutionLevel(), "requireAdministrator");
    const std::string& manifest = afx::ApplicationManifest();
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);

    // The string table carries the same About text that the system menu shows.
    const std::string* about = afx::FindString(IDS_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(*about, "&About Vantrel...");
}

}  // namespace
