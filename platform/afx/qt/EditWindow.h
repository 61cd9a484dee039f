// Internal: the edit control ("Edit"), single line, on a QLineEdit. It asks the page for
// its colours before each paint: WM_CTLCOLORSTATIC when read-only or disabled, else
// WM_CTLCOLOREDIT. A disabled edit shows its text in the grey of disabled text.
#pragma once

#include "afx/qt/QtWindow.h"

#include <QLineEdit>

namespace afx {

class EditWindow : public QLineEdit, public QtWindow {
public:
    EditWindow(QWidget* parent, int id, DWORD style, DWORD exStyle);

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void ApplyText(const std::string& utf8) override;
    std::optional<std::string> EditedText() const override;
    void ApplyStyle() override;

private:
    QString m_setText;  // the text as the program last set it
};

}  // namespace afx
