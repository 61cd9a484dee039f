#include "PageColours.h"

#include <algorithm>

namespace {

constexpr int kRowsPerStep = 50;

}  // namespace

COLORREF ShadingColourOfRow(int y)
{
    // From row 600 down a channel would pass 255; it stays at 255 instead of wrapping round
    // to a dark colour.
    const int n = y / kRowsPerStep;
    const auto channel = [n](int base) { return std::min(base + n, 255); };
    return RGB(channel(239), channel(240), channel(244));
}
