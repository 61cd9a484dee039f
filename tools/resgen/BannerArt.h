// The wizard's banner: 495 x 76 pixels; a light-blue shading from RGB(199, 217, 232) at the
// left edge that lightens into the flat banner colour RGB(245, 247, 253), which fills every
// column from 200 to the right edge, where the page's banner texts stand; on the shading an
// illustration of a sheet and the program's tile.
#pragma once

#include "Canvas.h"
#include "IconArt.h"

namespace resgen {

inline constexpr int kBannerWidth = 495;
inline constexpr int kBannerHeight = 76;
inline constexpr int kBannerFlatFrom = 200;

Canvas DrawBanner(const Rgba& tileColour, Glyph glyph);

}  // namespace resgen
