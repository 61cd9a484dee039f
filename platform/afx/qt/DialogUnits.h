// Internal: dialog units to pixels with the base units of the 8-point dialog font at 96 dpi
// (6 x 13): x pixels = x * 6 / 4, y pixels = y * 13 / 8, rounded as MulDiv rounds.
#pragma once

#include <QRect>

namespace afx {

constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
QRect DialogUnitsToPixels(int x, int y, int cx, int cy);

}  // namespace afx
