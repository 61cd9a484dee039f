/*
 * Reads the driver's page pictures into a flat RGB array, counts dark pixels in rectangles of
 * them, and pulls a control's rectangle out of a state dump. Read accepts only the narrow PNG form
 * the driver writes. It checks the signature and IHDR, joins the IDAT chunks, unpacks stored
 * deflate blocks without any decompression, and rejects filtered rows, returning nothing for any
 * other file. DarkPixels indexes `rgb` by `width`, so it relies on a picture filled by Read.
 */
#include "PagePicture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Four bytes at `at`, most significant first, as PNG stores integers. Read's 33-byte size check
// covers the reads at offsets 16 and 20.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// The bytes a zlib stream of stored blocks holds; nothing when it has another kind of block.
std::optional<std::vector<std::uint8_t>> StoredBlocks(const std::string& stream)
{
    std::vector<std::uint8_t> out;
    // Each block starts with a header byte: bit 0 is the last-block flag, and bits 1-2 are the
    // type, which must be 0 for a stored block. Two little-endian length bytes follow, then two
    // more that are not read, hence the 5. Header 0x01 with length bytes 0x2c 0x01 is a last block
    // of 300 bytes. Bytes after the last block are not read.
    std::size_t at = 2;  // the zlib header
    for (;;) {
        if (at + 5 > stream.size() || (static_cast<unsigned char>(stream[at]) & 0x06) != 0) {
            return std::nullopt;
        }
        const bool last = (static_cast<unsigned char>(stream[at]) & 0x01) != 0;
        const std::size_t length = static_cast<unsigned char>(stream[at + 1]) |
                                   (static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 2])) << 8);
        at += 5;
        if (at + length > stream.size()) {
            return std::nullopt;
        }
        out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        if (last) {
            return out;
        }
    }
}

}  // namespace

std::optional<PagePicture> PagePicture::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // 33 bytes is the smallest file holding an IHDR: an 8-byte signature, 4 bytes of length, 4 of
    // type, 13 of data and 4 of CRC.
    if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    PagePicture picture;
    picture.width = static_cast<int>(BigEndian32(png, 16));
    picture.height = static_cast<int>(BigEndian32(png, 20));
    // Byte 24 is the bit depth and byte 25 the colour type; type 2 is RGB without alpha.
    if (png[24] != 8 || png[25] != 2) {  // 8 bits, RGB
        return std::nullopt;
    }
    std::string stream;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence 12 + length.
    // CRCs are not checked. IDAT data is joined in file order because the one zlib stream may be
    // split across chunks.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = BigEndian32(png, at);
        if (png.compare(at + 4, 4, "IDAT") == 0) {
            stream += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const std::optional<std::vector<std::uint8_t>> rows = StoredBlocks(stream);
    // Each row is one filter byte and 3 bytes a pixel: width 100 gives 301 bytes a row. The stream
    // must hold exactly stride × height bytes.
    const std::size_t stride = 1 + 3 * static_cast<std::size_t>(picture.width);
    if (!rows || rows->size() != stride * static_cast<std::size_t>(picture.height)) {
        return std::nullopt;
    }
    for (std::size_t row = 0; row < static_cast<std::size_t>(picture.height); ++row) {
        if ((*rows)[row * stride] != 0) {  // a filtered row
            return std::nullopt;
        }
        picture.rgb.insert(picture.rgb.end(), rows->begin() + static_cast<std::ptrdiff_t>(row * stride + 1),
                           rows->begin() + static_cast<std::ptrdiff_t>((row + 1) * stride));
    }
    return picture;
}

int PagePicture::DarkPixels(int left, int top, int right, int bottom) const
{
    int dark = 0;
    // The rectangle is clipped to the picture. A pixel is dark when its three channels sum to
    // under 300: (90,90,90) sums to 270 and counts, (100,100,100) does not.
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            dark += pixel[0] + pixel[1] + pixel[2] < 300 ? 1 : 0;
        }
    }
    return dark;
}

std::optional<std::vector<int>> DumpedControlRect(const std::string& dump, int id)
{
    // The control is found by the text `{"id":<id>,`, whose comma keeps id 1 from matching 12, and
    // its rectangle by the first `"rect":[` after it.
    const std::size_t control = dump.find("{\"id\":" + std::to_string(id) + ",");
    const std::size_t rect = control == std::string::npos ? control : dump.find("\"rect\":[", control);
    std::vector<int> r(4);
    if (rect == std::string::npos ||
        std::sscanf(dump.c_str() + rect, "\"rect\":[%d,%d,%d,%d]", &r[0], &r[1], &r[2], &r[3]) != 4) {
        return std::nullopt;
    }
    return r;
}
