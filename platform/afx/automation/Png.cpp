/*
 * Encodes an Image as a PNG byte stream without a compression library. EncodePng builds the IHDR
 * fields and the raw scanlines. StoredZlib wraps the scanlines in stored deflate blocks with an
 * Adler-32 trailer. PutChunk frames each chunk with its length and a CRC-32 taken over type and
 * data. The helpers only append to the vector they are given, so the chunk order is the order of
 * the calls in EncodePng, and WritePng writes the finished stream to a file in one go.
 */
#include "afx/automation/Png.h"

#include <array>
#include <fstream>

namespace afx::testing {
namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    // The reflected CRC-32 table is built once, on the first call, as a function-local static.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    // Inverting before and after the loop lets a caller continue a running CRC by passing an
    // earlier result; the default of 0 starts the register at 0xFFFFFFFF.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data)
{
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : data) {
        // Reducing modulo 65521 at every byte keeps both sums far below the 32-bit limit, whatever
        // the length.
        a = (a + byte) % kModulus;
        b = (b + a) % kModulus;
    }
    // The second sum goes in the high half and the first in the low half; empty data gives 1.
    return (b << 16) | a;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data)
{
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the position where the type
    // begins is remembered.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// A zlib stream of stored deflate blocks (each at most 65535 bytes) around `raw`.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw)
{
    constexpr std::size_t kMaxBlock = 65535;
    std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window; header check bits
    std::size_t at = 0;
    do {
        // The do-while always writes at least one block. For example, 70000 bytes give a block of
        // 65535 and a final block of 4465.
        const std::size_t size = std::min(kMaxBlock, raw.size() - at);
        const bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 = stored
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        // NLEN is the ones' complement of LEN, low byte first; size 4465 (0x1171) is written as 71
        // 11 8E EE.
        out.push_back(static_cast<std::uint8_t>(~size));
        out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    PutBigEndian(out, Adler32(raw));
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image)
{
    if (image.IsNull()) {
        return {};
    }
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a sample, RGB, deflate, no filter, no interlace

    std::vector<std::uint8_t> raw;
    // Each row is one filter byte plus three bytes a pixel, so a 2x2 image needs 2 * (1 + 6) = 14
    // bytes.
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + 3 * static_cast<std::size_t>(image.width)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter type None
        for (int x = 0; x < image.width; ++x) {
            // The alpha byte of each 0xFFRRGGBB pixel is dropped, because IHDR declares RGB
            // without alpha.
            const std::uint32_t pixel = image.Pixel(x, y);
            raw.push_back(static_cast<std::uint8_t>(RedOf(pixel)));
            raw.push_back(static_cast<std::uint8_t>(GreenOf(pixel)));
            raw.push_back(static_cast<std::uint8_t>(BlueOf(pixel)));
        }
    }

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePng(const Image& image, const std::string& path)
{
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Turning the flushed stream into bool reports whether the open and the write both succeeded.
    return static_cast<bool>(file.flush());
}

}  // namespace afx::testing
