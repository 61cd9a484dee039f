// The file formats the programs embed: icon files (.ico, one 32-bit DIB image per size,
// alpha plus an AND mask) and banner bitmaps (.bmp, 32 bits per pixel, uncompressed BI_RGB,
// rows bottom-up, fourth byte zero); and a C++ source that carries a file's bytes.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace resgen {

using Bytes = std::vector<std::uint8_t>;

// Square images of distinct sizes from 1 to 256 pixels, in the order given.
Bytes EncodeIcon(const std::vector<Canvas>& images);
// The canvas's colours; its alpha is dropped.
Bytes EncodeBitmap(const Canvas& image);

// A translation unit defining `extern const unsigned char <symbol>[]` with the bytes and
// `extern const std::size_t <symbol>Size`.
std::string EmbedAsCpp(const Bytes& bytes, std::string_view symbol, std::string_view origin);

}  // namespace resgen
