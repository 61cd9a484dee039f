// A small anti-aliased raster for drawing the programs' icons and banner: shapes are
// predicates over pixel coordinates, filled with a paint through 4 x 4 supersampling and
// composited source-over.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace resgen {

struct Rgba {
    double r = 0, g = 0, b = 0;  // 0..255
    double a = 0;                // 0..1
};

Rgba Mix(const Rgba& from, const Rgba& to, double t);

// Inside test at a point in pixel coordinates (x to the right, y down, pixel centres at .5).
using Shape = std::function<bool(double x, double y)>;
// Colour at a point in pixel coordinates.
using Paint = std::function<Rgba(double x, double y)>;

Shape Circle(double cx, double cy, double radius);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape RoundRect(double left, double top, double right, double bottom, double radius);
// A straight stroke with round ends.
Shape Segment(double ax, double ay, double bx, double by, double halfWidth);
struct Point {
    double x, y;
};
Shape Polygon(std::vector<Point> points);
Shape Union(std::vector<Shape> shapes);
Shape Without(Shape shape, Shape hole);

Paint Solid(const Rgba& colour);
// From `top` at y0 to `bottom` at y1, clamped outside.
Paint VerticalGradient(const Rgba& top, double y0, const Rgba& bottom, double y1);

class Canvas {
public:
    Canvas(int width, int height, const Rgba& background);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Rgba& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y * m_width + x)]; }
    void Set(int x, int y, const Rgba& colour) { m_pixels[static_cast<std::size_t>(y * m_width + x)] = colour; }

    // Composites `paint` where `shape` covers, weighted by the covered share of each pixel.
    // `opacity` scales the paint's alpha.
    void Fill(const Shape& shape, const Paint& paint, double opacity = 1.0);

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

}  // namespace resgen
