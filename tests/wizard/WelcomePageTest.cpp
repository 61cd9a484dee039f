// Start-up of the wizard page: what the welcome state shows, the header copies, the About
// item of the system menu, Escape, and the refusal to start without a manifest.
#include "PageFixture.h"

#include <string>
#include <vector>

namespace {

using afx::testing::ControlState;
using afx::testing::Driver;
using afx::testing::RunModal;
using afx::testing::WindowState;

// The intro is the product name followed by this tail, so with an empty product name the intro is
// the tail alone, leading space included.
constexpr char kIntroTail[] =
    " will be uninstalled from the following folder. Click Uninstall to start the uninstallation.";

// Every test uses PageFixture's members: the test machine m_machine, kExampleHeader, and the
// helpers that write the manifest and show or run the page.
class WelcomePageTest : public PageFixture {};

// A header copy as the title placeholders see it.
std::string HeaderCopy(CVantrelDlg& dlg, const std::string& placeholder)
{
    // The result is compared with the stored copy itself, so a copy cut to 259 bytes comes back
    // cut here too.
    return dlg.ExpandTitleTemplate((placeholder + "%").c_str()).str();
}

// The column width is read through d.OnUi while the page is still up, and is checked only after
// ShowPage returns.
TEST_F(WelcomePageTest, StartsInTheWelcomeState)
{
    WriteManifest(kExampleHeader);
    CVantrelDlg dlg;
    int columnWidth = 0;
    INT_PTR result = 0;
    const WindowState state =
        ShowPage(dlg, [&](Driver& d) { d.OnUi([&] { columnWidth = static_cast<int>(dlg.GetDlgItem(IDC_PROGRESS_LIST)->SendMessage(LVM_GETCOLUMNWIDTH, 0, 0)); }); }, &result);
    // The page is ended without uninstalling, so the modal result is expected to be IDCANCEL.
    EXPECT_EQ(result, IDCANCEL);
    // The title template in kExampleHeader is expanded with the product name and version from the
    // same header.
    EXPECT_EQ(state.title, "Tidemark Notes 2.1 - Uninstall");

    // Each control on the page, in one table: the finished-state controls are built but hidden and
    // still carry the placeholder text "Static", and the folder box is shown but disabled.
    const struct {
        int id;
        std::string text;
        bool visible;
        bool enabled;
    } expected[] = {
        {IDC_BANNER, "", true, true},
        {IDC_INTRO, "Tidemark Notes" + std::string(kIntroTail), true, true},
        {IDC_FOLDER_LABEL, "Uninstalling from:", true, true},
        {IDC_INSTALL_FOLDER, "C:\\Program Files\\Harbor Works\\Tidemark Notes", true, false},
        {IDC_UNINSTALL, "Uninstall", true, true},
        {IDC_CANCEL, "Cancel", true, true},
        {IDC_PROGRESS_LIST, "", false, true},
        {IDC_DONE_MESSAGE, "Static", false, true},
        {IDC_FINISH, "Finish", false, true},
        {IDC_HEADING, "Uninstall Tidemark Notes", true, true},
        {IDC_SUBHEADING, "Remove Tidemark Notes from your computer.", true, true},
        {IDC_DONE_HEADING, "Static", false, true},
        {IDC_DONE_SUBHEADING, "Static", false, true},
    };
    // SCOPED_TRACE tags each failure with the control's id, and ASSERT_NE ends the test at the
    // first control that is missing.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const ControlState* c = state.Control(e.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text, e.text);
        EXPECT_EQ(c->visible, e.visible);
        EXPECT_EQ(c->enabled, e.enabled);
        // Exactly one control may hold the focus, and it must be Uninstall.
        EXPECT_EQ(c->focused, e.id == IDC_UNINSTALL);
    }

    // The hidden progress list already has its single "Uninstallation" column, 450 pixels wide,
    // and no rows before any uninstall starts.
    const ControlState* list = state.Control(IDC_PROGRESS_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->columns, std::vector<std::string>{"Uninstallation"});
    EXPECT_TRUE(list->rows.empty());
    EXPECT_EQ(columnWidth, 450);

    // The global pointer must name the dialog that is running, and the header copies must hold the
    // manifest's name, version and company.
    EXPECT_EQ(g_pWizardDlg, &dlg);
    EXPECT_EQ(HeaderCopy(dlg, "ProductName"), "Tidemark Notes");
    EXPECT_EQ(HeaderCopy(dlg, "ProductVersion"), "2.1");
    EXPECT_EQ(HeaderCopy(dlg, "CompanyName"), "Harbor Works");
}

// Controls of the finished state sit where the welcome controls are: Finish exactly on Uninstall,
// the finished heading at the heading's top-left corner, and the finished message inside the
// progress list.
TEST_F(WelcomePageTest, HiddenControlsShareTheirPlaces)
{
    WriteManifest(kExampleHeader);
    CVantrelDlg dlg;
    const WindowState state = ShowPage(dlg);
    // A control that is missing yields an all-zero RECT, so the test does not dereference null.
    const auto rect = [&](int id) { return state.Control(id) ? state.Control(id)->rect : RECT{}; };
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(rect(IDC_FINISH), rect(IDC_UNINSTALL)));
    EXPECT_EQ(rect(IDC_DONE_HEADING).left, rect(IDC_HEADING).left);
    EXPECT_EQ(rect(IDC_DONE_HEADING).top, rect(IDC_HEADING).top);
    const RECT list = rect(IDC_PROGRESS_LIST);
    const RECT done = rect(IDC_DONE_MESSAGE);
    EXPECT_TRUE(done.left >= list.left && done.right <= list.right && done.top >= list.top &&
                done.bottom <= list.bottom);
    // The banner picture takes the bitmap's size: 495 x 76 pixels.
    EXPECT_EQ(rect(IDC_BANNER).right - rect(IDC_BANNER).left, 495);
    EXPECT_EQ(rect(IDC_BANNER).bottom - rect(IDC_BANNER).top, 76);
}

// Fonts, icons and handles are read inside OnUi, and GetFont may return null; in that case the
// LOGFONT stays zeroed and the font checks fail.
TEST_F(WelcomePageTest, HeadingFontIconsAndTabOrder)
{
    WriteManifest(kExampleHeader);
    CVantrelDlg dlg;
    LOGFONTA heading{};
    LOGFONTA doneHeading{};
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HICON dragIcon = nullptr;
    std::vector<int> tabOrder;
    RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.OnUi([&] {
            if (CFont* font = dlg.GetDlgItem(IDC_HEADING)->GetFont()) {
                font->GetLogFont(&heading);
            }
            if (CFont* font = dlg.GetDlgItem(IDC_DONE_HEADING)->GetFont()) {
                font->GetLogFont(&doneHeading);
            }
            bigIcon = dlg.GetIcon(TRUE);
            smallIcon = dlg.GetIcon(FALSE);
            dragIcon = reinterpret_cast<HICON>(dlg.SendMessage(WM_QUERYDRAGICON));
        });
        // Tab walks the enabled, visible tab stops: Uninstall, then Cancel, then round again.
        for (int i = 0; i < 3; ++i) {
            for (const ControlState& c : d.State().controls) {
                if (c.focused) {
                    tabOrder.push_back(c.id);
                }
            }
            d.PressKey(VK_TAB);
        }
        d.PressKey(VK_ESCAPE);
    });
    // Both headings, the welcome one and the finished one, must carry the same bold font of height
    // 8 and width 6.
    for (const LOGFONTA* font : {&heading, &doneHeading}) {
        EXPECT_EQ(font->lfWeight, FW_BOLD);
        EXPECT_EQ(font->lfHeight, 8);
        EXPECT_EQ(font->lfWidth, 6);
    }
    EXPECT_NE(dragIcon, nullptr);
    // One icon handle serves for the big icon, the small icon and WM_QUERYDRAGICON.
    EXPECT_EQ(bigIcon, dragIcon);
    EXPECT_EQ(smallIcon, dragIcon);
    EXPECT_EQ(tabOrder, (std::vector<int>{IDC_UNINSTALL, IDC_CANCEL, IDC_UNINSTALL}));
}

// Manifest lines in order: name, folder, version, company, title template. Missing or empty lines
// leave their fields empty. With an empty name the text reads "Uninstall " and "Remove  from", and
// with no line break at all even the folder is empty.
TEST_F(WelcomePageTest, HeaderLinesReachTheirControlsAndCopies)
{
    const std::string long300(300, 'N');
    const struct {
        const char* label;
        std::string manifest;
        std::string heading, subHeading, intro, folder, title, productCopy;
    } cases[] = {
        {"empty product name", "\r\nC:\\P\r\n2.1\r\nHW\r\n[%ProductName%]\r\nT\r\n", "Uninstall ",
         "Remove  from your computer.", kIntroTail, "C:\\P", "[]", ""},
        {"empty title template", "Notes\r\nC:\\P\r\n2.1\r\nHW\r\n\r\nT\r\n", "Uninstall Notes",
         "Remove Notes from your computer.", "Notes" + std::string(kIntroTail), "C:\\P", "", "Notes"},
        {"two lines only", "Notes\r\nC:\\P\r\n", "Uninstall Notes", "Remove Notes from your computer.",
         "Notes" + std::string(kIntroTail), "C:\\P", "", "Notes"},
        {"one line only", "Notes", "Uninstall Notes", "Remove Notes from your computer.",
         "Notes" + std::string(kIntroTail), "", "", "Notes"},
        // The page shows the whole line; the copy for the placeholders keeps 259 bytes.
        {"product name of 300 bytes", long300 + "\r\nC:\\P\r\n2.1\r\nHW\r\n%ProductName%\r\nT\r\n",
         "Uninstall " + long300, "Remove " + long300 + " from your computer.", long300 + kIntroTail, "C:\\P",
         long300.substr(0, 259), long300.substr(0, 259)},
    };
    // Each case writes its own manifest and builds a fresh dialog before the page is shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteManifest(c.manifest);
        CVantrelDlg dlg;
        const WindowState state = ShowPage(dlg);
        ASSERT_NE(state.Control(IDC_HEADING), nullptr);
        EXPECT_EQ(state.Control(IDC_HEADING)->text, c.heading);
        EXPECT_EQ(state.Control(IDC_SUBHEADING)->text, c.subHeading);
        EXPECT_EQ(state.Control(IDC_INTRO)->text, c.intro);
        EXPECT_EQ(state.Control(IDC_INSTALL_FOLDER)->text, c.folder);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(HeaderCopy(dlg, "ProductName"), c.productCopy);
    }
}

// Cuts to 259 bytes: the version loses 141 bytes and the company loses 1. The title
// "%ProductVersion%|%CompanyName%" therefore expands to 259 + 1 + 259 = 519 characters.
TEST_F(WelcomePageTest, LongVersionAndCompanyLinesAreCutTo259Bytes)
{
    const std::string version(400, 'v');
    const std::string company(260, 'c');
    WriteManifest("Notes\r\nC:\\P\r\n" + version + "\r\n" + company + "\r\n%ProductVersion%|%CompanyName%\r\n");
    CVantrelDlg dlg;
    const std::string title = ShowPage(dlg).title;
    EXPECT_EQ(HeaderCopy(dlg, "ProductVersion"), version.substr(0, 259));
    EXPECT_EQ(HeaderCopy(dlg, "CompanyName"), company.substr(0, 259));
    EXPECT_EQ(title, version.substr(0, 259) + "|" + company.substr(0, 259));
}

// The system menu keeps its standard items, led by SC_MOVE, and ends with a separator followed by
// the About item. About opens its own dialog, OK returns to the page with its title unchanged, and
// Close ends the page with IDCANCEL.
TEST_F(WelcomePageTest, SystemMenuEndsWithTheAboutItem)
{
    WriteManifest(kExampleHeader);
    CVantrelDlg dlg;
    std::vector<std::pair<std::string, UINT>> items;
    WindowState about;
    std::string titleAfter;
    const INT_PTR result = RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        items = d.SystemMenuItems();
        ASSERT_TRUE(d.ChooseSystemMenu(IDM_ABOUTBOX));
        ASSERT_TRUE(d.WaitForDialog("About Vantrel"));
        about = d.State();
        ASSERT_TRUE(d.Click(IDOK));
        ASSERT_TRUE(d.WaitForDialog("Tidemark Notes 2.1 - Uninstall"));
        titleAfter = d.State().title;
        // The standard items still work: Close ends the page like Cancel.
        ASSERT_TRUE(d.ChooseSystemMenu(SC_CLOSE));
    });
    // At least three items are needed so that items.size() - 2 is valid and the first item is not
    // one of the two appended items.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[items.size() - 2], (std::pair<std::string, UINT>{"", 0}));
    EXPECT_EQ(items.back(), (std::pair<std::string, UINT>{"&About Vantrel...", IDM_ABOUTBOX}));
    EXPECT_EQ(items.front().second, static_cast<UINT>(SC_MOVE));

    std::vector<std::string> aboutTexts;
    for (const ControlState& c : about.controls) {
        aboutTexts.push_back(c.text);
    }
    // The About controls in order: the icon (no text), the version line, the description and OK.
    EXPECT_EQ(aboutTexts, (std::vector<std::string>{"", "Vantrel, Version 1.0", "Removes an installed product.", "OK"}));
    EXPECT_EQ(titleAfter, "Tidemark Notes 2.1 - Uninstall");
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(WelcomePageTest, EscapeEndsTheWizardAndRemovesNothing)
{
    // The listed file is created before the page runs, so finding it afterwards shows that Escape
    // deleted nothing.
    m_machine.writeFile("C:\\Program Files\\Harbor Works\\Tidemark Notes\\notes.exe", "program");
    WriteManifest(kExampleHeader + "[files]\r\nC:\\Program Files\\Harbor Works\\Tidemark Notes\\notes.exe\r\n[/files]\r\n");
    CVantrelDlg dlg;
    const INT_PTR result = RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        ASSERT_TRUE(d.PressKey(VK_ESCAPE));
        ASSERT_TRUE(d.WaitForDialogToClose());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_machine.exists("C:\\Program Files\\Harbor Works\\Tidemark Notes\\notes.exe"));
}

// The trace lines of CreateFileA calls on the manifest, as the framework's reader opens it.
int ManifestOpenings(const TestMachine& machine, const std::string& path)
{
    // Only exact matches on lpFileName count, so a path written with different case or separators
    // is not counted.
    int count = 0;
    for (const auto& event : machine.trace("CreateFileA")) {
        if (event.arg("lpFileName").get<std::string>() == path) {
            ++count;
        }
    }
    return count;
}

TEST_F(WelcomePageTest, MissingManifestIsReportedAndThePageNeverShows)
{
    // The answer is queued before the dialog starts, so the error box closes without any driver
    // action.
    afx::testing::QueueMessageBoxAnswer(IDOK);
    CVantrelDlg dlg;
    bool shown = true;
    const INT_PTR result = RunModal(dlg, [&](Driver& d) {
        d.SetTimeout(std::chrono::milliseconds(2000));
        // With no manifest this wait runs out after 2 seconds and returns false.
        shown = d.WaitForDialog("Vantrel");
    });
    // One box must appear, naming the manifest path and saying the uninstall cannot run.
    EXPECT_EQ(result, CVantrelDlg::kResultNoManifest);
    EXPECT_FALSE(shown);
    const auto boxes = afx::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kKitManifest), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("cannot run"), std::string::npos) << boxes[0].text;
    // One attempt to open it, and no second pass over a file that did not open.
    EXPECT_EQ(ManifestOpenings(m_machine, kKitManifest), 1);
}

TEST_F(WelcomePageTest, ProgramFolderTooLongForTheManifestPathEndsThePageAndSaysSo)
{
    // The manifest path holds the folder, a backslash, 21 characters and the terminator in
    // 260 bytes, so the folder may be 237 characters long.
    const auto folderOfLength = [](std::size_t length) {
        // Example for 237: "C:\" is 3 characters, two 100-character parts each with a backslash
        // bring it to 205, and 32 'e' make 237; for 238 the last part is 33 'e'. The loop keeps
        // the last part at most 101 characters.
        std::string folder = "C:\\";
        while (folder.size() + 101 < length) {
            folder += std::string(100, 'd') + "\\";
        }
        return folder + std::string(length - folder.size(), 'e');
    };
    for (const std::size_t length : {237u, 238u}) {
        SCOPED_TRACE(length);
        const std::string folder = folderOfLength(length);
        ASSERT_EQ(folder.size(), length);
        m_machine.writeFile(folder + "\\Uninstallerpathtn.ini", kExampleHeader);
        // Boxes left over from the previous length are drained, one OK answer is queued, and the
        // trace is cleared so the opening count covers this run only.
        ClaimProgramFolder(folder);
        afx::testing::TakeMessageBoxes();
        afx::testing::QueueMessageBoxAnswer(IDOK);
        m_machine.clearTrace();
        CVantrelDlg dlg;
        std::string title;
        const INT_PTR result = RunModal(dlg, [&](Driver& d) {
            // With 237 the page is expected to appear, so that wait is given 30 seconds; with 238
            // it is given only 2.
            d.SetTimeout(std::chrono::milliseconds(length == 237 ? 30000 : 2000));
            if (d.WaitForDialog("Tidemark Notes 2.1 - Uninstall")) {
                title = d.State().title;
                d.PressKey(VK_ESCAPE);
            }
        });
        const auto boxes = afx::testing::TakeMessageBoxes();
        // At 237 the 260-byte path fits: the page shows, no box appears, and ManifestPath holds
        // the full path. At 238 the folder is reported as too long, and the manifest is never
        // opened, not even once.
        if (length == 237) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(title, "Tidemark Notes 2.1 - Uninstall");
            EXPECT_STREQ(dlg.ManifestPath(), (folder + "\\Uninstallerpathtn.ini").c_str());
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(result, CVantrelDlg::kResultNoManifest);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "The uninstall cannot run: the path of the folder " + folder + " is too long.");
            EXPECT_EQ(ManifestOpenings(m_machine, folder + "\\Uninstallerpathtn.ini"), 0);
        }
    }
}

}  // namespace
