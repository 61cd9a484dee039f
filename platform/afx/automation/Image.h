// A picture of a dialog's client area as the driver grabs it: what screenshots and tests look
// at, on either target.
#pragma once

#include <cstdint>
#include <vector>

namespace afx::testing {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, row by row from the top

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill)
    {
    }

    bool IsNull() const { return width <= 0 || height <= 0; }
    std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    std::uint32_t& Pixel(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }

    bool operator==(const Image&) const = default;
};

constexpr int RedOf(std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
constexpr int GreenOf(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
constexpr int BlueOf(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

}  // namespace afx::testing
