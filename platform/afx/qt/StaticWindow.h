// Internal: the static control ("Static"): text, bitmap, icon, frames and rectangles.
#pragma once

#include "afx/WindowBridge.h"

#include <QImage>
#include <QWidget>

namespace afx {

class StaticWindow : public QWidget, public NativeWindow {
public:
    StaticWindow(QWidget* parent, int id, DWORD style, DWORD exStyle, int imageId);
    ~StaticWindow() override;

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void ApplyStyle() override;

private:
    void FitImage();
    HICON m_hIcon = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HBITMAP m_hOwnBitmap = nullptr;  // loaded from the template's image id; deleted with the control
};

}  // namespace afx
