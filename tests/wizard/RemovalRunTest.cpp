// The removal run as the user sees it and as the machine records it: the rows of the progress
// list in their order (quirks included), the page's three states, what is left on the machine
// afterwards, the pause after every action row, and the completion texts, which no longer
// claim a success that did not happen.
#include "RemovalRunFixture.h"
#include "RegistryWriteGate.h"

#include "Install.h"
#include "win32/Windows.h"

#include <algorithm>
#include <optional>

namespace {

using Rows = std::vector<std::string>;

// The rows that follow the shortcut heading in every run here that lists no shortcuts and no
// registry entries. The registry heading comes after the completion heading in this list.
const Rows kNoShortcutsOrRegistryTail = {"Deleting shortcuts...", "Uninstallation Complete",
                                         "Deleting Registry Enteries"};

// The trailing space is part of the text the page shows, and comparisons are exact.
std::string SuccessMessage(const std::string& product)
{
    return product + " was successfully removed. Click Finish to close this wizard. ";
}

// For example, nItems 3 gives "... was not completely removed: 3 item(s) could not be removed.
// Click Finish to close this wizard. ".
std::string FailureMessage(const std::string& product, int nItems)
{
    return product + " was not completely removed: " + std::to_string(nItems) +
           " item(s) could not be removed. Click Finish to close this wizard. ";
}

// What each control of the page shows in one state; enabled is checked where it is given.
struct ControlLook {
    // Identifier of the dialog control being described.
    int id;
    // Whether the control must be visible in this state.
    bool visible;
    // Empty means enabled is not checked for this control in this state.
    std::optional<bool> enabled;
};
using PageLook = std::vector<ControlLook>;

// Before the click: intro, folder field and Uninstall are shown. The folder field is read-only,
// and Uninstall and Cancel are usable.
const PageLook kWelcomeLook = {
    {IDC_INTRO, true, {}},           {IDC_INSTALL_FOLDER, true, false}, {IDC_FOLDER_LABEL, true, {}},
    {IDC_UNINSTALL, true, true},     {IDC_CANCEL, true, true},          {IDC_PROGRESS_LIST, false, {}},
    {IDC_DONE_MESSAGE, false, {}},   {IDC_FINISH, false, {}},           {IDC_HEADING, true, {}},
    {IDC_SUBHEADING, true, {}},      {IDC_DONE_HEADING, false, {}},     {IDC_DONE_SUBHEADING, false, {}},
};
// While the worker runs, the list replaces the intro. Uninstall and Cancel stay visible but
// disabled, so the page cannot be restarted or cancelled.
const PageLook kRunningLook = {
    {IDC_INTRO, false, {}},          {IDC_INSTALL_FOLDER, false, {}},   {IDC_FOLDER_LABEL, false, {}},
    {IDC_UNINSTALL, true, false},    {IDC_CANCEL, true, false},         {IDC_PROGRESS_LIST, true, {}},
    {IDC_DONE_MESSAGE, false, {}},   {IDC_FINISH, false, {}},           {IDC_HEADING, true, {}},
    {IDC_SUBHEADING, true, {}},      {IDC_DONE_HEADING, false, {}},     {IDC_DONE_SUBHEADING, false, {}},
};
// After the run, the done texts and an enabled Finish replace the banner headings and the list.
// Cancel stays visible but disabled.
const PageLook kCompleteLook = {
    {IDC_INTRO, false, {}},          {IDC_INSTALL_FOLDER, false, {}},   {IDC_FOLDER_LABEL, false, {}},
    {IDC_UNINSTALL, false, {}},      {IDC_CANCEL, true, false},         {IDC_PROGRESS_LIST, false, {}},
    {IDC_DONE_MESSAGE, true, {}},    {IDC_FINISH, true, true},          {IDC_HEADING, false, {}},
    {IDC_SUBHEADING, false, {}},     {IDC_DONE_HEADING, true, {}},      {IDC_DONE_SUBHEADING, true, {}},
};

// A missing control ends the check at that control, because ASSERT_NE returns from this helper.
// pszState names the state in every failure message.
void ExpectLook(const afx::testing::WindowState& state, const PageLook& look, const char* pszState)
{
    for (const ControlLook& expected : look) {
        const afx::testing::ControlState* control = state.Control(expected.id);
        ASSERT_NE(control, nullptr) << expected.id;
        EXPECT_EQ(control->visible, expected.visible) << pszState << ": control " << expected.id;
        if (expected.enabled) {
            EXPECT_EQ(control->enabled, *expected.enabled) << pszState << ": control " << expected.id;
        }
    }
}

// Builds the six CRLF-ended header lines that come before the sections. Only the second line, the
// install folder, varies between tests; the first is the name that the completion texts quote.
std::string Header(const std::string& installFolder)
{
    return "Tidemark Notes\r\n" + installFolder + "\r\n2.1\r\nHarbor Works\r\nTitle\r\nhttp://example.com/notes.html\r\n";
}

// Every line, the last included, ends in CRLF, and an empty list gives an empty string, so
// Header(...) + Lines({}) is a manifest with no sections.
std::string Lines(const Rows& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Gives the plain tests their own suite name on the shared fixture.
class RemovalRun : public RemovalRunFixture {};

TEST_F(RemovalRun, ExampleProductGoesWholeWithEveryStepListedInOrder)
{
    // The install command writes its files, shortcuts and keys from the same manifest, so the
    // removal runs against a real installed layout.
    WriteManifest(ExampleManifest());
    // The install command reads the manifest through the host file system, so it gets the host
    // path rather than the machine path.
    std::string manifestHost = m_machine.hostPath(ManifestPath()).string();
    char szInstall[] = "install";
    char* argv[] = {szInstall, manifestHost.data()};
    ASSERT_EQ(RunInstallCommand(2, argv), 0);
    // Things of others that share the product's folders and keys.
    m_machine.writeFile("C:\\Program Files\\Other Product\\keep.txt", "keep");
    m_machine.writeFile(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Other.lnk");
    SetValue(HKEY_CURRENT_USER, "Software\\Other Works", "Keep");
    SetValue(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Other", "Keep");

    // The chain rows below reuse kProgramsLevels, which holds only if this machine's Programs
    // folder is its last level.
    const std::string programs = SpecialFolder(CSIDL_PROGRAMS);
    ASSERT_EQ(programs, kProgramsLevels.back());
    const std::string startMenu = SpecialFolder(CSIDL_STARTMENU);
    const std::string group = programs + "\\Harbor Works\\Tidemark Notes";
    const std::string product = "C:\\Program Files\\Harbor Works\\Tidemark Notes";
    // The product files are listed first, then the nested folders deepest first, then the
    // installer's own files and the product folder itself.
    Rows expected = {"Deleting Files:"};
    for (const char* file : {"notes.exe", "notes.dll", "readme.txt", "settings.ini", "help\\guide.chm",
                             "help\\images\\cover.png"}) {
        expected.push_back("Deleting file: " + product + "\\" + file);
    }
    expected.insert(expected.end(), {"Deleting Folder: " + product + "\\help\\images\\",
                                     "Deleting Folder: " + product + "\\help\\"});
    for (const char* file : {"Uninstaller.exe", "Vantrel.exe", "Uninstallerpathtn.ini"}) {
        expected.push_back("Deleting file: " + product + "\\" + file);
    }
    // The install-folder chain follows "Removing Directory", shortest path first, stopping at the
    // vendor folder.
    expected.insert(expected.end(),
                    {"Deleting Folder: " + product + "\\", "Removing Directory", "C:", "C:\\Program Files",
                     "C:\\Program Files\\Harbor Works", "Deleting shortcuts...",
                     "Deleting shortcut: C:\\Users\\user\\Desktop\\Tidemark Notes.lnk",
                     "Deleting shortcut: " + group + "\\Tidemark Notes.lnk",
                     "Deleting shortcut: " + group + "\\Uninstall Tidemark Notes.lnk",
                     "Deleting shortcut: C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick "
                     "Launch\\Tidemark Notes.lnk",
                     "Deleting shortcut: " + startMenu + "\\Tidemark Notes.lnk",
                     // The registry heading lands at the row base plus one, above the program-group chain.
                     "Deleting Registry Enteries"});
    // The Programs chain with its vendor and group levels comes after the registry heading, then
    // the remaining rows as the page writes them, ending in the completion heading.
    expected = Joined(Joined(expected, kProgramsLevels), {programs + "\\Harbor Works", group, "LastFile|", "|", "|", "|",
                                                          "|", "Uninstallation Complete"});

    // Clicking Finish, instead of the default close box, ends the page with IDOK and triggers the
    // follow-up checked at the end.
    const Outcome outcome = RunRemoval([](afx::testing::Driver& d, CDrivableVantrelDlg&) { d.Click(IDC_FINISH); });

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.rows, expected);
    // Every row that is not a heading must have exactly one 100 ms pause.
    EXPECT_EQ(PauseCount(), ActionRowCount(outcome.rows));
    ExpectLook(outcome.completed, kCompleteLook, "complete");
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), SuccessMessage("Tidemark Notes"));
    EXPECT_EQ(outcome.Text(IDC_DONE_HEADING), "Uninstallation Complete");
    EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Uninstall was completed successfully. ");

    // The vendor folder, shortcuts and program group are gone because nothing else remained in
    // them.
    for (const std::string& gone : {std::string("C:\\Program Files\\Harbor Works"),
                                    std::string("C:\\Users\\user\\Desktop\\Tidemark Notes.lnk"),
                                    std::string("C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Internet "
                                                "Explorer\\Quick Launch\\Tidemark Notes.lnk"),
                                    startMenu + "\\Tidemark Notes.lnk", programs + "\\Harbor Works"}) {
        EXPECT_FALSE(m_machine.exists(gone)) << gone;
    }
    // Programs itself is a level of the chain but still holds other entries, so it must survive.
    EXPECT_TRUE(m_machine.exists(programs));
    // Things belonging to others in the same folders and keys prove that removal is limited to
    // what the manifest names.
    EXPECT_TRUE(m_machine.exists("C:\\Program Files\\Other Product\\keep.txt"));
    EXPECT_TRUE(m_machine.exists(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Other.lnk"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Harbor Works"));
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, "Software\\Other Works", "Keep"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Tidemark Notes"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tidemark Notes"));
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Other", "Keep"));

    // Finish: the staging folder goes, and the follow-up target goes to the shell whole.
    EXPECT_FALSE(m_machine.exists(m_strStaging));
    // The whole target, spaces included, must reach the shell as a single file argument.
    EXPECT_EQ(Arguments("ShellExecuteA", "lpFile"), Rows{"C:\\Users\\Public\\Documents\\Tidemark Notes feedback.html"});
}

TEST_F(RemovalRun, RunningPageAnswersButCannotBeClosedUntilTheWorkerIsDone)
{
    WriteManifest(Header("Product") + Lines({"[files]", "C:\\App\\a.txt", "[/files]", "[regst]",
                                             "HKEY_CURRENT_USER|Software\\Tool||", "[/regst]"}));
    m_machine.writeFile("C:\\App\\a.txt");
    SetValue(HKEY_CURRENT_USER, "Software\\Tool", "Path");

    const INT_PTR result = RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        ASSERT_TRUE(d.WaitEnabled(IDC_UNINSTALL));
        ExpectLook(d.State(), kWelcomeLook, "welcome");

        // The worker stops at its first registry deletion until the gate opens.
        RegistryWriteGate gate(m_machine.machine().root());
        ASSERT_TRUE(gate.IsClosed());
        ASSERT_TRUE(d.Click(IDC_UNINSTALL));
        // Rows appear through the user-interface thread. A last row showing the registry heading
        // means the file phase is over and the worker is stopped at the gate.
        ASSERT_TRUE(d.WaitUntil([&] {
            const int nRows = dlg.ProgressList().GetItemCount();
            return nRows > 0 && dlg.ProgressList().GetItemText(nRows - 1, 0) == "Deleting Registry Enteries";
        }));

        // The dump is JSON, so each backslash in a path appears doubled in the search text.
        const std::string dump = d.DumpJson();
        EXPECT_NE(dump.find("Deleting file: C:\\\\App\\\\a.txt"), std::string::npos) << dump;
        ExpectLook(d.State(), kRunningLook, "running");

        // Escape, the close box and Return are each tried while running. The dialog must still be
        // active afterwards, so none of them ended the page.
        d.PressKey(VK_ESCAPE);
        d.Close();
        d.PressKey(VK_RETURN);
        d.Sync();
        EXPECT_NE(d.ActiveDialog(), nullptr);

        // Letting the worker continue deletes the key and ends the run, which WaitForRunEnd then
        // sees.
        gate.Open();
        ASSERT_TRUE(WaitForRunEnd(d, dlg));
        ExpectLook(d.State(), kCompleteLook, "complete");
        // Escape on the completed page ends it with IDCANCEL, checked after RunPage returns.
        d.PressKey(VK_ESCAPE);
    });

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Tool"));
}

// The controls a look shows, by identifier.
std::vector<int> VisibleIn(const PageLook& look)
{
    // Sorted so that it compares with the noted frames, which list visible identifiers in
    // ascending order.
    std::vector<int> visible;
    for (const ControlLook& control : look) {
        if (control.visible) {
            visible.push_back(control.id);
        }
    }
    std::sort(visible.begin(), visible.end());
    return visible;
}

// The running page gives way to the completion page between two frames. A frame painted half
// way (the banner with neither heading, the list gone and no message yet) is what, on the
// platform, lets the banner paint over the completion heading when the worker's last
// invalidation races the page's own painting.
TEST_F(RemovalRun, CompletionReplacesTheRunningPageBetweenTwoFrames)
{
    WriteManifest(Header("C:\\App") + Lines({"[files]", "C:\\App\\a.txt", "[/files]"}));
    m_machine.writeFile("C:\\App\\a.txt");
    // The flag is read on the user-interface thread during painting, so it is set there too,
    // before the click starts any frame.
    m_beforeClick = [](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        d.OnUi([&] { dlg.m_bNotePaintedLooks = true; });
    };
    std::vector<std::vector<int>> looks;
    RunRemoval([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        // Sync lets pending paints finish before the notes are copied. The copy and the reset
        // happen on the user-interface thread, which alone touches them.
        d.Sync();
        d.OnUi([&] {
            looks = dlg.m_paintedLooks;
            dlg.m_bNotePaintedLooks = false;
        });
        d.Close();
    });

    const std::vector<int> welcome = VisibleIn(kWelcomeLook);
    const std::vector<int> running = VisibleIn(kRunningLook);
    const std::vector<int> complete = VisibleIn(kCompleteLook);
    // The completion page may be painted once before Finish appears, because Finish is shown only
    // when the worker lets go.
    std::vector<int> completeBeforeFinish = complete;
    std::erase(completeBeforeFinish, IDC_FINISH);  // Finish comes once the worker has let go
    ASSERT_FALSE(looks.empty());
    // Every frame must match one whole look. A frame mixing looks, such as the banner with neither
    // heading, fails here with its index and contents.
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_TRUE(looks[i] == welcome || looks[i] == running || looks[i] == completeBeforeFinish ||
                    looks[i] == complete)
            << "frame " << i << " shows " << ::testing::PrintToString(looks[i]);
    }
    // The final frame must show the full completion page, Finish included.
    EXPECT_EQ(looks.back(), complete);
}

TEST_F(RemovalRun, OneRunPerStartOfThePage)
{
    WriteManifest(Header("Product") + Lines({"[files]", "C:\\App\\a.txt", "[/files]"}));
    m_machine.writeFile("C:\\App\\a.txt");
    Rows rows;

    RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        ASSERT_TRUE(d.WaitEnabled(IDC_UNINSTALL));
        // RunPage does not clear the trace as RunRemoval does, so it is cleared here before the
        // handler runs.
        m_machine.clearTrace();
        // Both handler calls run in one user-interface task, so the worker cannot have advanced
        // between them. The second must not start a second run.
        d.OnUi([&] {
            dlg.OnBnClickedUninstall();
            dlg.OnBnClickedUninstall();
            // The handler has returned without waiting: the worker still waits for this
            // thread to carry out its first step.
            EXPECT_TRUE(dlg.GetDlgItem(IDC_CANCEL)->IsWindowEnabled());
            EXPECT_EQ(dlg.ProgressList().GetItemCount(), 1);
        });
        // After the run, Uninstall is hidden, so a click on it must fail rather than start another
        // run.
        ASSERT_TRUE(WaitForRunEnd(d, dlg));
        EXPECT_FALSE(d.Click(IDC_UNINSTALL));
        const afx::testing::WindowState state = d.State();
        for (const std::vector<std::string>& row : state.Control(IDC_PROGRESS_LIST)->rows) {
            // at(0) throws on a row without columns instead of reading past its end.
            rows.push_back(row.at(0));
        }
        d.Close();
    });

    // A single set of rows and a single deletion show that only one run took place.
    EXPECT_EQ(rows, Joined({"Deleting Files:", "Deleting file: C:\\App\\a.txt", "Removing Directory"},
                           kNoShortcutsOrRegistryTail));
    EXPECT_EQ(Arguments("DeleteFileA", "lpFileName"), Rows{"C:\\App\\a.txt"});
}

// One manifest and machine, and what the list and the machine show after the run.
struct Entry {
    // The trailing backslash decides whether setup creates a folder or writes a file.
    std::string path;  // a trailing backslash makes a folder
    // Applied after all entries exist; 0 leaves the default attributes.
    DWORD attributes;  // set after creation; 0 for none
};

struct RowsCase {
    // Used as the test name and in printed failures.
    const char* name;
    // Goes into the second header line; the chain rows climb from it.
    std::string installFolder;
    Rows sections;       // the manifest after its header
    std::vector<Entry> existing;
    // Expected rows up to, not including, the shortcut heading. kNoShortcutsOrRegistryTail is
    // appended to them.
    Rows rows;           // the list up to the shortcut heading
    Rows gone;
    // A non-zero attributes value must match GetFileAttributesA exactly, so folders include
    // FILE_ATTRIBUTE_DIRECTORY.
    std::vector<Entry> kept;  // still there; with attributes, those exactly
    // Paths that must never be passed to SetFileAttributesA during the run.
    Rows untouched;      // paths whose attributes the run never sets
    // 0 expects the success message; otherwise the failure message with this count.
    int failures;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const RowsCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr DWORD kReadOnlyHidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// In FolderListedBeforeItsContentsStaysWithItsRowAndAttributes, the folder row comes before its
// file. The folder still holds a.txt when it is tried, so it stays, hidden, and counts as one
// failure. In RepeatedFilesMarkerNumbersTheRowsFromOneAgain, the second marker puts c.txt's row
// above a.txt and b.txt.
const RowsCase kRowsCases[] = {
    {"NoFilesMarkerActsOnNothing", "Product", {"C:\\App\\a.txt"}, {{"C:\\App\\a.txt", 0}},
     {"Deleting Files:", "Removing Directory"}, {}, {{"C:\\App\\a.txt", 0}}, {}, 0},
    {"ReadOnlyHiddenAndSystemEntriesAreDeleted", "Product",
     {"[files]", "C:\\App\\ro.txt", "C:\\App\\hidden.txt", "C:\\App\\system.txt", "C:\\App\\", "[/files]"},
     {{"C:\\App\\", kReadOnlyHidden}, {"C:\\App\\ro.txt", FILE_ATTRIBUTE_READONLY},
      {"C:\\App\\hidden.txt", FILE_ATTRIBUTE_HIDDEN}, {"C:\\App\\system.txt", FILE_ATTRIBUTE_SYSTEM}},
     {"Deleting Files:", "Deleting file: C:\\App\\ro.txt", "Deleting file: C:\\App\\hidden.txt",
      "Deleting file: C:\\App\\system.txt", "Deleting Folder: C:\\App\\", "Removing Directory"},
     {"C:\\App"}, {}, {}, 0},
    {"FolderListedBeforeItsContentsStaysWithItsRowAndAttributes", "Product",
     {"[files]", "C:\\App\\", "C:\\App\\a.txt", "[/files]"},
     {{"C:\\App\\", FILE_ATTRIBUTE_HIDDEN}, {"C:\\App\\a.txt", 0}},
     {"Deleting Files:", "Deleting Folder: C:\\App\\", "Deleting file: C:\\App\\a.txt", "Removing Directory"},
     {"C:\\App\\a.txt"}, {{"C:\\App\\", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY}}, {}, 1},
    {"MissingEntryLeavesNoGapInTheRows", "Product",
     {"[files]", "C:\\App\\a.txt", "C:\\App\\b.txt", "C:\\App\\missing.txt", "C:\\App\\d.txt", "[/files]"},
     {{"C:\\App\\a.txt", 0}, {"C:\\App\\b.txt", 0}, {"C:\\App\\d.txt", 0}},
     {"Deleting Files:", "Deleting file: C:\\App\\a.txt", "Deleting file: C:\\App\\b.txt",
      "Deleting file: C:\\App\\d.txt", "Removing Directory"},
     {"C:\\App\\a.txt", "C:\\App\\b.txt", "C:\\App\\d.txt"}, {}, {}, 0},
    {"RepeatedFilesMarkerNumbersTheRowsFromOneAgain", "Product",
     {"[files]", "C:\\App\\a.txt", "C:\\App\\b.txt", "[files]", "C:\\App\\c.txt", "[/files]"},
     {{"C:\\App\\a.txt", 0}, {"C:\\App\\b.txt", 0}, {"C:\\App\\c.txt", 0}},
     {"Deleting Files:", "Deleting file: C:\\App\\c.txt", "Deleting file: C:\\App\\a.txt",
      "Deleting file: C:\\App\\b.txt", "Removing Directory"},
     {"C:\\App\\a.txt", "C:\\App\\b.txt", "C:\\App\\c.txt"}, {}, {}, 0},
    {"WithoutClosingMarkerLaterLinesAreCandidates", "Product",
     {"[files]", "C:\\App\\a.txt", "[/Files]", "HKEY_CURRENT_USER|Software\\Tool||", "C:\\App\\missing.txt"}, {{"C:\\App\\a.txt", 0}},
     {"Deleting Files:", "Deleting file: C:\\App\\a.txt", "Removing Directory"}, {"C:\\App\\a.txt"}, {}, {}, 0},
    {"EmptyLineInsideTheSectionIsPassedOver", "Product",
     {"[files]", "C:\\App\\a.txt", "", "C:\\App\\b.txt", "[/files]"}, {{"C:\\App\\a.txt", 0}, {"C:\\App\\b.txt", 0}},
     {"Deleting Files:", "Deleting file: C:\\App\\a.txt", "Deleting file: C:\\App\\b.txt", "Removing Directory"},
     {"C:\\App\\a.txt", "C:\\App\\b.txt"}, {}, {}, 0},
    {"FolderWithoutTrailingBackslashIsTakenForAFile", "Product", {"[files]", "C:\\App\\sub", "[/files]"},
     {{"C:\\App\\sub\\", 0}}, {"Deleting Files:", "Deleting file: C:\\App\\sub", "Removing Directory"}, {},
     {{"C:\\App\\sub\\", FILE_ATTRIBUTE_DIRECTORY}}, {}, 1},
    {"InstallFolderChainClimbsToTheDriveShortestFirst", "C:\\Apps\\Vendor\\Product",
     {"[files]", "C:\\Apps\\Vendor\\Product\\", "[/files]"}, {{"C:\\Apps\\Vendor\\Product\\", 0}},
     {"Deleting Files:", "Deleting Folder: C:\\Apps\\Vendor\\Product\\", "Removing Directory", "C:", "C:\\Apps",
      "C:\\Apps\\Vendor"},
     {"C:\\Apps"}, {}, {}, 0},
    {"InstallFolderEndingInBackslashIsTriedItself", "C:\\Apps\\Vendor\\Product\\", {},
     {{"C:\\Apps\\Vendor\\Product\\", 0}},
     {"Deleting Files:", "Removing Directory", "C:", "C:\\Apps", "C:\\Apps\\Vendor", "C:\\Apps\\Vendor\\Product"},
     {"C:\\Apps"}, {}, {}, 0},
    {"EmptyInstallFolderHasNoChain", "", {}, {}, {"Deleting Files:", "Removing Directory"}, {}, {}, {}, 0},
    {"ChainKeepsAFolderThatHoldsSomethingAsItWas", "C:\\Apps\\Vendor\\Product",
     {"[files]", "C:\\Apps\\Vendor\\Product\\", "[/files]"},
     {{"C:\\Apps\\", kReadOnlyHidden}, {"C:\\Apps\\keep.txt", 0}, {"C:\\Apps\\Vendor\\Product\\", 0}},
     {"Deleting Files:", "Deleting Folder: C:\\Apps\\Vendor\\Product\\", "Removing Directory", "C:", "C:\\Apps",
      "C:\\Apps\\Vendor"},
     {"C:\\Apps\\Vendor"}, {{"C:\\Apps\\", kReadOnlyHidden | FILE_ATTRIBUTE_DIRECTORY}, {"C:\\Apps\\keep.txt", 0}},
     {"C:\\Apps"}, 0},
    {"ChainSkipsLevelsThatDoNotExist", "C:\\Apps\\Gone\\Product", {}, {{"C:\\Apps\\", 0}},
     {"Deleting Files:", "Removing Directory", "C:", "C:\\Apps"}, {"C:\\Apps"}, {}, {}, 0},
    // A line with a NUL byte names nothing: read as a C string it would name a.txt, or climb
    // from C:\Apps\Vendor.
    {"NulByteInAnEntryNamesNothing", "Product", {"[files]", std::string("C:\\App\\a.txt") + '\0' + "\\..\\b.txt", "[/files]"},
     {{"C:\\App\\a.txt", 0}, {"C:\\App\\b.txt", 0}}, {"Deleting Files:", "Removing Directory"}, {},
     {{"C:\\App\\a.txt", 0}, {"C:\\App\\b.txt", 0}}, {}, 1},
    {"NulByteInTheInstallFolderClimbsNothing", std::string("C:\\Apps\\Vendor") + '\0' + "\\Product", {},
     {{"C:\\Apps\\Vendor\\", 0}}, {"Deleting Files:", "Removing Directory"}, {},
     {{"C:\\Apps\\Vendor\\", 0}}, {}, 1},
};

// Each RowsCase runs on a fresh fixture, so no case sees another's files, keys or trace.
class RowsAndMachine : public RemovalRunFixture, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(RowsAndMachine, ListAndMachineAfterTheRun)
{
    const RowsCase& c = GetParam();
    for (const Entry& entry : c.existing) {
        // Folders are made first only by their order in the case; each case lists a parent before
        // its contents.
        if (entry.path.back() == '\\') {
            m_machine.makeFolder(entry.path);
        } else {
            m_machine.writeFile(entry.path, "content");
        }
    }
    // Attributes last, so that a read-only folder can still be filled.
    for (const Entry& entry : c.existing) {
        if (entry.attributes != 0) {
            ASSERT_TRUE(SetFileAttributesA(entry.path.c_str(), entry.attributes)) << entry.path;
        }
    }
    WriteManifest(Header(c.installFolder) + Lines(c.sections));

    // With no `then`, the page is closed by its close box after the snapshot.
    const Outcome outcome = RunRemoval();

    EXPECT_EQ(outcome.rows, Joined(c.rows, kNoShortcutsOrRegistryTail));
    EXPECT_EQ(PauseCount(), ActionRowCount(outcome.rows));
    for (const std::string& path : c.gone) {
        EXPECT_FALSE(m_machine.exists(path)) << path;
    }
    for (const Entry& entry : c.kept) {
        EXPECT_TRUE(m_machine.exists(entry.path)) << entry.path;
        if (entry.attributes != 0) {
            // Compares the exact attribute set, so a run that reset a kept entry to normal fails
            // here.
            EXPECT_EQ(GetFileAttributesA(entry.path.c_str()), entry.attributes) << entry.path;
        }
    }
    // A folder left in place by the chain must never have had its attributes reset, as
    // ChainKeepsAFolderThatHoldsSomethingAsItWas checks for C:\Apps.
    const Rows attributeChanges = Arguments("SetFileAttributesA", "lpFileName");
    for (const std::string& path : c.untouched) {
        EXPECT_EQ(std::count(attributeChanges.begin(), attributeChanges.end(), path), 0) << path;
    }
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE),
              c.failures == 0 ? SuccessMessage("Tidemark Notes") : FailureMessage("Tidemark Notes", c.failures));
}

// The generator names each instance after its case name, so names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(FilesAndInstallFolder, RowsAndMachine, ::testing::ValuesIn(kRowsCases),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST_F(RemovalRun, ListedItemIsResetToNormalJustBeforeItIsDeletedAndPausedAfter)
{
    WriteManifest(Header("Product") + Lines({"[files]", "C:\\App\\ro.txt", "C:\\App\\", "[/files]"}));
    m_machine.writeFile("C:\\App\\ro.txt");
    ASSERT_TRUE(SetFileAttributesA("C:\\App\\ro.txt", FILE_ATTRIBUTE_READONLY));

    RunRemoval();

    // The trace is filtered to the four calls that show order. Each listed item is reset, then
    // deleted, then followed by its pause.
    const Rows calls = Calls({"SetFileAttributesA", "DeleteFileA", "RemoveDirectoryA", "Sleep"});
    EXPECT_EQ(calls, (Rows{"SetFileAttributesA", "DeleteFileA", "Sleep", "SetFileAttributesA", "RemoveDirectoryA",
                           "Sleep"}));
    // The file and the folder are each reset to normal, and nothing else has its attributes
    // changed.
    EXPECT_EQ(Arguments("SetFileAttributesA", "dwFileAttributes"),
              (Rows{std::to_string(FILE_ATTRIBUTE_NORMAL), std::to_string(FILE_ATTRIBUTE_NORMAL)}));
}

// The honest completion texts: rows report attempts, the texts report outcomes.
struct TextsCase {
    // Used as the test name.
    const char* name;
    std::string installFolder;
    // The manifest lines after the header.
    Rows sections;
    Rows files;          // created before the run
    // nullptr when no file is held open.
    const char* inUse;   // one of them, held open during the run
    // A non-zero count expects the failure texts with this count.
    int failures;        // 0: the success texts
};

void PrintTo(const TextsCase& c, std::ostream* os)
{
    *os << c.name;
}

// EveryFailureIsCounted gives 3: the held file, the folder that still holds it, and a registry
// root whose spelling is not recognised. Keys or values that were already absent, and entries
// naming nothing, count as no failure.
const TextsCase kTextsCases[] = {
    {"EverythingRemoved", "Product", {"[files]", "C:\\App\\a.txt", "[/files]"}, {"C:\\App\\a.txt"}, nullptr, 0},
    {"FileInUse", "Product", {"[files]", "C:\\App\\a.txt", "[/files]"}, {"C:\\App\\a.txt"}, "C:\\App\\a.txt", 1},
    {"ListedFolderStillHoldsSomething", "Product", {"[files]", "C:\\App\\", "[/files]"}, {"C:\\App\\keep.txt"},
     nullptr, 1},
    {"ChainFolderStillHoldingSomethingIsNoFailure", "C:\\Apps\\Product", {}, {"C:\\Apps\\keep.txt"}, nullptr, 0},
    {"RegistryKeyThatWasNotThereIsNoFailure", "Product",
     {"[regst]", "HKEY_CURRENT_USER|Software\\Absent||", "HKEY_CURRENT_USER|Software\\Absent|Value|", "[/regst]"}, {},
     nullptr, 0},
    {"UnrecognisedRegistryRoot", "Product", {"[regst]", "HKEY_CURRENT_USERS|Software\\Tool||", "[/regst]"}, {},
     nullptr, 1},
    {"RegistryEntryWithoutBarNamesNothing", "Product", {"[regst]", "Software\\Tool", "[/regst]"}, {}, nullptr, 0},
    {"RegistryEntryNamingARootAloneNamesNothing", "Product", {"[regst]", "HKEY_CURRENT_USER|", "[/regst]"}, {},
     nullptr, 0},
    {"EveryFailureIsCounted", "Product",
     {"[files]", "C:\\App\\a.txt", "C:\\App\\", "[/files]", "[regst]", "HKEY_Current_User|Software\\Tool||",
      "[/regst]"},
     {"C:\\App\\a.txt"}, "C:\\App\\a.txt", 3},
};

class CompletionTexts : public RemovalRunFixture, public ::testing::WithParamInterface<TextsCase> {};

TEST_P(CompletionTexts, ReportWhatCouldNotBeRemoved)
{
    const TextsCase& c = GetParam();
    for (const std::string& file : c.files) {
        m_machine.writeFile(file, "content");
    }
    WriteManifest(Header(c.installFolder) + Lines(c.sections));
    HANDLE hInUse = INVALID_HANDLE_VALUE;
    if (c.inUse != nullptr) {
        // Share mode 0 keeps others from opening the file, so the run's deletion fails while the
        // handle is held.
        hInUse = CreateFileA(c.inUse, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hInUse, INVALID_HANDLE_VALUE);
    }

    const Outcome outcome = RunRemoval();
    // The handle is closed only after the run, and the file must still exist, proving the failed
    // deletion was reported rather than retried.
    if (hInUse != INVALID_HANDLE_VALUE) {
        CloseHandle(hInUse);
        EXPECT_TRUE(m_machine.exists(c.inUse));
    }

    EXPECT_EQ(outcome.Text(IDC_DONE_HEADING), "Uninstallation Complete");
    if (c.failures == 0) {
        EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), SuccessMessage("Tidemark Notes"));
        EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Uninstall was completed successfully. ");
    } else {
        EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), FailureMessage("Tidemark Notes", c.failures));
        EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Some items could not be removed. ");
    }
    // Pauses still match action rows when items fail, since rows report attempts, not outcomes.
    EXPECT_EQ(PauseCount(), ActionRowCount(outcome.rows));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CompletionTexts, ::testing::ValuesIn(kTextsCases),
                         [](const ::testing::TestParamInfo<TextsCase>& info) { return std::string(info.param.name); });

TEST_F(RemovalRun, ManifestGoneAfterThePageWasFilledRemovesNothingAndSaysSo)
{
    WriteManifest(Header("Product") + Lines({"[files]", "C:\\App\\a.txt", "[/files]"}));
    m_machine.writeFile("C:\\App\\a.txt");
    // m_beforeClick runs after the page has read the manifest at start-up but before the click, so
    // the worker finds no list to act on.
    m_beforeClick = [&](afx::testing::Driver&, CDrivableVantrelDlg&) {
        ASSERT_TRUE(DeleteFileA(ManifestPath().c_str()));
    };

    const Outcome outcome = RunRemoval();

    // No action rows and no deletions: each phase found nothing to read.
    EXPECT_EQ(outcome.rows, Joined({"Deleting Files:", "Removing Directory"}, kNoShortcutsOrRegistryTail));
    EXPECT_TRUE(m_machine.exists("C:\\App\\a.txt"));
    // No phase could read what it was to remove: the page says so instead of counting the
    // phases as items. The name comes from the page.
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), "Tidemark Notes was not completely removed: the list of items could "
                                              "not be read. Click Finish to close this wizard. ");
    // The subheading uses the same failure text as when items could not be removed.
    EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Some items could not be removed. ");
}

class RemovalRun932 : public RemovalRunFixture932 {};

TEST_F(RemovalRun932, InstallFolderChainDoesNotSplitATrailByte)
{
    // 0x95 0x5C and 0x83 0x5C are double-byte characters whose trail byte is a backslash.
    const std::string hyo = "\x95\x5C";
    const std::string so = "\x83\x5C";
    const std::string soft = so + "\x83\x74\x83\x67";
    // The install folder has two levels whose names end in a byte equal to a backslash. Climbing
    // the chain byte by byte would cut a character in half and produce a level that does not
    // exist.
    const std::string installFolder = "C:\\" + hyo + "\\" + soft;
    WriteManifest(Header(installFolder) +
                  Lines({"[files]", installFolder + "\\" + so, installFolder + "\\", "[/files]"}));
    // A file whose name ends in that byte must be deleted under its whole name.
    m_machine.writeFile(installFolder + "\\" + so, "file whose name ends in a trail byte");

    const Outcome outcome = RunRemoval();

    // Rows read back from the page are UTF-8. The chain lists the drive and one level, shortest
    // first, and stops at the install folder's parent.
    EXPECT_EQ(outcome.rows, Joined({"Deleting Files:", "Deleting file: C:\\表\\ソフト\\ソ", "Deleting Folder: C:\\表\\ソフト\\",
                                    "Removing Directory", "C:", "C:\\表"},
                                   kNoShortcutsOrRegistryTail));
    // The top level is gone, so the chain removed it by its whole name.
    EXPECT_FALSE(m_machine.exists("C:\\" + hyo));
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), SuccessMessage("Tidemark Notes"));
}

}  // namespace
