#include "afx/Edit.h"

#include "afx/qt/EditWindow.h"

namespace {
constexpr UINT kSetSel = 0x00B1;      // EM_SETSEL
constexpr UINT kLimitText = 0x00C5;   // EM_LIMITTEXT
}  // namespace

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly, 0));
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(kSetSel, static_cast<WPARAM>(nStartChar), nEndChar);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    auto range = afx::OnWindow(this, [](afx::NativeWindow& window) {
        auto* edit = dynamic_cast<afx::EditWindow*>(&window);
        if (edit == nullptr || !edit->hasSelectedText()) {
            const int pos = edit != nullptr ? edit->cursorPosition() : 0;
            return std::pair<int, int>(pos, pos);
        }
        return std::pair<int, int>(edit->selectionStart(), edit->selectionEnd());
    });
    nStartChar = range.first;
    nEndChar = range.second;
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    CString text;
    GetWindowText(text);
    int start = 0;
    int end = 0;
    GetSel(start, end);
    SetWindowText(text.Left(start) + (lpszNewText != nullptr ? lpszNewText : "") + text.Mid(end));
}

void CEdit::LimitText(int nChars)
{
    SendMessage(kLimitText, static_cast<WPARAM>(nChars), 0);
}
