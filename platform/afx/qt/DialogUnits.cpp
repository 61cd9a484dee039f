/*
 * Converts dialog units to pixels: for example 10 horizontal units give 15 pixels and 8 vertical
 * units give 13.
 */
#include "afx/qt/DialogUnits.h"

#include "afx/WinUser.h"

namespace afx {

int DialogUnitsToPixelsX(int units)
{
    return MulDiv(units, kBaseUnitX, 4);
}

int DialogUnitsToPixelsY(int units)
{
    return MulDiv(units, kBaseUnitY, 8);
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(cx), DialogUnitsToPixelsY(cy));
}

}  // namespace afx
