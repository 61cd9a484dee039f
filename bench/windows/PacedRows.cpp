// The pacing yardstick on Windows: a dialog whose worker thread inserts 200 rows into a list
// view by sent messages, with a 100 ms pause before each, as the wizard's worker does; the
// program ends once the last row is in.
#include "BenchIds.h"

#include <windows.h>
#include <commctrl.h>

#include <process.h>

#include <string>

namespace {

constexpr int kRows = 200;
constexpr DWORD kPauseMs = 100;
constexpr UINT kWorkerDone = WM_APP + 1;

struct Work {
    HWND dialog;
    HWND list;
};

unsigned __stdcall InsertRows(void* param)
{
    const auto* work = static_cast<const Work*>(param);
    for (int i = 0; i < kRows; ++i) {
        Sleep(kPauseMs);
        std::string text = "Removed C:\\Bench\\dir0000\\file" + std::to_string(i) + ".dat";
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessageA(work->list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        SendMessageA(work->list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
    }
    PostMessageA(work->dialog, kWorkerDone, 0, 0);
    return 0;
}

INT_PTR CALLBACK PacedProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    static Work work;
    static HANDLE worker = nullptr;
    switch (message) {
    case WM_INITDIALOG: {
        work = Work{dialog, GetDlgItem(dialog, IDC_ROWS)};
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("Action");
        column.cx = 440;
        SendMessageA(work.list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, InsertRows, &work, 0, nullptr));
        return TRUE;
    }
    case kWorkerDone:
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PACED), nullptr, PacedProc, 0));
}
