/*
 * Draws the wizard's banner on a Canvas in painting order, since each Fill composites over what is
 * already there and later shapes cover earlier ones. A horizontal shading fills the left columns,
 * then translucent white ellipse and circles, then a tilted sheet built from three turned
 * rectangles with ruled lines, a soft ground shadow, and last the program's tile through
 * DrawIconOnto. TurnedRect gives each tilted rectangle as a four-corner polygon.
 */
#include "BannerArt.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace resgen {

namespace {

const Rgba kShadingStart{199, 217, 232, 1};
const Rgba kFlat{245, 247, 253, 1};
const Rgba kWhite{255, 255, 255, 1};
const Rgba kBlack{0, 0, 0, 1};
const Rgba kSheetEdge{150, 172, 196, 1};

// A rectangle turned by `degrees` about its centre.
Shape TurnedRect(double cx, double cy, double width, double height, double degrees)
{
    // Degrees to radians; with y pointing down a positive angle turns clockwise on screen, so -9
    // leans the sheet counter-clockwise.
    const double a = degrees * 3.14159265358979 / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    std::vector<Point> corners;
    // The corners go round the rectangle in order, so the polygon's crossing test sees a simple
    // quadrilateral.
    for (const auto& [dx, dy] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        const double x = dx * width;
        const double y = dy * height;
        corners.push_back({cx + x * c - y * s, cy + x * s + y * c});
    }
    return Polygon(std::move(corners));
}

}  // namespace

Canvas DrawBanner(const Rgba& tileColour, Glyph glyph)
{
    Canvas canvas(kBannerWidth, kBannerHeight, kFlat);
    for (int y = 0; y < kBannerHeight; ++y) {
        for (int x = 0; x < kBannerFlatFrom; ++x) {
            // t runs from 0 up to 199/200, never reaching kFlat itself; x = 100 gives t = 0.5 and
            // red 199 + (245 - 199) * 0.5 = 222.
            canvas.Set(x, y, Mix(kShadingStart, kFlat, static_cast<double>(x) / kBannerFlatFrom));
        }
    }

    // Everything below stays left of column 190, so the flat part is never touched.
    canvas.Fill(Ellipse(100, 40, 72, 33), Solid(kWhite), 0.30);
    for (const auto& [x, y, r] : {std::tuple{28.0, 17.0, 8.0}, {44.0, 60.0, 5.0}, {176.0, 20.0, 5.0},
                                  {166.0, 58.0, 7.0}, {58.0, 30.0, 3.0}}) {
        canvas.Fill(Circle(x, y, r), Solid(kWhite), 0.45);
    }
    // A manifest sheet leaning behind the tile, with a few ruled lines.
    const Shape sheet = TurnedRect(88, 38, 40, 52, -9);
    // The shadow sits 1.5 right and 2 down and is one pixel larger, drawn first so the sheet hides
    // all but its lower-right fringe.
    canvas.Fill(TurnedRect(89.5, 40, 41, 53, -9), Solid(kBlack), 0.10);
    canvas.Fill(sheet, Solid(kSheetEdge));
    // Two pixels narrower and shorter than the edge, leaving a one-pixel border of kSheetEdge.
    canvas.Fill(TurnedRect(88, 38, 38, 50, -9), Solid(kWhite));
    for (int line = 0; line < 5; ++line) {
        const double y = 22 + line * 7.5;
        const double x0 = 72 + (y - 22) * 0.16;
        canvas.Fill(Segment(x0, y, x0 + 22, y - 3.5, 0.9), Solid(kSheetEdge), 0.8);
    }
    canvas.Fill(Ellipse(125, 68, 26, 4), Solid(kBlack), 0.12);
    // The tile spans x 99 to 151 and y 12 to 64, so the ellipse at y 68 lies just below it.
    DrawIconOnto(canvas, 99, 12, 52, tileColour, glyph);
    return canvas;
}

}  // namespace resgen
