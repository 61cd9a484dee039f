// The screen, the beep and the icons of the window-system calls, over Qt.
#include "afx/Backend.h"

#include "afx/qt/ImageCodec.h"
#include "afx/qt/QtGdi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace afx::backend {

SIZE ScreenSize()
{
    // Without an application there is no screen, and 1024x768 is returned.
    QScreen* screen = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    const QSize size = screen != nullptr ? screen->size() : QSize(1024, 768);
    return SIZE{size.width(), size.height()};
}

void Beep()
{
    // Beeps only when an application exists.
    if (QGuiApplication::instance() != nullptr) {
        QApplication::beep();
    }
}

std::unique_ptr<GdiData> IconFromFile(const unsigned char* data, std::size_t size)
{
    std::vector<QImage> images = ImageCodec::DecodeIconFile(data, size);
    // Data that decodes to no image yields null.
    if (images.empty()) {
        return nullptr;
    }
    auto icon = std::make_unique<GdiData>();
    icon->kind = GdiKind::Icon;
    icon->stock = true;
    icon->hostImages = NewHostImages(std::move(images));
    return icon;
}

// The stand-in for the platform's stock application icon: a small window shape.
std::unique_ptr<GdiData> StandardApplicationIcon()
{
    std::vector<QImage> images;
    // Each size is drawn as a white body inset from the edges, a blue band a fifth of the size
    // high, and a dark grey outline, all on a transparent background. For size 16 the body is
    // 14x12 at (1,2) and the band is 3 pixels high.
    for (int size : {16, 32}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillRect(QRect(1, 2, size - 2, size - 4), QColor(255, 255, 255));
        p.fillRect(QRect(1, 2, size - 2, size / 5), QColor(0, 84, 166));
        p.setPen(QColor(64, 64, 64));
        p.drawRect(QRect(1, 2, size - 3, size - 5));
        // The painter is ended before the image is copied into the list.
        p.end();
        images.push_back(image);
    }
    auto icon = std::make_unique<GdiData>();
    icon->kind = GdiKind::Icon;
    icon->stock = true;
    icon->hostImages = NewHostImages(std::move(images));
    return icon;
}

}  // namespace afx::backend
