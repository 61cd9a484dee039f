// The wizard started as a person starts it, under the system's window manager: what shows
// when its manifest is not beside it.
#include "ProgramWindows.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace testing_windows;

namespace {

// The programs of this build, as the system sees the build folder.
const std::string kBinDir = VANTREL_WINDOWS_BIN_DIR;

}  // namespace

TEST(WizardStart, WithoutItsManifestTheWizardSaysSoAndEndsUnshown)
{
    ScratchFolder folder("vantrel-no-manifest");
    const std::string wizard = folder.Path() + "\\Vantrel.exe";
    ASSERT_TRUE(CopyFileA((kBinDir + "/Vantrel.exe").c_str(), wizard.c_str(), FALSE));

    StartedProgram program(wizard, folder.Path());
    ASSERT_TRUE(program.Started());

    const HWND box = WaitForDialogOf(program.ProcessId(), 60s);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    EXPECT_EQ(WindowText(box), "Vantrel");
    EXPECT_EQ(ChildTexts(box, "Static"),
              std::vector<std::string>{"The uninstall manifest " + folder.Path() +
                                       "\\Uninstallerpathtn.ini is missing or cannot be opened. The uninstall cannot "
                                       "run."});
    // The box is all there is: the page itself is never shown.
    EXPECT_EQ(VisibleWindowsOf(program.ProcessId()), std::vector<HWND>{box});

    const HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));

    DWORD exitCode = 0;
    ASSERT_TRUE(program.WaitForExit(30s, exitCode)) << "the wizard did not end after the box was answered";
    EXPECT_EQ(exitCode, 1u);
}
