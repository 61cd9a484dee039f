// The page pictures the automation driver writes (8-bit RGB PNG, image data in stored deflate
// blocks, rows unfiltered), read back so that a test can look at what a person would see.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PagePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row after row, three bytes a pixel

    // The file as the driver writes it; nothing for any other kind of file.
    static std::optional<PagePicture> Read(const std::string& path);

    // Pixels of the rectangle [left, right) x [top, bottom) dark enough to be text: the
    // page's texts are black on light backgrounds.
    int DarkPixels(int left, int top, int right, int bottom) const;
};

// The rectangle (left, top, right, bottom) of control `id` in a state dump of the driver.
std::optional<std::vector<int>> DumpedControlRect(const std::string& dump, int id);
