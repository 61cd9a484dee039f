// Internal: the GDI objects behind pen, brush, font, bitmap and icon handles, and the
// drawing state of a device context. A handle is the address of its object; every use looks
// the handle up first, so a deleted or foreign handle is ignored instead of dereferenced.
#pragma once

#include "afx/Font.h"
#include "win32/Types.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>

#include <memory>
#include <vector>

class QPainter;
class CPen;
class CBrush;
class CFont;

namespace afx {

enum class GdiKind { Pen, Brush, Font, Bitmap };

struct GdiData {
    GdiKind kind = GdiKind::Pen;
    bool stock = false;  // never deleted
    int penStyle = 0;    // PS_*
    int penWidth = 1;
    COLORREF color = 0;  // pen and brush colour
    LOGFONTA logFont{};
    QFont font;
    QImage image;  // bitmaps
};

struct IconData {
    std::vector<QImage> images;  // every size the icon file holds
    bool shared = false;         // loaded from resources: DestroyIcon leaves it alone
    // The image closest to w x h, scaled to exactly that size.
    QImage At(int w, int h) const;
};

class GdiTable {
public:
    static HGDIOBJ Add(std::unique_ptr<GdiData> data);
    static GdiData* Find(HGDIOBJ handle);
    static GdiData* Find(HGDIOBJ handle, GdiKind kind);
    static bool Remove(HGDIOBJ handle);  // false for stock or unknown handles

    static HICON AddIcon(std::unique_ptr<IconData> icon);
    static IconData* FindIcon(HICON handle);
    static bool RemoveIcon(HICON handle);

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

// The state of one device context. A painter is present only while the framework paints.
struct DcState {
    QPainter* painter = nullptr;
    CPen* pen = nullptr;
    CBrush* brush = nullptr;
    CFont* font = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2;  // OPAQUE
    QPoint position;
    QImage* target = nullptr;  // the image painted on, when known (for GetPixel)
};

}  // namespace afx
