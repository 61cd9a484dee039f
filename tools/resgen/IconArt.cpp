/*
 * Draws the program tile in unit-square coordinates that Frame maps onto any position and size, so
 * each icon size and the banner's tile share one set of proportions. DrawIconOnto fills a darkened
 * rounded square, an inset gradient square that leaves it as a rim, an offset translucent black
 * copy of the glyph as shadow, then the white glyph. ColourFromHex and GlyphFromName turn
 * command-line text into the colour and glyph.
 */
#include "IconArt.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace resgen {

namespace {

const Rgba kWhite{255, 255, 255, 1};
const Rgba kBlack{0, 0, 0, 1};

// Maps the unit square of the drawings onto the tile.
struct Frame {
    double x, y, size;
    // u and v run 0..1 across the tile; at x = 0 and size 32, X(0.25) is 8.
    double X(double u) const { return x + u * size; }
    double Y(double v) const { return y + v * size; }
    double L(double d) const { return d * size; }
};

Shape Shifted(Shape shape, double dx, double dy)
{
    // Moving a shape by (dx, dy) means testing the point moved back by the same amount.
    return [shape = std::move(shape), dx, dy](double px, double py) { return shape(px - dx, py - dy); };
}

Shape BinShape(const Frame& f)
{
    const Shape lid = RoundRect(f.X(0.25), f.Y(0.25), f.X(0.75), f.Y(0.33), f.L(0.03));
    // The cut-out reaches below the handle's bottom edge, so the handle is an arch open
    // underneath, its feet on the lid.
    const Shape handle = Without(RoundRect(f.X(0.39), f.Y(0.17), f.X(0.61), f.Y(0.28), f.L(0.04)),
                                 RoundRect(f.X(0.45), f.Y(0.22), f.X(0.55), f.Y(0.30), f.L(0.01)));
    // A trapezoid narrowing from 0.38 wide at the top to 0.30 at the bottom.
    Shape body = Polygon({{f.X(0.31), f.Y(0.37)}, {f.X(0.69), f.Y(0.37)}, {f.X(0.65), f.Y(0.82)},
                          {f.X(0.35), f.Y(0.82)}});
    for (double u : {0.42, 0.50, 0.58}) {
        // Three vertical slots cut through the body.
        body = Without(std::move(body), Segment(f.X(u), f.Y(0.46), f.X(u), f.Y(0.73), f.L(0.022)));
    }
    return Union({lid, handle, body});
}

Shape ArrowShape(const Frame& f)
{
    const double w = f.L(0.05);
    // Three strokes form a tray open at the top.
    const Shape tray = Union({Segment(f.X(0.22), f.Y(0.56), f.X(0.22), f.Y(0.79), w),
                              Segment(f.X(0.22), f.Y(0.79), f.X(0.78), f.Y(0.79), w),
                              Segment(f.X(0.78), f.Y(0.79), f.X(0.78), f.Y(0.56), w)});
    const Shape shaft = Segment(f.X(0.50), f.Y(0.66), f.X(0.50), f.Y(0.32), f.L(0.055));
    const Shape head = Polygon({{f.X(0.29), f.Y(0.39)}, {f.X(0.50), f.Y(0.15)}, {f.X(0.71), f.Y(0.39)}});
    return Union({tray, shaft, head});
}

}  // namespace

std::optional<Glyph> GlyphFromName(std::string_view name)
{
    if (name == "bin") {
        return Glyph::Bin;
    }
    if (name == "arrow") {
        return Glyph::Arrow;
    }
    return std::nullopt;
}

std::optional<Rgba> ColourFromHex(std::string_view hex)
{
    if (!hex.empty() && hex.front() == '#') {
        hex.remove_prefix(1);
    }
    unsigned value = 0;
    // Base 16 with no prefix; the size and end checks reject "12345" and "12345g", and a leading
    // '#' is dropped above.
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (hex.size() != 6 || error != std::errc() || end != hex.data() + hex.size()) {
        return std::nullopt;
    }
    // E.g. "#3A7BD5" gives red 58, green 123, blue 213.
    return Rgba{static_cast<double>((value >> 16) & 0xff), static_cast<double>((value >> 8) & 0xff),
                static_cast<double>(value & 0xff), 1.0};
}

void DrawIconOnto(Canvas& canvas, double x, double y, double size, const Rgba& base, Glyph glyph)
{
    const Frame f{x, y, size};
    // At the smallest sizes the rim must still be one whole pixel.
    const double rim = std::max(1.0, f.L(0.025));
    const double radius = f.L(0.2);
    canvas.Fill(RoundRect(f.X(0.05), f.Y(0.05), f.X(0.95), f.Y(0.95), radius), Solid(Mix(base, kBlack, 0.35)));
    // The inset radius shrinks by the rim so its corners stay concentric with the outer tile; the
    // gradient runs from 30% lighter at the top to 12% darker at the bottom.
    canvas.Fill(RoundRect(f.X(0.05) + rim, f.Y(0.05) + rim, f.X(0.95) - rim, f.Y(0.95) - rim, radius - rim),
                VerticalGradient(Mix(base, kWhite, 0.30), f.Y(0.05), Mix(base, kBlack, 0.12), f.Y(0.95)));
    // Any glyph other than Bin draws the arrow.
    const Shape art = glyph == Glyph::Bin ? BinShape(f) : ArrowShape(f);
    canvas.Fill(Shifted(art, f.L(0.015), f.L(0.025)), Solid(kBlack), 0.28);
    canvas.Fill(art, Solid(kWhite));
}

Canvas DrawIcon(int size, const Rgba& base, Glyph glyph)
{
    // A transparent background, so the area outside the tile keeps alpha 0.
    Canvas canvas(size, size, Rgba{});
    DrawIconOnto(canvas, 0, 0, size, base, glyph);
    return canvas;
}

}  // namespace resgen
