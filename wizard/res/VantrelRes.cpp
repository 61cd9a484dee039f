// Vantrel.exe's resources: the wizard page (102), the About box (100), the system-menu text
// (101), the program icon (128), the banner (129), the version information and the
// application manifest. The icon and the banner are drawn at build time by vantrel-resgen
// (tools/resgen); see wizard/CMakeLists.txt for the colour and glyph.
#include "afx/core/Resources.h"
#include "afx/WinUser.h"

#include "../resource.h"

#include <cstddef>

// The image bytes, generated at build time.
extern const unsigned char kVantrelIcon[];
// The image arrays are declared here without a bound, so each one's byte count travels beside it
// and is handed to its registration below.
extern const std::size_t kVantrelIconSize;
extern const unsigned char kVantrelBanner[];
extern const std::size_t kVantrelBannerSize;

#ifndef LVS_ALIGNLEFT
// Supplies the list-view style bit when the headers in use leave it undefined, so that the
// progress list's style in the page template still compiles.
#define LVS_ALIGNLEFT 0x0800
#endif

namespace {

// Controls built with kChild appear as soon as the page opens. Those built with kHiddenChild stay
// hidden until the page calls ShowWindow on them: the progress list, the completion message,
// Finish and the completion headings.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHiddenChild = WS_CHILD;
// DS_SETFONT makes each template's font name and point size apply to its dialog. Both templates
// share this style; only the wizard page adds WS_VISIBLE and WS_EX_APPWINDOW.
constexpr DWORD kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Coordinates are in dialog units. The banner spans the full 330-unit width and is 47 units high,
// and a one-unit black frame lies at y 47 just below it. Both headings and both completion
// headings sit inside the banner's area.
afx::DialogTemplate WizardPage()
{
    // Template order is the tab order. The hidden controls share their places with visible
    // ones: Finish with Uninstall, 1012 with 1010, 1008 with the list's area.
    return afx::DialogTemplate{
        "Vantrel", 0, 0, 330, 222, kDialogStyle | WS_VISIBLE, WS_EX_APPWINDOW, "MS Shell Dlg", 8,
        {
            {IDC_BANNER, "Static", "", 0, 0, 330, 47, kChild | SS_BITMAP, 0, IDB_BANNER},
            {IDC_INTRO, "Static", "", 22, 59, 285, 30, kChild | SS_LEFT, 0},
            {IDC_FOLDER_LABEL, "Static", "Uninstalling from:", 17, 127, 56, 8, kChild | SS_LEFT, 0},
            {IDC_INSTALL_FOLDER, "Edit", "", 77, 124, 240, 14,
             kChild | WS_DISABLED | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
            {IDC_UNINSTALL, "Button", "Uninstall", 209, 200, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
            {IDC_CANCEL, "Button", "Cancel", 265, 200, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
            {IDC_PROGRESS_LIST, "SysListView32", "", 7, 58, 315, 134,
             kHiddenChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, 0},
            {IDC_DONE_MESSAGE, "Static", "Static", 15, 64, 303, 30, kHiddenChild | SS_LEFT, 0},
            {IDC_FINISH, "Button", "Finish", 209, 200, 50, 14, kHiddenChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
            {IDC_HEADING, "Static", "", 121, 5, 190, 21, kChild | SS_LEFT, 0},
            {IDC_SUBHEADING, "Static", "", 120, 27, 209, 18, kChild | SS_LEFT, 0},
            {IDC_STATIC, "Static", "", 0, 47, 329, 1, kChild | SS_BLACKFRAME, 0},
            {IDC_DONE_HEADING, "Static", "Static", 121, 5, 86, 10, kHiddenChild | SS_LEFT, 0},
            {IDC_DONE_SUBHEADING, "Static", "Static", 117, 20, 134, 11, kHiddenChild | SS_LEFT, 0},
        }};
}

// Opened from the system-menu entry. Its icon static shows IDR_MAINFRAME, the same icon the page
// loads in its constructor.
afx::DialogTemplate AboutBox()
{
    return afx::DialogTemplate{
        "About Vantrel", 0, 0, 170, 62, kDialogStyle, 0, "MS Shell Dlg", 8,
        {
            {IDC_STATIC, "Static", "", 14, 14, 21, 20, kChild | SS_ICON, 0, IDR_MAINFRAME},
            {IDC_STATIC, "Static", "Vantrel, Version 1.0", 42, 14, 114, 8, kChild | SS_LEFT | SS_NOPREFIX, 0},
            {IDC_STATIC, "Static", "Removes an installed product.", 42, 26, 114, 8,
             kChild | SS_LEFT | SS_NOPREFIX, 0},
            {IDOK, "Button", "OK", 113, 41, 50, 14, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        }};
}

// "*" for the processor: the same manifest serves a build of either word size.
const char kApplicationManifest[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Vantrel.Vantrel" version="4.6.0.1" processorArchitecture="*"/>
  <description>Vantrel</description>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
</assembly>
)";

// Building a static instance does all the registering, so no call from the application code is
// needed for it.
struct ResourceRegistration {
    ResourceRegistration()
    {
        // These identifiers must match the ones the dialogs use. CVantrelDlg is built with
        // IDD_VANTREL_DIALOG, and OnInitDialog loads IDS_ABOUTBOX; should that string come back
        // empty, no About entry is added to the system menu.
        afx::RegisterDialog(IDD_VANTREL_DIALOG, WizardPage());
        afx::RegisterDialog(IDD_ABOUTBOX, AboutBox());
        afx::RegisterString(IDS_ABOUTBOX, "&About Vantrel...");
        // The banner bitmap fills the IDC_BANNER static through its SS_BITMAP style.
        afx::RegisterBinary(afx::BinaryKind::Icon, IDR_MAINFRAME, kVantrelIcon, kVantrelIconSize);
        afx::RegisterBinary(afx::BinaryKind::Bitmap, IDB_BANNER, kVantrelBanner, kVantrelBannerSize);
        // The manifest depends on version 6 of the common controls and requests administrator
        // rights at launch.
        afx::RegisterManifest(kApplicationManifest);
        // The file and product versions here repeat the assemblyIdentity version given in the
        // manifest.
        afx::RegisterVersionInfo(afx::VersionInfo{
            "4.6.0.1", "4.6.0.1", "Vantrel File", "Vantrel", "Vantrel.exe", "Vantrel.exe",
            "Vantrel Project", "Copyright (C) Vantrel Project"});
    }
};

// The only registration object. It has internal linkage, so nothing refers to it, and it exists
// only so that its constructor runs while globals are built.
const ResourceRegistration g_resourceRegistration;

}  // namespace
