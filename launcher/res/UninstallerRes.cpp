// Uninstaller.exe's resources: the placeholder page (102), the About box (100), the
// system-menu text (101), the program icon (128), the version information and the
// application manifest. The icon is drawn at build time by vantrel-resgen (tools/resgen); see
// launcher/CMakeLists.txt for its colour and glyph.
#include "afx/core/Resources.h"
#include "afx/WinUser.h"

#include "../resource.h"

#include <cstddef>

// The icon file's bytes, generated at build time.
extern const unsigned char kUninstallerIcon[];
extern const std::size_t kUninstallerIconSize;

namespace {

// The page asks for the shell's dialog font in its fixed-pitch system form.
constexpr DWORD kFixedSysFont = 0x0008L;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPageStyle = kDialogStyle | kFixedSysFont | WS_VISIBLE;
static_assert(kPageStyle == 0x90C800C8, "the page's template style");

afx::DialogTemplate LauncherPage()
{
    // Never shown: the page ends while it is being created.
    return afx::DialogTemplate{
        "Uninstaller", 0, 0, 320, 200, kPageStyle, WS_EX_APPWINDOW, "MS Shell Dlg", 8,
        {
            {IDOK, "Button", "OK", 209, 179, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
            {IDCANCEL, "Button", "Cancel", 263, 179, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
            {IDC_STATIC, "Static", "TODO: Place dialog controls here.", 10, 96, 300, 8, kChild | SS_CENTER, 0},
        }};
}

afx::DialogTemplate AboutBox()
{
    return afx::DialogTemplate{
        "About Uninstaller", 0, 0, 170, 62, kDialogStyle, 0, "MS Shell Dlg", 8,
        {
            {IDC_STATIC, "Static", "", 14, 14, 21, 20, kChild | SS_ICON, 0, IDR_MAINFRAME},
            {IDC_STATIC, "Static", "Uninstaller, Version 1.0", 42, 14, 114, 8, kChild | SS_LEFT | SS_NOPREFIX, 0},
            {IDOK, "Button", "OK", 113, 41, 50, 14, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        }};
}

// Administrator rights, and no request for version 6 of the common controls. "*" for the
// processor: the same manifest serves a build of either word size.
const char kApplicationManifest[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Vantrel.Uninstaller" version="4.6.0.1" processorArchitecture="*"/>
  <description>Uninstaller</description>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
</assembly>
)";

struct ResourceRegistration {
    ResourceRegistration()
    {
        afx::RegisterDialog(IDD_UNINSTALLER_DIALOG, LauncherPage());
        afx::RegisterDialog(IDD_ABOUTBOX, AboutBox());
        afx::RegisterString(IDS_ABOUTBOX, "&About Uninstaller...");
        afx::RegisterBinary(afx::BinaryKind::Icon, IDR_MAINFRAME, kUninstallerIcon, kUninstallerIconSize);
        afx::RegisterManifest(kApplicationManifest);
        afx::RegisterVersionInfo(afx::VersionInfo{
            "4.6.0.1", "4.6.0.1", "Uninstallation File", "Uninstaller", "Uninstaller.exe",
            "Uninstaller.exe", "Vantrel Project", "Copyright (C) Vantrel Project"});
    }
};

const ResourceRegistration g_resourceRegistration;

}  // namespace
