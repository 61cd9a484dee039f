// Internal: the window of a dialog built from a template, with the platform's dialog manager
// behaviour: keyboard navigation (Tab, Enter, Escape, Space, Alt+Space), the default button,
// the close box and the default processing of a dialog (WM_CLOSE becomes IDCANCEL).
#pragma once

#include "afx/core/Resources.h"
#include "afx/qt/QtWindow.h"

#include <QWidget>

#include <vector>

namespace afx {

class DialogWindow : public QWidget, public QtWindow {
public:
    // owner: the window it belongs to (shown above it), or null.
    DialogWindow(const DialogTemplate& tmpl, NativeWindow* owner);
    DialogWindow(const DialogTemplate& tmpl, QWidget* owner);
    ~DialogWindow() override;

    // Creates the template's controls in template order, with the dialog's font.
    void CreateControls(const DialogTemplate& tmpl);
    // Focus to the first visible, enabled tab stop in template order.
    void FocusFirstTabStop();
    // The controls in template order.
    std::vector<QtWindow*> Controls() const;
    // Moves the focus to the next (or previous) tab stop, wrapping around.
    void MoveFocus(bool forward);

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // How many times the window has been painted (automation waits for the first).
    int PaintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyText(const std::string& utf8) override { setWindowTitle(QString::fromStdString(utf8)); }

private:
    bool HandleKey(QKeyEvent* event);
    void PressEnter();
    QtWindow* FocusedControl() const;
    NativeWindow* ControlById(int id) const { return ChildWithId(id); }

    HFONT m_hDialogFont = nullptr;  // owned: deleted with the window
    int m_defId = 0;                // DM_SETDEFID; 0 until set
    int m_paintCount = 0;
};

}  // namespace afx
