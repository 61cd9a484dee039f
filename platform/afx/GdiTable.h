// Internal: the GDI objects behind pen, brush, font, bitmap and icon handles, and the
// drawing state of a device context. Handles follow the window rule: a handle is a number
// drawn from a counter and never reused, so a handle to a deleted object finds nothing (the
// call answers 0 or FALSE, as on the platform) and never reaches a later object. GDI objects
// may be made and deleted on any thread: a look-up hands out a share of the object, so a
// deletion elsewhere cannot free it under a drawing that is using it.
#pragma once

#include "afx/Font.h"
#include "win32/Types.h"

#include <memory>

class CFont;

namespace afx {

namespace backend {
// The window system's own form of an object's content, opaque to the window layer: the host
// font made for a logical font, and the decoded images of a bitmap (one) or of an icon (every
// size its file holds). The backend defines them.
struct HostFont;
struct HostImages;
}  // namespace backend

enum class GdiKind { Pen, Brush, Font, Bitmap, Icon };

struct GdiData {
    GdiKind kind = GdiKind::Pen;
    bool stock = false;  // never deleted: stock objects, system colour brushes, shared icons
    int penStyle = 0;    // PS_*
    int penWidth = 1;
    COLORREF color = 0;  // pen and brush colour
    LOGFONTA logFont{};
    std::shared_ptr<const backend::HostFont> hostFont;  // fonts
    SIZE bitmapSize{};                                  // bitmaps, in pixels
    std::shared_ptr<const backend::HostImages> hostImages;  // bitmaps and icons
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

DWORD SysColor(int index);

}  // namespace afx
