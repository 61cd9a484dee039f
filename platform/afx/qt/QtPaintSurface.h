// Internal: the painting surface over a QPainter, for the paint cycle of a Qt widget.
#pragma once

#include "afx/Backend.h"

class QPainter;

namespace afx {

class QtPaintSurface final : public backend::PaintSurface {
public:
    explicit QtPaintSurface(QPainter& painter) : m_painter(painter) {}

    void Fill(const RECT& area, COLORREF colour) override;
    void DrawIcon(int x, int y, HICON icon, int width, int height) override;
    void DrawTextAt(int x, int y, const std::string& utf8, const backend::TextStyle& style) override;
    void DrawTextIn(const RECT& area, UINT format, const std::string& utf8, const backend::TextStyle& style) override;
    COLORREF Pixel(int x, int y) const override;

private:
    QPainter& m_painter;
};

}  // namespace afx
