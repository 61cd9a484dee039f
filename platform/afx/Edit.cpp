/*
 * Drives an edit control by messages; ReplaceSel is built from the window text and the current
 * selection instead.
 */
#include "afx/Edit.h"

namespace {
constexpr UINT kGetSel = 0x00B0;      // EM_GETSEL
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
    DWORD start = 0;
    DWORD end = 0;
    // The addresses of the two DWORDs go in wParam and lParam for the control to fill.
    const_cast<CEdit*>(this)->SendMessage(kGetSel, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    CString text;
    GetWindowText(text);
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // Example: text "abcdef", selection 2 to 4, new text "XY": Left(2) "ab" + "XY" + Mid(4) "ef"
    // gives "abXYef". A null new text just deletes the selection.
    SetWindowText(text.Left(start) + (lpszNewText != nullptr ? lpszNewText : "") + text.Mid(end));
}

void CEdit::LimitText(int nChars)
{
    SendMessage(kLimitText, static_cast<WPARAM>(nChars), 0);
}
