#include "afx/qt/EditWindow.h"

#include "afx/GdiTable.h"
#include "afx/qt/QtGdi.h"
#include "afx/WinUser.h"

#include <QPainter>
#include <QPalette>

namespace afx {

EditWindow::EditWindow(QWidget* parent, int id, DWORD style, DWORD exStyle)
    : QLineEdit(parent), NativeWindow(this, "Edit", id, style, exStyle)
{
    ApplyStyle();
    const HWND hWnd = Handle();
    QObject::connect(this, &QLineEdit::textEdited, this, [this, hWnd, id] {
        if (NativeWindow* parentWindow = ParentWindow()) {
            WindowBridge::Send(parentWindow->Handle(), WM_COMMAND, MAKELONG(id, EN_CHANGE), reinterpret_cast<LPARAM>(hWnd));
        }
    });
}

void EditWindow::ApplyStyle()
{
    const DWORD style = Style();
    setFrame((style & WS_BORDER) != 0 || (ExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0);
    setReadOnly((style & ES_READONLY) != 0);
    setEnabled((style & WS_DISABLED) == 0);
    setEchoMode((style & ES_PASSWORD) != 0 ? QLineEdit::Password : QLineEdit::Normal);
    Qt::Alignment align = Qt::AlignLeft;
    if ((style & ES_CENTER) != 0) {
        align = Qt::AlignHCenter;
    } else if ((style & ES_RIGHT) != 0) {
        align = Qt::AlignRight;
    }
    setAlignment(align | Qt::AlignVCenter);
}

void EditWindow::ApplyText(const QString& text)
{
    setText(text);
    setCursorPosition(0);
}

LRESULT EditWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_SETREADONLY:
        SetStyleBits(ES_READONLY, wParam != 0);
        return TRUE;
    case 0x00B1: {  // EM_SETSEL
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        if (start < 0) {
            deselect();
        } else {
            setSelection(start, (end < 0 ? static_cast<int>(text().size()) : end) - start);
        }
        return 0;
    }
    case 0x00C5:  // EM_LIMITTEXT
        setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
        return 0;
    default:
        return NativeWindow::DefProc(message, wParam, lParam);
    }
}

void EditWindow::paintEvent(QPaintEvent* event)
{
    // Ask the page first, as the platform's edit does, then let the line edit draw with
    // those colours.
    const bool staticLook = isReadOnly() || !isEnabled();
    ControlColours colours;
    {
        QPainter probe(this);
        colours = AskParentColours(staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, &probe);
    }
    QPalette pal = palette();
    const QColor base = colours.hasBrush ? colours.brush : ToQColor(SysColor(staticLook ? COLOR_3DFACE : COLOR_WINDOW));
    const QColor text = isEnabled() ? colours.text : ToQColor(SysColor(COLOR_GRAYTEXT));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::Window, base);
        pal.setColor(group, QPalette::Text, text);
    }
    if (pal != palette()) {
        setPalette(pal);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace afx
