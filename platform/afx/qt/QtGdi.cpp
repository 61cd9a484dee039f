// The GDI objects' Qt side: colours, the host fonts for logical fonts, icon images.
#include "afx/qt/QtGdi.h"

#include "afx/Backend.h"
#include "afx/WinUser.h"
#include "afx/qt/ImageCodec.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace afx {
namespace {

// The host faces for the platform's dialog faces: Liberation Sans has Arial's metrics, which
// the page layouts were made for; DejaVu Sans is the fallback every machine has.
const QStringList& HostSansFaces()
{
    static const QStringList faces = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    return faces;
}

bool IsDialogFace(std::string face)
{
    std::transform(face.begin(), face.end(), face.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const faces[] = {"",        "ms shell dlg", "ms shell dlg 2", "ms sans serif",
                                        "tahoma",  "segoe ui",     "arial",          "microsoft sans serif",
                                        "system",  "helv",         "verdana"};
    return std::find_if(std::begin(faces), std::end(faces), [&](const char* f) { return face == f; }) !=
           std::end(faces);
}

}  // namespace

QColor ToQColor(COLORREF color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont FontOf(const GdiData& font)
{
    return font.hostFont != nullptr ? font.hostFont->font : QFont();
}

QFont FontOf(HFONT font)
{
    std::shared_ptr<GdiData> data = GdiTable::Find(font, GdiKind::Font);
    return data != nullptr ? FontOf(*data) : QFont();
}

QImage BitmapImage(const GdiData& bitmap)
{
    return bitmap.hostImages != nullptr && !bitmap.hostImages->images.empty() ? bitmap.hostImages->images.front()
                                                                               : QImage();
}

QImage IconImageAt(const GdiData& icon, int w, int h)
{
    if (icon.hostImages == nullptr || icon.hostImages->images.empty()) {
        return {};
    }
    const std::vector<QImage>& images = icon.hostImages->images;
    const QImage* best = &images.front();
    for (const QImage& image : images) {
        auto score = [&](const QImage& i) { return std::abs(i.width() - w) + std::abs(i.height() - h); };
        if (score(image) < score(*best) || (score(image) == score(*best) && image.depth() > best->depth())) {
            best = &image;
        }
    }
    if (best->width() == w && best->height() == h) {
        return *best;
    }
    return best->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::shared_ptr<const backend::HostImages> NewHostImages(std::vector<QImage> images)
{
    return std::make_shared<const backend::HostImages>(backend::HostImages{std::move(images)});
}

QFont QtFontFor(const LOGFONTA& lf)
{
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    QFont font;
    if (IsDialogFace(face)) {
        font.setFamilies(HostSansFaces());
    } else {
        font.setFamilies({QString::fromLatin1(face.c_str()), HostSansFaces().front(), HostSansFaces().back()});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    // A negative height is the character height (the em); a positive one the cell height,
    // which includes the internal leading: scale it down by the host face's line height.
    int pixels = 11;
    if (lf.lfHeight < 0) {
        pixels = -lf.lfHeight;
    } else if (lf.lfHeight > 0 && QGuiApplication::instance() != nullptr) {
        QFont probe = font;
        probe.setPixelSize(100);
        QFontMetrics metrics(probe);
        const double ratio = 100.0 / std::max(1, metrics.ascent() + metrics.descent());
        pixels = std::max(1, static_cast<int>(std::lround(lf.lfHeight * ratio)));
    }
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (QGuiApplication::instance() == nullptr) {
        return font;  // no font metrics without an application; the size alone must do
    }
    if (lf.lfWidth > 0) {
        // An average character width asks for stretched or condensed glyphs.
        QFontMetrics metrics(font);
        const int natural = std::max(1, metrics.averageCharWidth());
        font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / natural)), 50, 200));
    } else if (IsDialogFace(face)) {
        // The platform's dialog face is narrower than the host's: at 11 pixels its letters
        // average 6 pixels (the base unit the templates are laid out in). Narrow the host
        // face to the same average so that template texts fit their controls.
        static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const double natural = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
        const double wanted = 6.0 * pixels / 11.0;
        if (natural > 0) {
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * wanted / natural)), 50, 100));
        }
    }
    if (lf.lfQuality == NONANTIALIASED_QUALITY) {
        font.setStyleStrategy(QFont::NoAntialias);
    }
    return font;
}

QFont DialogFont(const char* face, int points)
{
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(points <= 0 ? 8 : points, 96, 72);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face != nullptr ? face : "", sizeof lf.lfFaceName - 1);
    return QtFontFor(lf);
}

namespace backend {

std::shared_ptr<const HostFont> NewHostFont(const LOGFONTA& logFont)
{
    return std::make_shared<const HostFont>(HostFont{QtFontFor(logFont)});
}

std::unique_ptr<GdiData> BitmapFromFile(const unsigned char* data, std::size_t size)
{
    QImage image = ImageCodec::DecodeBitmapFile(data, size);
    if (image.isNull()) {
        return nullptr;
    }
    auto bitmap = std::make_unique<GdiData>();
    bitmap->kind = GdiKind::Bitmap;
    bitmap->bitmapSize = SIZE{image.width(), image.height()};
    bitmap->hostImages = NewHostImages({std::move(image)});
    return bitmap;
}

}  // namespace backend
}  // namespace afx
