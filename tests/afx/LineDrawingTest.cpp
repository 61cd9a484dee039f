// Lines are drawn pixel-exact on the platform's rule (every pixel of the stepped path from
// the current position up to the end point, which is left out), whatever their direction,
// width or dash pattern. A few lines are checked against pixel rows worked out by hand; the
// pixels are filled as runs, and a reference that sets them one by one checks that no run
// gains or loses a pixel in every other direction, width and dash.
#include "afx/DC.h"
#include "afx/Gdi.h"
#include "afx/GdiTable.h"
#include "afx/Pen.h"
#include "afx/WinUser.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr QRgb kPaper = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF000000;

// One pixel at a time along the stepped path; dashes count steps as the platform's pens do.
QImage ReferenceLine(QPoint from, QPoint to, int style, int width)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(kPaper);
    const int half = (width - 1) / 2;
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    for (int step = 0; x != to.x() || y != to.y(); ++step) {
        const bool on = style == PS_DASH ? step % 24 < 18 : style == PS_DOT ? step % 6 < 3 : true;
        for (int py = y - half; on && py < y - half + width; ++py) {
            for (int px = x - half; px < x - half + width; ++px) {
                if (px >= 0 && py >= 0 && px < kSize && py < kSize) {
                    image.setPixel(px, py, kInk);
                }
            }
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return image;
}

QImage DrawnLine(QPoint from, QPoint to, int style, int width)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(kPaper);
    QPainter painter(&image);
    CDC dc;
    dc.State().painter = &painter;
    CPen pen(style, width, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(from.x(), from.y());
    dc.LineTo(to.x(), to.y());
    dc.SelectObject(old);
    dc.State().painter = nullptr;
    return image;
}

// The top-left corner of an image as rows of '#' (ink) and '.' (paper).
std::vector<std::string> Corner(const QImage& image, int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += image.pixel(x, y) == kInk ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(LineDrawing, PixelRowsWorkedOutByHand)
{
    struct Case {
        const char* label;
        QPoint from, to;
        int style;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Slope 2/5: the ideal y at x = 0..4 is 0, 0.4, 0.8, 1.2, 1.6, nearest 0, 0, 1, 1, 2;
        // the end point (5,2) is left out.
        {"shallow, rightwards", {0, 0}, {5, 2}, PS_SOLID, {"##....", "..##..", "....#.", "......"}},
        // Leftwards and steep: the ideal x at y = 0..4 is 3, 2.6, 2.2, 1.8, 1.4, nearest 3, 3, 2,
        // 2, 1; the end point (1,5) is left out.
        {"steep, leftwards", {3, 0}, {1, 5}, PS_SOLID, {"...#", "...#", "..#.", "..#.", ".#..", "...."}},
        // A dash is 18 pixels and its gap 6; the 31st pixel is the end point.
        {"dashed", {0, 0}, {31, 0}, PS_DASH, {std::string(18, '#') + std::string(6, '.') + std::string(7, '#') + "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QImage drawn = DrawnLine(c.from, c.to, c.style, 1);
        EXPECT_EQ(Corner(drawn, static_cast<int>(c.rows[0].size()), static_cast<int>(c.rows.size())), c.rows);
    }
}

TEST(LineDrawing, EveryDirectionWidthAndDashMatchesThePixelPath)
{
    struct Case {
        QPoint from, to;
        int style, width;
    };
    const Case cases[] = {
        {{2, 5}, {60, 5}, PS_SOLID, 1},    // horizontal, rightwards
        {{60, 5}, {2, 5}, PS_SOLID, 1},    // horizontal, leftwards
        {{7, 2}, {7, 61}, PS_SOLID, 1},    // vertical, downwards
        {{7, 61}, {7, 2}, PS_SOLID, 1},    // vertical, upwards
        {{1, 1}, {50, 50}, PS_SOLID, 1},   // diagonal: no two pixels share a row or column
        {{3, 10}, {61, 27}, PS_SOLID, 1},  // shallow: runs along rows
        {{40, 3}, {29, 62}, PS_SOLID, 1},  // steep, leftwards: runs along columns
        {{5, 30}, {58, 30}, PS_SOLID, 3},  // wide pen
        {{10, 4}, {20, 60}, PS_SOLID, 3},  // wide and steep
        {{0, 20}, {63, 20}, PS_DASH, 1},   // a dash gap splits a run
        {{2, 40}, {63, 52}, PS_DOT, 1},    // dots on a shallow line
        {{9, 9}, {9, 9}, PS_SOLID, 1},     // no length: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from (" + std::to_string(c.from.x()) + "," + std::to_string(c.from.y()) + ") to (" +
                     std::to_string(c.to.x()) + "," + std::to_string(c.to.y()) + ") style " +
                     std::to_string(c.style) + " width " + std::to_string(c.width));
        const QImage expected = ReferenceLine(c.from, c.to, c.style, c.width);
        const QImage drawn = DrawnLine(c.from, c.to, c.style, c.width);
        int differing = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
        if (c.width == 1) {
            EXPECT_EQ(drawn.pixel(c.to), kPaper) << "the end point is left out";
        }
    }
}

}  // namespace
