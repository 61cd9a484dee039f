// Image files built in memory for the framework's tests: a bitmap file and an icon file in
// the platform's formats, with known colours.
#pragma once

#include <cstdint>
#include <vector>

namespace testimages {

struct Rgb {
    std::uint8_t r, g, b;
};

// A 32-bit bottom-up bitmap file whose fourth byte is zero in every pixel; the top row is
// `top`, every other row `rest`.
std::vector<unsigned char> Bitmap32(int width, int height, Rgb top, Rgb rest);
// A 24-bit bitmap file of one colour.
std::vector<unsigned char> Bitmap24(int width, int height, Rgb colour);
// An icon file with one 32-bit DIB image per size, each filled with its own colour and its
// top-left pixel transparent through the AND mask.
std::vector<unsigned char> Icon(const std::vector<std::pair<int, Rgb>>& sizes);

}  // namespace testimages
