// A small Win32 program of our own, driven by an automation script under Wine: what each
// control does is visible in the dialog's state, so the script's dump shows whether an input
// reached it. The dialog's background is a colour of its own, for the screenshot's check.
#include "ProbeIds.h"

#include "afx/automation/ScriptedRun.h"

#include <windows.h>
#include <commctrl.h>

#include <process.h>

#include <string>

namespace {

constexpr COLORREF kBackground = RGB(40, 120, 200);
constexpr int kWorkerRows = 3;
HBRUSH g_background = nullptr;

void InsertRow(HWND list, const std::string& text)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Rows from another thread, by sent messages, as the wizard's worker adds them.
unsigned __stdcall AddRowsFromWorker(void* list)
{
    for (int i = 0; i < kWorkerRows; ++i) {
        InsertRow(static_cast<HWND>(list), "worker " + std::to_string(i));
    }
    return 0;
}

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    static int added = 0;
    const HWND list = GetDlgItem(dialog, IDC_ROWS);
    switch (message) {
    case WM_INITDIALOG: {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("Rows");
        column.cx = 200;
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        SetDlgItemTextA(dialog, IDC_NAME, "probe");
        return TRUE;
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(g_background);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ADD_ROW:
            InsertRow(list, "row " + std::to_string(added++));
            return TRUE;
        case IDC_NEVER:
            InsertRow(list, "the disabled button was clicked");
            return TRUE;
        case IDC_ASK: {
            const int answer = MessageBoxA(dialog, "Remove it?", "Probe", MB_YESNO | MB_ICONQUESTION);
            SetDlgItemTextA(dialog, IDC_ANSWER, ("answer " + std::to_string(answer)).c_str());
            return TRUE;
        }
        case IDC_WORKER: {
            const uintptr_t worker = _beginthreadex(nullptr, 0, AddRowsFromWorker, list, 0, nullptr);
            CloseHandle(reinterpret_cast<HANDLE>(worker));
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

int main()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    g_background = CreateSolidBrush(kBackground);
    INT_PTR result = 0;
    const auto run = [&] { result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROBE), nullptr, ProbeProc, 0); };
    // Ends with the dialog's result (IDCANCEL when closed), or the script's failure.
    const afx::automation::ScriptedRun scripted = afx::automation::RunScripted("AutomationProbe.exe", run);
    if (scripted != afx::automation::ScriptedRun::Succeeded) {
        return static_cast<int>(scripted);
    }
    return result == IDCANCEL ? 0 : 1;
}
