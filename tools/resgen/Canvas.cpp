/*
 * Shapes are closures that answer inside or outside for a point, combined by Union and Without;
 * paints are closures that give a colour for a point. Canvas::Fill tests each pixel at 16 sample
 * points and, where any hits, takes the paint once at the pixel centre and composites it over the
 * stored colour, weighted by the share of hits. Pixels are held row-major at index y * width + x,
 * as colours not premultiplied by alpha.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace resgen {

namespace {

constexpr int kSamples = 4;  // per axis

Rgba Over(const Rgba& dst, const Rgba& src, double coverage)
{
    // Coverage scales the source alpha; e.g. an opaque black source at coverage 0.5 over opaque
    // white gives outA 1 and each channel 255 * 0.5 = 127.5.
    const double sa = src.a * coverage;
    const double outA = sa + dst.a * (1.0 - sa);
    // Both sides fully transparent: returns transparent black instead of dividing by zero.
    if (outA <= 0.0) {
        return Rgba{};
    }
    // Each channel is weighted by its alpha share and divided by outA, so the result stays
    // unpremultiplied.
    const auto channel = [&](double s, double d) { return (s * sa + d * dst.a * (1.0 - sa)) / outA; };
    return Rgba{channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), outA};
}

}  // namespace

Rgba Mix(const Rgba& from, const Rgba& to, double t)
{
    // t is not clamped; t 0 gives `from`, t 1 gives `to`, and alpha blends like the colour
    // channels.
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return Rgba{lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), lerp(from.a, to.a)};
}

Shape Circle(double cx, double cy, double radius)
{
    return Ellipse(cx, cy, radius, radius);
}

Shape Ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        // Distance normalised by the radii; inside when the sum of squares is at most 1.
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

Shape RoundRect(double left, double top, double right, double bottom, double radius)
{
    return [=](double x, double y) {
        if (x < left || x > right || y < top || y > bottom) {
            return false;
        }
        // Distance into the corner square decides; the straight edges are inside.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        const double dx = x - cx;
        const double dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
}

Shape Segment(double ax, double ay, double bx, double by, double halfWidth)
{
    return [=](double x, double y) {
        const double vx = bx - ax;
        const double vy = by - ay;
        const double lengthSquared = vx * vx + vy * vy;
        // Projects the point onto the stroke; clamping t to 0..1 makes the ends round, and a
        // zero-length stroke becomes a circle about (ax, ay).
        double t = lengthSquared > 0 ? ((x - ax) * vx + (y - ay) * vy) / lengthSquared : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = x - (ax + t * vx);
        const double dy = y - (ay + t * vy);
        return dx * dx + dy * dy <= halfWidth * halfWidth;
    };
}

Shape Polygon(std::vector<Point> points)
{
    return [points = std::move(points)](double x, double y) {
        // Even-odd crossing test.
        bool inside = false;
        // j trails i, so every edge is visited, the closing edge from the last point to the first
        // included.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            // Half-open test on y, so a vertex on the ray counts once; a straddling edge has a.y
            // != b.y, so the division is defined.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape Union(std::vector<Shape> shapes)
{
    return [shapes = std::move(shapes)](double x, double y) {
        // Stops at the first shape that covers; an empty list covers nothing.
        return std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s(x, y); });
    };
}

Shape Without(Shape shape, Shape hole)
{
    return [shape = std::move(shape), hole = std::move(hole)](double x, double y) {
        return shape(x, y) && !hole(x, y);
    };
}

Paint Solid(const Rgba& colour)
{
    return [colour](double, double) { return colour; };
}

Paint VerticalGradient(const Rgba& top, double y0, const Rgba& bottom, double y1)
{
    return [=](double, double y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

Canvas::Canvas(int width, int height, const Rgba& background)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width * height), background)
{
}

void Canvas::Fill(const Shape& shape, const Paint& paint, double opacity)
{
    for (int py = 0; py < m_height; ++py) {
        for (int px = 0; px < m_width; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at offsets 0.125, 0.375, 0.625 and 0.875 inside the pixel on
                    // each axis.
                    hits += shape(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples) ? 1 : 0;
                }
            }
            // Pixels no sample hits stay exactly as they were.
            if (hits == 0) {
                continue;
            }
            Rgba colour = paint(px + 0.5, py + 0.5);
            // opacity scales only the alpha, so a 0.3 fill of opaque white composites with alpha
            // 0.3.
            colour.a *= opacity;
            // E.g. 8 of 16 hits gives coverage 0.5.
            Set(px, py, Over(At(px, py), colour, static_cast<double>(hits) / (kSamples * kSamples)));
        }
    }
}

}  // namespace resgen
