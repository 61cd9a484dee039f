// The shortcut phase: where each location's shortcut lies, the entries that are passed over,
// where the section ends, and the two orders in which the program-group chain lands in the
// list (with the registry heading among its rows).
#include "RemovalRunFixture.h"
#include "RemovalWorker.h"

#include "win32/Windows.h"

#include <algorithm>

namespace {

using Rows = std::vector<std::string>;

const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const Rows kBeforeShortcuts = {"Deleting Files:", "Removing Directory", "Deleting shortcuts..."};

std::string Manifest(const Rows& shortcuts, const Rows& registry = {}, const std::string& groupLine = "Group",
                     const std::string& companyName = "Harbor Works")
{
    std::string text = "Tidemark Notes\r\nProduct\r\n2.1\r\n" + companyName + "\r\nTitle\r\nhttp://example.com/a.html\r\n";
    text += "[shrt]\r\n";
    for (const std::string& line : shortcuts) {
        text += line + "\r\n";
    }
    text += "[/shrt]\r\n[regst]\r\n";
    for (const std::string& line : registry) {
        text += line + "\r\n";
    }
    return text + "[/regst]\r\n" + groupLine + "\r\n";
}

// The completion text: success, or how many listed items were left behind.
std::string CompletionMessage(int nLeftBehind)
{
    return nLeftBehind == 0 ? "Tidemark Notes was successfully removed. Click Finish to close this wizard. "
                            : "Tidemark Notes was not completely removed: " + std::to_string(nLeftBehind) +
                                  " item(s) could not be removed. Click Finish to close this wizard. ";
}

class ShortcutRemoval : public RemovalRunFixture {
protected:
    ShortcutRemoval()
    {
        // Quick Launch and the Start Menu come from the user's shell-folder values, which
        // here differ from the special folders so that a wrong source shows.
        SetValue(HKEY_CURRENT_USER, kShellFolders, "AppData", "C:\\AD");
        SetValue(HKEY_CURRENT_USER, kShellFolders, "Start Menu", "C:\\SM");
    }
};

struct LocationCase {
    const char* name;
    const char* entry;
    std::string (*path)();  // where the entry's shortcut lies
    DWORD attributes;
    std::string (*decoy)(); // a shortcut of the same name elsewhere, which stays; or null
};

void PrintTo(const LocationCase& c, std::ostream* os)
{
    *os << c.name;
}

const LocationCase kLocationCases[] = {
    {"Desktop", "Desktop|Tool", [] { return SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tool.lnk"; }, 0,
     nullptr},
    {"ReadOnlyOnTheDesktop", "Desktop|Tool",
     [] { return SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tool.lnk"; }, FILE_ATTRIBUTE_READONLY,
     nullptr},
    {"StartMenuFromTheShellFolderValue", "Start Menu|Tool", [] { return std::string("C:\\SM\\Tool.lnk"); }, 0,
     [] { return SpecialFolder(CSIDL_PROGRAMS) + "\\Tool.lnk"; }},
    {"QuickLaunchBelowTheAppDataValue", "Quick Launch|Tool",
     [] { return std::string("C:\\AD\\Microsoft\\Internet Explorer\\Quick Launch\\Tool.lnk"); }, FILE_ATTRIBUTE_HIDDEN,
     [] { return std::string("C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\Tool.lnk"); }},
};

class ShortcutLocation : public ShortcutRemoval, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(ShortcutLocation, DeletesTheShortcutThereWithItsRowAndPause)
{
    const LocationCase& c = GetParam();
    const std::string path = c.path();
    m_machine.writeFile(path, "link");
    if (c.attributes != 0) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
    }
    if (c.decoy != nullptr) {
        m_machine.writeFile(c.decoy(), "someone else's");
    }
    WriteManifest(Manifest({c.entry}));

    const Outcome outcome = RunRemoval();

    // With no registry entry the closing row lands at the row base plus one, above the heading.
    EXPECT_EQ(outcome.rows, Joined(kBeforeShortcuts, {"Deleting shortcut: " + path, "Uninstallation Complete",
                                                      "Deleting Registry Enteries"}));
    EXPECT_FALSE(m_machine.exists(path));
    if (c.decoy != nullptr) {
        EXPECT_TRUE(m_machine.exists(c.decoy()));
    }
    EXPECT_EQ(PauseCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Locations, ShortcutLocation, ::testing::ValuesIn(kLocationCases),
                         [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST_F(ShortcutRemoval, ShortcutIsResetThenUnlinkedThenPaused)
{
    const std::string path = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tool.lnk";
    m_machine.writeFile(path, "link");
    WriteManifest(Manifest({"Desktop|Tool"}));

    RunRemoval();

    // The last _access is the empty prefix of the program-group chain, which no entry set.
    EXPECT_EQ(Calls({"_access", "GetFileAttributesA", "SetFileAttributesA", "_unlink", "Sleep"}),
              (Rows{"_access", "GetFileAttributesA", "SetFileAttributesA", "_unlink", "Sleep", "_access"}));
    EXPECT_EQ(Arguments("_unlink", "path"), Rows{path});
}

// Entries that act on nothing still move the row base, which places the closing rows.
struct PassedOverCase {
    const char* name;
    Rows shortcuts;
    Rows tail;  // after "Deleting shortcuts..."
};

void PrintTo(const PassedOverCase& c, std::ostream* os)
{
    *os << c.name;
}

const PassedOverCase kPassedOverCases[] = {
    {"NoEntries", {}, {"Uninstallation Complete", "Deleting Registry Enteries"}},
    {"UnknownLocationsAndMissingShortcut",
     {"Favorites|Tool", "desktop|Tool", "Tool", " Desktop|Tool", "Desktop|Missing"},
     {"Deleting Registry Enteries", "Uninstallation Complete"}},
    // Read as a C string the name would end at the NUL byte, at "Tool.lnk" itself.
    {"NulByteInTheName", {std::string("Desktop|Tool.lnk") + '\0' + "x"},
     {"Deleting Registry Enteries", "Uninstallation Complete"}},
};

class PassedOverShortcuts : public ShortcutRemoval, public ::testing::WithParamInterface<PassedOverCase> {};

TEST_P(PassedOverShortcuts, LeaveEveryShortcutWithoutRowOrPause)
{
    const std::string desktopTool = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tool.lnk";
    const std::string favoritesTool = SpecialFolder(CSIDL_FAVORITES) + "\\Tool.lnk";
    m_machine.writeFile(desktopTool, "link");
    m_machine.writeFile(favoritesTool, "link");
    WriteManifest(Manifest(GetParam().shortcuts));

    const Outcome outcome = RunRemoval();

    EXPECT_EQ(outcome.rows, Joined(kBeforeShortcuts, GetParam().tail));
    EXPECT_TRUE(m_machine.exists(desktopTool));
    EXPECT_TRUE(m_machine.exists(favoritesTool));
    EXPECT_EQ(PauseCount(), 0);
    EXPECT_TRUE(Calls({"_unlink"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, PassedOverShortcuts, ::testing::ValuesIn(kPassedOverCases),
                         [](const ::testing::TestParamInfo<PassedOverCase>& info) { return std::string(info.param.name); });

// Program-group chain. {P} is the Programs folder, {G} the program-group folder, {D} the
// desktop; {LEVELS} stands for every folder from the drive down to {P}, shortest first.
struct ChainCase {
    const char* name;
    std::string groupLine;
    std::string groupFolderName;  // the group line as the phase takes it
    Rows shortcuts;
    Rows existing;                // shortcut files made before the run
    Rows tail;                    // after "Deleting shortcuts..."
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChainCase kChainCases[] = {
    {"LastEntryDeletedAShortcutDrivePartFirst", "Group", "Group", {"Program Group|Tool"}, {"{G}\\Tool.lnk"},
     {"Deleting shortcut: {G}\\Tool.lnk", "Deleting Registry Enteries", "{LEVELS}", "{G}", "|", "Uninstallation Complete"}},
    {"LastEntryDeletedNothingGroupFolderFirst", "Group", "Group", {"Program Group|Tool", "Desktop|Missing"},
     {"{G}\\Tool.lnk"},
     {"Deleting shortcut: {G}\\Tool.lnk", "{G}", "Deleting Registry Enteries", "{LEVELS}", "|", "Uninstallation Complete"}},
    {"MissingGroupShortcutStillClimbs", "Group", "Group", {"Program Group|Tool"}, {"{G}\\Other.lnk"},
     {"{G}", "Deleting Registry Enteries", "{LEVELS}", "|", "Uninstallation Complete"}},
    {"NoGroupEntryNoChain", "Group", "Group", {"Desktop|Tool"}, {"{D}\\Tool.lnk"},
     {"Deleting shortcut: {D}\\Tool.lnk", "Deleting Registry Enteries", "|", "Uninstallation Complete"}},
    {"GroupNameLosesTrailingBlanksOnly", " Group  ", " Group", {"Program Group|Tool"}, {"{G}\\Tool.lnk"},
     {"Deleting shortcut: {G}\\Tool.lnk", "Deleting Registry Enteries", "{LEVELS}", "{G}", "|", "Uninstallation Complete"}},
};

class ProgramGroupChain : public ShortcutRemoval, public ::testing::WithParamInterface<ChainCase> {
protected:
    std::string Expand(std::string text) const
    {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"{G}", GroupFolder()},
                                       {"{P}", SpecialFolder(CSIDL_PROGRAMS)},
                                       {"{D}", SpecialFolder(CSIDL_DESKTOPDIRECTORY)}}) {
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from)) {
                text.replace(at, from.size(), to);
            }
        }
        return text;
    }
    std::string GroupFolder() const { return SpecialFolder(CSIDL_PROGRAMS) + "\\" + GetParam().groupFolderName; }
};

TEST_P(ProgramGroupChain, ListsEveryLevelAndRemovesOnlyTheEmptyGroupFolder)
{
    const ChainCase& c = GetParam();
    ASSERT_EQ(SpecialFolder(CSIDL_PROGRAMS), kProgramsLevels.back());
    const Rows& levels = kProgramsLevels;
    for (const std::string& file : c.existing) {
        m_machine.writeFile(Expand(file), "link");
    }
    if (c.existing.empty() || c.existing[0].rfind("{G}", 0) != 0) {
        m_machine.makeFolder(GroupFolder());
    }
    SetValue(HKEY_CURRENT_USER, "Software\\Tool", "Path");
    WriteManifest(Manifest(c.shortcuts, {"HKEY_CURRENT_USER|Software\\Tool||"}, c.groupLine));

    const Outcome outcome = RunRemoval();

    Rows expected = kBeforeShortcuts;
    for (const std::string& row : c.tail) {
        if (row == "{LEVELS}") {
            expected.insert(expected.end(), levels.begin(), levels.end());
        } else {
            expected.push_back(Expand(row));
        }
    }
    EXPECT_EQ(outcome.rows, expected);
    EXPECT_EQ(PauseCount(), ActionRowCount(outcome.rows));
    // The group folder goes only when nothing is left in it; every level above stays as it was.
    const bool bGroupEmptied = std::none_of(c.existing.begin(), c.existing.end(), [](const std::string& file) {
        return file == "{G}\\Other.lnk";
    });
    const bool bChainRan = std::count(c.tail.begin(), c.tail.end(), "{LEVELS}") == 1;
    EXPECT_EQ(m_machine.exists(GroupFolder()), !(bChainRan && bGroupEmptied));
    const Rows attributeChanges = Arguments("SetFileAttributesA", "lpFileName");
    for (const std::string& level : levels) {
        EXPECT_TRUE(m_machine.exists(level)) << level;
        EXPECT_EQ(std::count(attributeChanges.begin(), attributeChanges.end(), level), 0) << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramGroupChain, ::testing::ValuesIn(kChainCases),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Where the shortcut section ends: not at an empty line above it (an empty company name), but
// at an empty line inside it and after a second "[shrt]". What an empty line cuts off is still
// listed, so it counts as left behind; what a second "[shrt]" cuts off is not an entry at all.
struct BoundsCase {
    const char* name;
    std::string companyName;
    Rows shortcuts;
    int leftBehind;
};

void PrintTo(const BoundsCase& c, std::ostream* os)
{
    *os << c.name;
}

const BoundsCase kBoundsCases[] = {
    {"EmptyLineInsideTheSectionEndsIt", "", {"Desktop|A", "", "Desktop|B"}, 1},
    {"EveryLineAfterTheEmptyOneCounts", "Harbor Works", {"Desktop|A", "", "Desktop|B", "", "Desktop|B"}, 2},
    {"SecondShortcutMarkerEndsTheEntries", "Harbor Works", {"Desktop|A", "[shrt]", "Desktop|B"}, 0},
};

class ShortcutSectionBounds : public ShortcutRemoval, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ShortcutSectionBounds, EntriesAboveTheEndGoAndRegistryStillRuns)
{
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    m_machine.writeFile(desktop + "\\A.lnk", "link");
    m_machine.writeFile(desktop + "\\B.lnk", "link");
    SetValue(HKEY_CURRENT_USER, "Software\\Tool", "Path");
    WriteManifest(Manifest(GetParam().shortcuts, {"HKEY_CURRENT_USER|Software\\Tool|Path|"}, "Group",
                           GetParam().companyName));

    const Outcome outcome = RunRemoval();

    EXPECT_FALSE(m_machine.exists(desktop + "\\A.lnk"));
    EXPECT_TRUE(m_machine.exists(desktop + "\\B.lnk"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, "Software\\Tool", "Path"));
    EXPECT_EQ(outcome.rows, Joined(kBeforeShortcuts, {"Deleting shortcut: " + desktop + "\\A.lnk",
                                                      "Deleting Registry Enteries", "Path|", "Uninstallation Complete"}));
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), CompletionMessage(GetParam().leftBehind));
}

INSTANTIATE_TEST_SUITE_P(Sections, ShortcutSectionBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// A "Program Group" entry needs the group's name: without it the shortcut would be looked
// for directly in the Programs folder (another product's of the same name) and the chain
// would climb from Programs itself. Such entries are left alone and count as left behind.
struct NoGroupCase {
    const char* name;
    std::string manifestEnd;  // what follows the shortcut section
};

void PrintTo(const NoGroupCase& c, std::ostream* os)
{
    *os << c.name;
}

const NoGroupCase kNoGroupCases[] = {
    {"EmptyGroupLine", "[regst]\r\n[/regst]\r\n\r\n"},
    {"GroupLineOfBlanksOnly", "[regst]\r\n[/regst]\r\n \t \r\n"},
    {"NothingAfterTheRegistrySection", "[regst]\r\n[/regst]\r\n"},
    {"NoRegistrySectionAtAll", ""},
};

class ShortcutsWithoutGroupName : public ShortcutRemoval, public ::testing::WithParamInterface<NoGroupCase> {};

TEST_P(ShortcutsWithoutGroupName, AreLeftAloneAndCounted)
{
    const std::string programs = SpecialFolder(CSIDL_PROGRAMS);
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    m_machine.writeFile(programs + "\\Tool.lnk", "another product's");
    m_machine.writeFile(programs + "\\Help.lnk", "another product's");
    m_machine.writeFile(desktop + "\\Tool.lnk", "link");
    WriteManifest("Tidemark Notes\r\nProduct\r\n2.1\r\nHarbor Works\r\nTitle\r\nhttp://example.com/a.html\r\n"
                  "[shrt]\r\nProgram Group|Tool\r\nProgram Group|Help\r\nDesktop|Tool\r\n[/shrt]\r\n" +
                  GetParam().manifestEnd);

    const Outcome outcome = RunRemoval();

    EXPECT_TRUE(m_machine.exists(programs + "\\Tool.lnk"));
    EXPECT_TRUE(m_machine.exists(programs + "\\Help.lnk"));
    EXPECT_FALSE(m_machine.exists(desktop + "\\Tool.lnk"));
    // No chain: not one level of the Start menu is listed or looked at.
    EXPECT_EQ(outcome.rows, Joined(kBeforeShortcuts, {"Deleting shortcut: " + desktop + "\\Tool.lnk",
                                                      "Uninstallation Complete", "Deleting Registry Enteries"}));
    const Rows looked = Arguments("_access", "path");
    EXPECT_EQ(std::count(looked.begin(), looked.end(), programs), 0);
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), CompletionMessage(2));
}

INSTANTIATE_TEST_SUITE_P(GroupLines, ShortcutsWithoutGroupName, ::testing::ValuesIn(kNoGroupCases),
                         [](const ::testing::TestParamInfo<NoGroupCase>& info) { return std::string(info.param.name); });

// An empty line inside the registry section ends that scan, but the group's name below
// "[/regst]" is still found: the group's shortcuts and folder go, and the registry entries the
// empty line cut off count as left behind.
TEST_F(ShortcutRemoval, EmptyLineInRegistrySectionStillLeavesTheGroupNameFound)
{
    const std::string group = SpecialFolder(CSIDL_PROGRAMS) + "\\Group";
    m_machine.writeFile(group + "\\Tool.lnk", "link");
    SetValue(HKEY_CURRENT_USER, "Software\\X", "Path");
    SetValue(HKEY_CURRENT_USER, "Software\\Y", "Path");
    WriteManifest(Manifest({"Program Group|Tool"}, {"HKEY_CURRENT_USER|Software\\X||", "", "HKEY_CURRENT_USER|Software\\Y||"}));

    const Outcome outcome = RunRemoval();

    EXPECT_FALSE(m_machine.exists(group));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\X"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Y"));
    EXPECT_EQ(outcome.rows, Joined(Joined(Joined(kBeforeShortcuts, {"Deleting shortcut: " + group + "\\Tool.lnk",
                                                                    "Deleting Registry Enteries"}),
                                          kProgramsLevels),
                                   {group, "|", "Uninstallation Complete"}));
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE), CompletionMessage(1));
}

TEST_F(ShortcutRemoval, ShortcutWhoseRowWouldNotFitIsLeftAndCounted)
{
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    // Names that make "Deleting shortcut: " and the path 259 characters (fits) and 260.
    const auto nameForRow = [&](size_t nRow) { return std::string(nRow - 19 - desktop.size() - 5, 'n'); };
    const std::string fits = nameForRow(259);
    const std::string tooLong = nameForRow(260);
    const std::string fitsPath = desktop + "\\" + fits + ".lnk";
    const std::string tooLongPath = desktop + "\\" + tooLong + ".lnk";
    m_machine.writeFile(fitsPath, "link");
    m_machine.writeFile(tooLongPath, "link");
    WriteManifest(Manifest({"Desktop|" + fits, "Desktop|" + tooLong}));

    const Outcome outcome = RunRemoval();

    EXPECT_FALSE(m_machine.exists(fitsPath));
    EXPECT_TRUE(m_machine.exists(tooLongPath));
    EXPECT_EQ(outcome.rows, Joined(kBeforeShortcuts, {"Deleting shortcut: " + fitsPath, "Deleting Registry Enteries",
                                                      "Uninstallation Complete"}));
    EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Some items could not be removed. ");
}

// The shell-folder value is appended only when the whole result fits the 260-byte buffer;
// otherwise the buffer is left empty. The key is closed either way.
struct AppendCase {
    const char* name;
    std::string before;     // what the caller's buffer holds
    const char* valueName;
    std::string data;       // stored under valueName ("" with no value stored)
    std::string after;
};

void PrintTo(const AppendCase& c, std::ostream* os)
{
    *os << c.name;
}

const AppendCase kAppendCases[] = {
    {"IntoAnEmptyBuffer", "", "AppData", "C:\\AD", "C:\\AD"},
    {"AfterWhatTheBufferHolds", "X", "AppData", "C:\\AD", "XC:\\AD"},
    {"MissingValue", "X", "Absent", "", ""},
    {"ValueOf259Characters", "", "AppData", std::string(259, 'v'), std::string(259, 'v')},
    {"ValueTooLongForItsBuffer", "", "AppData", std::string(260, 'v'), ""},
    {"ResultOf259Characters", std::string(199, 'b'), "AppData", std::string(60, 'v'),
     std::string(199, 'b') + std::string(60, 'v')},
    {"ResultTooLongForTheCallersBuffer", std::string(200, 'b'), "AppData", std::string(60, 'v'), ""},
};

class AppendShellFolder : public ShortcutRemoval, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendShellFolder, AppendsOnlyWhatFits)
{
    const AppendCase& c = GetParam();
    const char* const pszKey = "Software\\Tool\\Folders";
    if (!c.data.empty()) {
        SetValue(HKEY_CURRENT_USER, pszKey, c.valueName, c.data.c_str());
    } else {
        SetValue(HKEY_CURRENT_USER, pszKey, nullptr);
    }
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, pszKey, &hKey), ERROR_SUCCESS);
    char szPath[MAX_PATH + 16];
    std::fill(std::begin(szPath), std::end(szPath), '#');  // a sentinel behind the 260 bytes
    std::copy(c.before.begin(), c.before.end(), szPath);
    szPath[c.before.size()] = '\0';
    m_machine.clearTrace();

    AppendShellFolderValue(hKey, szPath, c.valueName);

    EXPECT_EQ(std::string(szPath), c.after);
    EXPECT_TRUE(std::all_of(szPath + MAX_PATH, std::end(szPath), [](char ch) { return ch == '#'; }));
    EXPECT_EQ(Calls({"RegCloseKey"}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Values, AppendShellFolder, ::testing::ValuesIn(kAppendCases),
                         [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

}  // namespace
