// Internal: the edit control ("Edit"), single line, on a QLineEdit. It asks the page for
// its colours before each paint: WM_CTLCOLORSTATIC when read-only or disabled, else
// WM_CTLCOLOREDIT. A disabled edit shows its text in the grey of disabled text.
#pragma once

#include "afx/WindowBridge.h"

#include <QLineEdit>

namespace afx {

class EditWindow : public QLineEdit, public NativeWindow {
public:
    EditWindow(QWidget* parent, int id, DWORD style, DWORD exStyle);

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void ApplyText(const QString& text) override;
    QString TextFromWidget() const override { return text(); }
    void ApplyStyle() override;
};

}  // namespace afx
