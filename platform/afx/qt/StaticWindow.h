// Internal: the static control ("Static"): text, bitmap, icon, frames and rectangles.
#pragma once

#include "afx/qt/QtWindow.h"

#include <QWidget>

namespace afx {

class StaticWindow : public QWidget, public QtWindow {
public:
    StaticWindow(QWidget* parent, int id, DWORD style, DWORD exStyle, int imageId);
    ~StaticWindow() override;

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void ApplyText(const std::string& utf8) override;
    void ApplyStyle() override;

private:
    void FitImage();
    QString m_text;  // as shown: kept between paints, a text may be megabytes long
    HICON m_hIcon = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HBITMAP m_hOwnBitmap = nullptr;  // loaded from the template's image id; deleted with the control
};

}  // namespace afx
