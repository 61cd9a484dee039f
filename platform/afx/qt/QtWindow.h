// Internal: a framework window over a Qt widget. Each kind of window (DialogWindow,
// ButtonWindow, ...) is a QWidget that also derives from QtWindow, which carries out the
// window layer's native-window operations on that widget.
#pragma once

#include "afx/NativeWindow.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace afx {

class QtWindow : public NativeWindow {
public:
    QtWindow(QWidget* self, std::string className, int id, DWORD style, DWORD exStyle);

    QWidget* Widget() const { return m_widget; }
    // The widget of a framework window; null for none.
    static QWidget* WidgetOf(const NativeWindow* window);

    // Opens the system menu at a point of the screen.
    void ShowSystemMenu(QPoint globalPos);

    NativeWindow* ParentWindow() const override;
    std::vector<NativeWindow*> Children() const override;
    void ShowAs(ShowState state) override;
    void SetNativeEnabled(bool enabled) override;
    bool IsNativeMinimized() const override;
    void TakeFocus() override;
    void InvalidateArea(const RECT* rect) override;
    void RepaintNow() override;
    RECT ClientRect() const override;
    RECT ScreenRect() const override;
    void SetGeometry(int x, int y, int width, int height) override;
    void CenterOnScreen() override;
    void BringToFront() override;
    void DestroyLater() override;
    void DestroyNow() override;

protected:
    void ApplyFont(const GdiData& font) override;
    void ApplyIcons() override;
    void StartSystemMove() override;
    void PopUpSystemMenu() override;

private:
    QPointer<QWidget> m_widget;
};

}  // namespace afx
