// Program icons of our own: a rounded tile in a base colour, lit from the top, with a white
// glyph. One drawing serves every size, so the sizes of an icon file match.
#pragma once

#include "Canvas.h"

#include <optional>
#include <string_view>

namespace resgen {

enum class Glyph {
    Bin,    // a waste bin: removal
    Arrow,  // an arrow rising out of a tray: hand-over
};

std::optional<Glyph> GlyphFromName(std::string_view name);  // "bin", "arrow"
std::optional<Rgba> ColourFromHex(std::string_view hex);    // "RRGGBB", opaque

Canvas DrawIcon(int size, const Rgba& base, Glyph glyph);

// The tile and glyph drawn onto an existing canvas, the tile's top-left corner at (x, y).
void DrawIconOnto(Canvas& canvas, double x, double y, double size, const Rgba& base, Glyph glyph);

}  // namespace resgen
