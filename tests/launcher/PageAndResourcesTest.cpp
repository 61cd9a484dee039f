// The launcher page's own set-up (system menu, icons), its About box, and the resources the
// program registers (icon sizes, manifest, version information).
#include "AboutDlg.h"
#include "UninstallerDlg.h"
#include "afx/testing/Testing.h"
#include "machine/Process.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Looks at the page at the end of its initialisation, the only moment it exists.
class CInspectedDlg : public CUninstallerDlg {
public:
    // Each system menu entry as its command ID and text, read by position; a separator has no
    // command and reads back with ID 0.
    std::vector<std::pair<UINT, std::string>> m_menuItems;
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;

protected:
    // Runs the base initialisation first so that the menu entries and icons it sets are in place,
    // then copies them into the fields, because once the modal run ends the window and its menu
    // are gone.
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CUninstallerDlg::OnInitDialog();
        if (CMenu* pMenu = GetSystemMenu(FALSE)) {
            for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
                CString strText;
                pMenu->GetMenuString(static_cast<UINT>(i), strText, MF_BYPOSITION);
                m_menuItems.emplace_back(pMenu->GetMenuItemID(i), strText.str());
            }
        }
        // GetIcon(TRUE) returns the big icon and GetIcon(FALSE) the small one; the test compares
        // the two handles afterwards.
        m_hBigIcon = GetIcon(TRUE);
        m_hSmallIcon = GetIcon(FALSE);
        return bResult;
    }
};

class PageTest : public ::testing::Test {
protected:
    // The application object is needed before any dialog is created, and it is set up once for the
    // whole suite.
    static void SetUpTestSuite() { afx::testing::EnsureApplication(); }
    // Writes two files into C:\Product and points the program's own executable path at
    // C:\Product\Uninstaller.exe, a file this set-up never writes; TearDown clears the override so
    // that later tests see the real path again.
    void SetUp() override
    {
        machine.writeFile("C:\\Product\\Vantrel.exe", "wizard");
        machine.writeFile("C:\\Product\\Uninstallerpathtn.ini", "manifest");
        machine::setExecutablePathForTests(machine.hostPath("C:\\Product\\Uninstaller.exe"));
    }
    void TearDown() override { machine::setExecutablePathForTests({}); }

    TestMachine machine;
};

TEST_F(PageTest, SystemMenuGainsTheAboutItemAndThePageItsIcon)
{
    CInspectedDlg dlg;
    // The driver does nothing, so the page is left to end on its own; the test expects a result of
    // 0.
    EXPECT_EQ(afx::testing::RunModal(dlg, [](afx::testing::Driver&) {}), 0);

    // The last two entries are checked, a separator (ID 0) followed by the About item, so at least
    // two entries are needed before size() - 2 can be used as an index.
    ASSERT_GE(dlg.m_menuItems.size(), 2u);
    const auto& separator = dlg.m_menuItems[dlg.m_menuItems.size() - 2];
    const auto& about = dlg.m_menuItems.back();
    EXPECT_EQ(separator.first, 0u);
    EXPECT_EQ(about.first, static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(about.second, "&About Uninstaller...");

    EXPECT_NE(dlg.m_hBigIcon, nullptr);
    // A single handle is expected for both sizes, so one icon resource is set for both the big and
    // the small slot.
    EXPECT_EQ(dlg.m_hBigIcon, dlg.m_hSmallIcon);
}

TEST_F(PageTest, AboutBoxShowsTheProgramAndClosesWithOk)
{
    CAboutDlg dlg;
    std::string strText;
    // The driver waits for the box by its title, collects the text of every control, each ending
    // in a newline, and then clicks OK; because of the newline, the later search matches only a
    // control whose whole text is the version line.
    const INT_PTR nResult = afx::testing::RunModal(dlg, [&](afx::testing::Driver& d) {
        ASSERT_TRUE(d.WaitForDialog("About Uninstaller"));
        for (const afx::testing::ControlState& control : d.State().controls) {
            strText += control.text + "\n";
        }
        d.Click(IDOK);
        d.WaitForDialogToClose();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_NE(strText.find("Uninstaller, Version 1.0\n"), std::string::npos) << strText;
}

// The sizes of the images in an icon file (a width byte of 0 stands for 256).
std::vector<int> IconSizes(const std::vector<unsigned char>& ico)
{
    // For the header bytes 00 00 01 00 05 00, nCount is 5 and the entries start at offsets 6, 22,
    // 38 and so on. For a 50-byte buffer the loop keeps entry 0 (needs 22 bytes) and entry 1
    // (needs 38) but stops before entry 2 (needs 54), so a short file gives fewer sizes instead of
    // a read past the end.
    std::vector<int> sizes;
    // Anything without the icon header (reserved word 0, type 1) returns an empty list, so the
    // size comparison fails instead of reading random bytes.
    if (ico.size() < 6 || ico[0] != 0 || ico[1] != 0 || ico[2] != 1 || ico[3] != 0) {
        return sizes;
    }
    const int nCount = ico[4] | (ico[5] << 8);
    for (int i = 0; i < nCount && 6 + 16 * (i + 1) <= static_cast<int>(ico.size()); ++i) {
        const int nWidth = ico[6 + 16 * i];
        sizes.push_back(nWidth == 0 ? 256 : nWidth);
    }
    return sizes;
}

TEST(LauncherResources, IconManifestAndVersionInformation)
{
    const std::vector<unsigned char>* pIcon = afx::FindBinary(afx::BinaryKind::Icon, IDR_MAINFRAME);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(IconSizes(*pIcon), (std::vector<int>{16, 24, 32, 48, 256}));

    // The manifest asks for administrator rights and must not mention Common-Controls at all.
    EXPECT_EQ(afx::RequestedExecutionLevel(), "requireAdministrator");
    EXPECT_EQ(afx::ApplicationManifest().find("Common-Controls"), std::string::npos);

    const afx::VersionInfo& version = afx::ApplicationVersionInfo();
    EXPECT_EQ(version.fileVersion, "4.6.0.1");
    EXPECT_EQ(version.productVersion, "4.6.0.1");
    EXPECT_EQ(version.fileDescription, "Uninstallation File");
    EXPECT_EQ(version.productName, "Uninstaller");
    EXPECT_EQ(version.internalName, "Uninstaller.exe");
    EXPECT_EQ(version.originalFilename, "Uninstaller.exe");

    CString strAbout;
    // The string resource must hold the same text that the page puts on its system menu item.
    EXPECT_TRUE(strAbout.LoadString(IDS_ABOUTBOX));
    EXPECT_EQ(strAbout, "&About Uninstaller...");
}

}  // namespace
