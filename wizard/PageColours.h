// The page's colours: a top-to-bottom shading of one-pixel rows, and flat colours behind the
// static texts and the read-only folder box.
#pragma once

#include "afx/Afx.h"

// Backgrounds of the page's texts: the body colour (the shading of rows 100 to 149) and the
// flat colour of the banner's right part.
inline constexpr COLORREF kBodyColour = RGB(241, 242, 246);
inline constexpr COLORREF kBannerColour = RGB(245, 247, 253);
inline constexpr COLORREF kTextColour = RGB(0, 0, 0);

// Colour of pixel row y of the page's background shading: one step lighter in every channel
// every 50 rows, each channel held at 255 once it gets there.
COLORREF ShadingColourOfRow(int y);
