// Internal: the GDI objects' Qt side: the backend's own content of fonts, bitmaps and icons,
// and the platform's colours and fonts in Qt's terms.
#pragma once

#include "afx/GdiTable.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <vector>

namespace afx::backend {

struct HostFont {
    QFont font;
};

struct HostImages {
    std::vector<QImage> images;
};

}  // namespace afx::backend

namespace afx {

QColor ToQColor(COLORREF color);
// The host font for a logical font: dialog faces map to the host's sans face.
QFont QtFontFor(const LOGFONTA& logFont);
// The dialog font of a template: face and size in points at 96 dpi.
QFont DialogFont(const char* face, int points);
// A font object's host font; the application's default font for a handle that is no font.
QFont FontOf(const GdiData& font);
QFont FontOf(HFONT font);
// A bitmap's image (null when it has none).
QImage BitmapImage(const GdiData& bitmap);
// An icon's image closest to w x h, scaled to exactly that size.
QImage IconImageAt(const GdiData& icon, int w, int h);
// The backend's content for a bitmap or an icon, from its decoded images.
std::shared_ptr<const backend::HostImages> NewHostImages(std::vector<QImage> images);

}  // namespace afx
