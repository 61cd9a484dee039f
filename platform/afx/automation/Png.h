// PNG files of the driver's images, written without a compression library: 8-bit RGB, the
// image data in stored (uncompressed) deflate blocks. Any PNG reader takes them.
#pragma once

#include "afx/automation/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace afx::testing {

std::vector<std::uint8_t> EncodePng(const Image& image);
// False when the image is empty or the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

}  // namespace afx::testing
