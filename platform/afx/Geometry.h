// CPoint, CSize and CRect: the platform's POINT, SIZE and RECT with MFC's helpers. A
// rectangle's right and bottom edges lie outside it, as on the platform.
#pragma once

#include "win32/Types.h"

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT pt) : POINT(pt) {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE sz) : SIZE(sz) {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const CSize& o) const { return !(*this == o); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}
    CRect(LPCRECT lprc) : RECT(*lprc) {}
    // Right and bottom are the top-left corner plus the size. For example, (10,20) with size
    // (30,40) gives right 40 and bottom 60, and Width and Height return 30 and 40 again.
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates toward zero: left 0 and right 5 give x 2, while left -5 and right
    // 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Reversed edges count as empty, just as zero-sized ones do.
    BOOL IsRectEmpty() const { return (right <= left || bottom <= top) ? TRUE : FALSE; }
    BOOL PtInRect(POINT pt) const
    {
        // The left and top edges are inside and the right and bottom edges outside, so for
        // (0,0,10,10) the point (10,5) is not in the rectangle.
        return (pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom) ? TRUE : FALSE;
    }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    // Deflating (0,0,10,10) by 2,2 gives (2,2,8,8), shrinking each dimension by twice the amount.
    // There is no clamping, so a large dx leaves reversed edges, which IsRectEmpty then reports as
    // empty.
    void DeflateRect(int dx, int dy) { left += dx, right -= dx, top += dy, bottom -= dy; }
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }

    // These conversions let a CRect be passed wherever a RECT pointer is expected.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};
