// The test dialog's resources, registered at start-up like a program's.
#include "TestDialog.h"
#include "TestImages.h"

namespace {

// The style every control in the template shares.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The lambda runs once while this namespace-scope constant is initialised at start-up, so the
// resources are registered before any dialog is created.
const bool kRegistered = [] {
    // The page is 200 by 120 dialog units, which the painting test measures as 300 by 195 pixels.
    // Each control entry gives id, class, text, x, y, cx, cy, style, extended style and, for the
    // bitmap static, the image id.
    afx::RegisterDialog(
        IDD_FRAMEWORK_TEST,
        afx::DialogTemplate{
            "Framework Test", 0, 0, 200, 120, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
            WS_EX_APPWINDOW, "MS Shell Dlg", 8,
            {
                {IDC_NAME_LABEL, "Static", "&Name:", 7, 7, 40, 8, kChild | SS_LEFT, 0},
                {IDC_NAME, "Edit", "", 50, 5, 120, 12, kChild | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL | WS_TABSTOP, 0},
                {IDC_PICTURE, "Static", "", 180, 4, 10, 10, kChild | SS_BITMAP, 0, IDB_TEST_BITMAP},
                {IDC_ROWS, "SysListView32", "", 7, 22, 186, 60, kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT, 0},
                {IDC_STATIC, "Static", "", 0, 86, 200, 1, kChild | SS_BLACKFRAME, 0},
                {IDC_PLAIN_LABEL, "Static", "Plain", 7, 88, 40, 8, kChild | SS_LEFT, 0},
                {IDC_ASK, "Button", "Ask", 160, 88, 33, 10, kChild | BS_PUSHBUTTON, 0},
                {IDC_ADD_ROW, "Button", "&Add row", 7, 100, 40, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
                {IDC_DISABLED, "Button", "Disabled", 50, 100, 40, 14, kChild | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0},
                {IDC_START_WORKER, "Button", "Worker", 93, 100, 30, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
                {IDOK, "Button", "OK", 126, 100, 32, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
                {IDCANCEL, "Button", "Cancel", 161, 100, 32, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
            }});
    // This is the string OnInitDialog loads for the system menu item.
    afx::RegisterString(IDS_TEST_ABOUT, "&About test...");
    // This builds a 12 by 10 bitmap with a green top row and blue below; the bitmap static takes
    // this size over the 10 by 10 units in the template.
    const auto bitmap = testimages::Bitmap32(12, 10, {0, 128, 0}, {0, 0, 255});
    afx::RegisterBinary(afx::BinaryKind::Bitmap, IDB_TEST_BITMAP, bitmap.data(), bitmap.size());
    // The icon gets three images, of 16, 32 and 48 pixels, each in its own colour.
    const auto icon = testimages::Icon({{16, {255, 0, 0}}, {32, {0, 160, 0}}, {48, {0, 0, 200}}});
    afx::RegisterBinary(afx::BinaryKind::Icon, IDI_TEST_ICON, icon.data(), icon.size());
    // The manifest asks to run as the invoker, without UI access.
    afx::RegisterManifest(R"(<?xml version="1.0"?><assembly><trustInfo><security><requestedPrivileges>)"
                          R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"
                          R"(</requestedPrivileges></security></trustInfo></assembly>)");
    return true;
}();

}  // namespace
