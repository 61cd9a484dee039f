/*
 * Wraps a QLineEdit as the platform's single-line edit control. ApplyStyle turns ES_* and border
 * bits into line-edit properties, ApplyText records the program's text so EditedText reports only
 * user changes, and typing sends EN_CHANGE to the parent. paintEvent fetches the page's colours
 * into the palette before the line edit draws.
 */
#include "afx/qt/EditWindow.h"

#include "afx/GdiTable.h"
#include "afx/WindowBridge.h"
#include "afx/WinUser.h"
#include "afx/qt/QtGdi.h"
#include "afx/qt/QtPaintSurface.h"

#include <QPainter>
#include <QPalette>

namespace afx {

EditWindow::EditWindow(QWidget* parent, int id, DWORD style, DWORD exStyle)
    : QLineEdit(parent), QtWindow(this, "Edit", id, style, exStyle)
{
    ApplyStyle();
    const HWND hWnd = Handle();
    // textEdited fires only for user edits, so text set through ApplyText sends no EN_CHANGE.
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

void EditWindow::ApplyText(const std::string& utf8)
{
    m_setText = QString::fromStdString(utf8);
    setText(m_setText);
    // The caret goes to the start so the beginning of long text is what shows.
    setCursorPosition(0);
}

std::optional<std::string> EditWindow::EditedText() const
{
    // Text typed back to exactly what the program set also counts as unedited.
    if (text() == m_setText) {
        return std::nullopt;
    }
    return text().toStdString();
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
        // For example "hello" with start 2 and end -1 selects 3 characters; a negative start
        // clears the selection.
        if (start < 0) {
            deselect();
        } else {
            setSelection(start, (end < 0 ? static_cast<int>(text().size()) : end) - start);
        }
        return 0;
    }
    case 0x00B0: {  // EM_GETSEL: the caret for both ends when nothing is selected
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        if (wParam != 0) {
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        }
        if (lParam != 0) {
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        }
        // Each end must fit in 16 bits to be packed into the result; the pointers receive the full
        // values.
        return start > 0xFFFF || end > 0xFFFF ? LRESULT{-1} : static_cast<LRESULT>(MAKELONG(start, end));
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
        // The probe painter is closed in this scope before QLineEdit opens its own painter on the
        // same widget.
        QPainter probe(this);
        QtPaintSurface surface(probe);
        colours = AskParentColours(staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, &surface);
    }
    QPalette pal = palette();
    // Without a brush from the page the system colour is used; an enabled edit's text takes the
    // page's colour, a disabled one's is always grey.
    const QColor base = ToQColor(colours.hasBrush ? colours.brush : SysColor(staticLook ? COLOR_3DFACE : COLOR_WINDOW));
    const QColor text = ToQColor(isEnabled() ? colours.text : SysColor(COLOR_GRAYTEXT));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::Window, base);
        pal.setColor(group, QPalette::Text, text);
    }
    // Comparing first avoids setting the palette, and the repaint it brings, on every paint.
    if (pal != palette()) {
        setPalette(pal);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace afx
