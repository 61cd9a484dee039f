// Internal: the GDI objects behind pen, brush, font, bitmap and icon handles, and the
// drawing state of a device context. Handles follow the window rule: a handle is a number
// drawn from a counter and never reused, so a handle to a deleted object finds nothing (the
// call answers 0 or FALSE, as on the platform) and never reaches a later object. GDI objects
// may be made and deleted on any thread: a look-up hands out a share of the object, so a
// deletion elsewhere cannot free it under a drawing that is using it.
#pragma once

#include "afx/Font.h"
#include "win32/Types.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <memory>
#include <vector>

class CFont;

namespace afx {

enum class GdiKind { Pen, Brush, Font, Bitmap, Icon };

struct GdiData {
    GdiKind kind = GdiKind::Pen;
    bool stock = false;  // never deleted: stock objects, system colour brushes, shared icons
    int penStyle = 0;    // PS_*
    int penWidth = 1;
    COLORREF color = 0;  // pen and brush colour
    LOGFONTA logFont{};
    QFont font;
    QImage image;                // bitmaps
    std::vector<QImage> images;  // icons: every size the icon file holds

    // Icons: the image closest to w x h, scaled to exactly that size.
    QImage IconAt(int w, int h) const;
};

class GdiTable {
public:
    static HGDIOBJ Add(std::unique_ptr<GdiData> data);
    static std::shared_ptr<GdiData> Find(HGDIOBJ handle);
    // Null also when the handle is of another kind.
    static std::shared_ptr<GdiData> Find(HGDIOBJ handle, GdiKind kind);
    static bool Remove(HGDIOBJ handle);  // false for stock or unknown handles

    static HGDIOBJ Stock(int index);  // WHITE_BRUSH ... DEFAULT_GUI_FONT; null if unknown
    static HBRUSH SysColorBrush(int index);
};

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
// The host font for a logical font: dialog faces map to the host's sans face.
QFont HostFont(const LOGFONTA& logFont);
// The dialog font of a template: face and size in points at 96 dpi.
QFont DialogFont(const char* face, int points);
DWORD SysColor(int index);

}  // namespace afx
