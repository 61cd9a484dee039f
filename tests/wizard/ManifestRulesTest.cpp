// The manifest reading rules: line ends, the end-of-file byte, short manifests, exact
// markers, each scan's end and empty-line rules, repeated markers, the program-group line,
// the reader's sharing, and the field splitting with double-byte code pages.
#include "ManifestRules.h"

#include "support/Fixtures.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr char kManifest[] = "C:\\Kit\\Uninstallerpathtn.ini";
// Pushed into Reading::files by the restart callback of ScanFileSection. No test manifest holds
// this text as a line, so the expected lists show exactly where in the entry order a restart fell.
constexpr char kRestart[] = "<restart>";

// Drops each CR that directly precedes an LF and keeps every other byte, so "a\r\nb\rc" becomes
// "a\nb\rc". This gives the LF form that every Replace pattern ending in "\n" matches.
std::string WithLf(const std::string& text)
{
    std::string out;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        // The i + 1 < size test keeps the look-ahead inside the string, so a CR as the very last
        // byte is kept.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}

// The sample product's manifest, LF-terminated; tests change its line ends or lines.
const std::string kExample = WithLf(ExampleManifest());

// The sample's install folder with its trailing backslash. The last entry of kExampleFiles is this
// folder itself.
const std::string kProduct = "C:\\Program Files\\Harbor Works\\Tidemark Notes\\";
// The sample's file entries in the order the file scan delivers them. Folders, written with a
// trailing backslash, come after the entries inside them.
const Lines kExampleFiles = {kProduct + "notes.exe",
                             kProduct + "notes.dll",
                             kProduct + "readme.txt",
                             kProduct + "settings.ini",
                             kProduct + "help\\guide.chm",
                             kProduct + "help\\images\\cover.png",
                             kProduct + "help\\images\\",
                             kProduct + "help\\",
                             kProduct + "Uninstaller.exe",
                             kProduct + "Vantrel.exe",
                             kProduct + "Uninstallerpathtn.ini",
                             kProduct};
// Each entry is "location|name"; SplitShortcutEntry splits it at the first bar.
const Lines kExampleShortcuts = {"Desktop|Tidemark Notes", "Program Group|Tidemark Notes",
                                 "Program Group|Uninstall Tidemark Notes", "Quick Launch|Tidemark Notes",
                                 "Start Menu|Tidemark Notes"};
// Bar-separated root, subkey, value name and rest, as SplitRegistryEntry reads them. A line ending
// in "||" has an empty value-name field.
const Lines kExampleRegistry = {"HKEY_CURRENT_USER|Software\\Harbor Works\\Tidemark Notes|LastFile|",
                                "HKEY_CURRENT_USER|Software\\Harbor Works\\Tidemark Notes\\Recent||",
                                "HKEY_CURRENT_USER|Software\\Harbor Works||",
                                "HKEY_LOCAL_MACHINE|Software\\Harbor Works\\Tidemark Notes||",
                                "HKEY_LOCAL_MACHINE|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tidemark Notes||"};

// Changes only the first occurrence of `from`. A missing pattern fails the test and names `from`,
// but the text comes back unchanged so the test still runs on.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Turns every LF into CR LF, an LF already behind a CR included. Callers therefore pass LF-only
// text such as kExample.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// Everything every reader takes from one manifest.
struct Reading {
    // Always six entries, with lines past the file's end read as "".
    Lines header;
    Lines files;  // kRestart marks a repeated "[files]"
    Lines shortcuts;
    Lines registry;
    // The line right after the first "[/regst]", kept as read, or "" when there is no such line.
    std::string programGroup;
    // The defaulted comparison lets EXPECT_EQ check all five fields at once; PrintTo below makes a
    // mismatch readable.
    bool operator==(const Reading&) const = default;
};

// googletest finds this overload by argument-dependent lookup and uses it to print a Reading in
// failure messages.
void PrintTo(const Reading& r, std::ostream* os)
{
    *os << "header " << ::testing::PrintToString(r.header) << ", files " << ::testing::PrintToString(r.files)
        << ", shortcuts " << ::testing::PrintToString(r.shortcuts) << ", registry "
        << ::testing::PrintToString(r.registry) << ", group \"" << r.programGroup << "\"";
}

// Runs every reader once, each opening the file on its own. A reader returning false fails the
// test but does not stop the others, so a missing manifest yields an empty Reading plus several
// failures.
Reading ReadAll(LPCSTR path = kManifest)
{
    Reading r;
    CString header[6];
    // The count 6 must match the array's size; lines the file lacks come back empty.
    EXPECT_TRUE(ReadManifestHeader(path, 6, header));
    for (const CString& line : header) {
        r.header.push_back(line.str());
    }
    // The second lambda is the restart callback, which records kRestart in line with the entries.
    EXPECT_TRUE(ScanFileSection(
        path, [&](const CString& line) { r.files.push_back(line.str()); },
        [&] { r.files.push_back(kRestart); }));
    EXPECT_TRUE(ScanShortcutSection(path, [&](const CString& line) { r.shortcuts.push_back(line.str()); }));
    EXPECT_TRUE(ScanRegistrySection(path, [&](const CString& line) { r.registry.push_back(line.str()); }));
    CString group;
    EXPECT_TRUE(ReadProgramGroupLine(path, group));
    r.programGroup = group.str();
    return r;
}

// googletest builds a new fixture for each test, so every test starts from an empty TestMachine
// and sees only the files it writes.
class ManifestRulesTest : public ::testing::Test {
protected:
    // Loops call this once per case before reading, so each case is read from its own bytes only.
    void Write(const std::string& bytes) { m_machine.writeFile(kManifest, bytes); }

    TestMachine m_machine;
};

TEST_F(ManifestRulesTest, LineEndsAndTheEndOfFileByteShapeTheHeader)
{
    // Every expected header has six entries. A CR alone is no line end, so that case is one long
    // line. In the piece case, 65535 'n' bytes fill offsets 0 to 65534, so the CR is the last byte
    // of the first 65536-byte piece and the LF is the first byte of the next. An overlong line
    // keeps kLongestManifestLine + 1 bytes, exactly the length IsDamagedLine below reports as
    // damaged.
    const struct {
        const char* label;
        std::string bytes;
        Lines header;
    } cases[] = {
        {"CR LF", "Tidemark\r\nC:\\P\r\n2.1\r\n", {"Tidemark", "C:\\P", "2.1", "", "", ""}},
        {"LF", "Tidemark\nC:\\P\n2.1\n", {"Tidemark", "C:\\P", "2.1", "", "", ""}},
        {"CR LF and LF mixed", "Tidemark\r\nC:\\P\n2.1\r\n", {"Tidemark", "C:\\P", "2.1", "", "", ""}},
        {"last line without terminator", "Tidemark\nC:\\P\n2.1", {"Tidemark", "C:\\P", "2.1", "", "", ""}},
        {"CR alone stays in the line", "Tidemark\rC:\\P\r2.1\r", {"Tidemark\rC:\\P\r2.1\r", "", "", "", "", ""}},
        {"0x1A ends the file", std::string("Tidemark\nC:\\P\x1A") + "2.1\nHarbor\n", {"Tidemark", "C:\\P", "", "", "", ""}},
        {"empty lines are fields", "\n\n2.1\n", {"", "", "2.1", "", "", ""}},
        {"empty file", "", {"", "", "", "", "", ""}},
        // The reader takes the file in pieces of 64 KiB; a CR LF split between two is one line end.
        {"CR LF across the reader's pieces", std::string(65535, 'n') + "\r\nC:\\P\r\n",
         {std::string(65535, 'n'), "C:\\P", "", "", "", ""}},
        // Of a line longer than any path or key only its start is kept; the next line is whole.
        {"overlong line", std::string(kLongestManifestLine + 5000, 'n') + "\r\nC:\\P\r\n",
         {std::string(kLongestManifestLine + 1, 'n'), "C:\\P", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write(c.bytes);
        EXPECT_EQ(ReadAll().header, c.header);
    }
}

TEST(ManifestDamage, LinesWithANulByteOrLongerThanAnyPathAreDamaged)
{
    const struct {
        const char* label;
        std::string line;
        bool damaged;
    } cases[] = {
        {"plain path", "C:\\P\\a.txt", false},
        {"empty", "", false},
        {"NUL byte inside", std::string("C:\\P\\a.txt") + '\0' + "\\..\\b.txt", true},
        {"NUL byte at the end", std::string("C:\\P\\a.txt") + '\0', true},
        {"as long as the longest", std::string(kLongestManifestLine, 'x'), false},
        {"longer than the longest", std::string(kLongestManifestLine + 1, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The line is passed as a std::string_view of its full length, so bytes after a NUL are
        // part of it. The boundary is at kLongestManifestLine: equal is fine, one more is damaged.
        EXPECT_EQ(IsDamagedLine(CString(std::string_view(c.line))), c.damaged);
    }
}

TEST_F(ManifestRulesTest, CrLfAndLfManifestsReadAlike)
{
    const Reading expected{{"Tidemark Notes", "C:\\Program Files\\Harbor Works\\Tidemark Notes", "2.1",
                            "Harbor Works", "%ProductName% %ProductVersion% - Uninstall",
                            "C:\\Users\\Public\\Documents\\Tidemark Notes feedback.html"},
                           kExampleFiles,
                           kExampleShortcuts,
                           kExampleRegistry,
                           "Harbor Works\\Tidemark Notes"};
    // kExample is LF-only, so WithCrLf yields a pure CR LF file; both must give the same Reading.
    for (const auto& bytes : {kExample, WithCrLf(kExample)}) {
        Write(bytes);
        EXPECT_EQ(ReadAll(), expected);
    }
}

TEST_F(ManifestRulesTest, SectionsBehindTheEndOfFileByteAreNotSeen)
{
    // The 0x1A byte follows the "[/files]" line, so the file scan ends before reaching it. The
    // later readers never find their sections, yet they still return true, as ReadAll demands.
    Write(Replace(kExample, "[/files]\n", std::string("[/files]\n\x1A")));
    const Reading r = ReadAll();
    EXPECT_EQ(r.files, kExampleFiles);
    EXPECT_EQ(r.shortcuts, Lines{});
    EXPECT_EQ(r.registry, Lines{});
    EXPECT_EQ(r.programGroup, "");
}

TEST_F(ManifestRulesTest, ThreeLineManifestHasEmptyFieldsAndNoSections)
{
    Write("Tidemark Notes\nC:\\Program Files\\Tidemark Notes\n2.1\n");
    const Reading r = ReadAll();
    // A manifest with only a header reads as a padded header and empty sections; every reader
    // still succeeds.
    EXPECT_EQ(r, (Reading{{"Tidemark Notes", "C:\\Program Files\\Tidemark Notes", "2.1", "", "", ""}, {}, {}, {}, ""}));
}

TEST_F(ManifestRulesTest, MarkersAreComparedExactly)
{
    // Each near-marker replaces one real marker; the section it opened or closed changes.
    const struct {
        const char* marker;
        const char* lookalike;
    } cases[] = {
        {"[files]", "[Files]"}, {"[files]", "[files] "}, {"[files]", " [files]"}, {"[files]", "[FILES]"},
        {"[shrt]", "[Shrt]"},   {"[shrt]", "[shrt]\t"},  {"[regst]", "[REGST]"},  {"[regst]", "[regst] "},
    };
    // Each case replaces only one marker. Only the section that marker opened comes back empty,
    // and the others stay whole. The trailing blank and tab variants show that markers are neither
    // trimmed nor case-folded before comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " -> '" + c.lookalike + "'");
        Write(Replace(kExample, std::string(c.marker) + "\n", std::string(c.lookalike) + "\n"));
        const Reading r = ReadAll();
        const std::string marker = c.marker;
        EXPECT_EQ(r.files, marker == "[files]" ? Lines{} : kExampleFiles);
        EXPECT_EQ(r.shortcuts, marker == "[shrt]" ? Lines{} : kExampleShortcuts);
        EXPECT_EQ(r.registry, marker == "[regst]" ? Lines{} : kExampleRegistry);
    }

    // A closing look-alike does not close: it is an entry and the scan runs on.
    Write("[files]\nA\n[/Files]\nB\n[/files]\nC\n");
    // The look-alike "[/Files]" is taken as an entry, while "C" after the real "[/files]" is not.
    EXPECT_EQ(ReadAll().files, (Lines{"A", "[/Files]", "B"}));
    Write("[/regst] \nG\n[/regst]\nH\n");
    // "[/regst] " with its trailing blank is no closing marker, so "G" is not the group. The real
    // "[/regst]" follows, and "H" behind it is the group line.
    EXPECT_EQ(ReadAll().programGroup, "H");
}

TEST_F(ManifestRulesTest, EmptyLineAboveASectionNoLongerHidesIt)
{
    // Each of these once stopped the shortcut and registry scans and the program-group
    // lookup before they reached their sections; the file scan never minded.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty product version", Replace(kExample, "2.1\n", "\n")},
        {"empty company name", Replace(kExample, "Harbor Works\n%", "\n%")},
        {"empty follow-up target", Replace(kExample, "C:\\Users\\Public\\Documents\\Tidemark Notes feedback.html\n", "\n")},
        {"empty line in the file section", Replace(kExample, "notes.exe\n", "notes.exe\n\n")},
        {"empty lines between sections", Replace(Replace(kExample, "[/files]\n", "[/files]\n\n\n"), "[/shrt]\n", "[/shrt]\n\n")},
        {"CR LF manifest with an empty company name", WithCrLf(Replace(kExample, "Harbor Works\n%", "\n%"))},
    };
    // Only the shortcut and registry sections and the group line are checked. In the "empty line
    // in the file section" case the file scan would also return an extra "" entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write(c.bytes);
        const Reading r = ReadAll();
        EXPECT_EQ(r.shortcuts, kExampleShortcuts);
        EXPECT_EQ(r.registry, kExampleRegistry);
        EXPECT_EQ(r.programGroup, "Harbor Works\\Tidemark Notes");
    }
}

TEST_F(ManifestRulesTest, EmptyLineInsideASectionStillEndsTheShortcutAndRegistryScans)
{
    // The empty lines go right after the first shortcut and the first registry entry, so each scan
    // keeps just that one entry.
    Write(Replace(Replace(kExample, "Desktop|Tidemark Notes\n", "Desktop|Tidemark Notes\n\n"),
                  "LastFile|\n", "LastFile|\n\n"));
    const Reading r = ReadAll();
    EXPECT_EQ(r.shortcuts, Lines{"Desktop|Tidemark Notes"});
    EXPECT_EQ(r.registry, Lines{kExampleRegistry[0]});
    // The program-group line is found behind the "[/regst]" all the same.
    EXPECT_EQ(r.programGroup, "Harbor Works\\Tidemark Notes");

    // The file scan reads on; the empty line is an entry that names nothing.
    Write("[files]\nA\n\nB\n[/files]\n");
    // In the file section the empty line is delivered as an entry, and the scan goes on to "B".
    EXPECT_EQ(ReadAll().files, (Lines{"A", "", "B"}));
}

TEST_F(ManifestRulesTest, LinesAfterAnEmptyLineThatEndsASectionArePassedOverToItsClosingMarker)
{
    // The optional second callback receives the non-empty lines that follow the empty line which
    // ended the entries, up to the closing marker or the file's end. In the shortcut case with a
    // repeated "[shrt]", the marker is the last entry taken and nothing is passed over. The
    // registry scan takes its repeated marker as an entry and keeps going.
    const struct {
        const char* label;
        std::string bytes;
        Lines shortcuts;
        Lines shortcutsPassedOver;
        Lines registry;
        Lines registryPassedOver;
    } cases[] = {
        {"up to the closing marker, empty lines left out",
         "[shrt]\nDesktop|A\n\nDesktop|B\n\nStart Menu|C\n[/shrt]\nDesktop|D\n"
         "[regst]\nR1\n\nR2\n[/regst]\nGroup\n",
         {"Desktop|A"}, {"Desktop|B", "Start Menu|C"}, {"R1"}, {"R2"}},
        {"to the end of the file without a closing marker", "[shrt]\nDesktop|A\n\nDesktop|B\n",
         {"Desktop|A"}, {"Desktop|B"}, {}, {}},
        {"nothing after the empty line", "[shrt]\nDesktop|A\n\n[/shrt]\n[regst]\nR1\n\n", {"Desktop|A"}, {},
         {"R1"}, {}},
        {"an empty line above a section passes nothing over", "\n[shrt]\nDesktop|A\n[/shrt]\n\n[regst]\nR1\n[/regst]\n",
         {"Desktop|A"}, {}, {"R1"}, {}},
        {"after a second opening marker no entries are taken, so none are passed over",
         "[shrt]\nDesktop|A\n[shrt]\nDesktop|B\n\nDesktop|C\n[/shrt]\n", {"Desktop|A", "[shrt]"}, {}, {}, {}},
        {"a second registry marker keeps the section open",
         "[regst]\nR1\n[regst]\n\nR2\n[/regst]\n", {}, {}, {"R1", "[regst]"}, {"R2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write(c.bytes);
        Lines shortcuts, shortcutsPassedOver, registry, registryPassedOver;
        // Returns a callback that appends to the vector it was given. The inner lambda captures
        // that vector by reference, so each list fills only through its own callback.
        const auto into = [](Lines& lines) { return [&lines](const CString& line) { lines.push_back(line.str()); }; };
        EXPECT_TRUE(ScanShortcutSection(kManifest, into(shortcuts), into(shortcutsPassedOver)));
        EXPECT_TRUE(ScanRegistrySection(kManifest, into(registry), into(registryPassedOver)));
        EXPECT_EQ(shortcuts, c.shortcuts);
        EXPECT_EQ(shortcutsPassedOver, c.shortcutsPassedOver);
        EXPECT_EQ(registry, c.registry);
        EXPECT_EQ(registryPassedOver, c.registryPassedOver);
    }
}

TEST_F(ManifestRulesTest, RepeatedOpeningMarkers)
{
    Write("[files]\nA\n[files]\nB\n[/files]\n"
          "[shrt]\nDesktop|A\n[shrt]\nDesktop|B\n[/shrt]\n"
          "[regst]\nR1\n[regst]\nR2\n[/regst]\n");
    const Reading r = ReadAll();
    // The repeated "[files]" arrives first as an entry, then the restart callback fires, then the
    // scan continues. The shortcut scan stops taking entries after its repeated marker, while the
    // registry scan runs on.
    EXPECT_EQ(r.files, (Lines{"A", "[files]", kRestart, "B"}));
    EXPECT_EQ(r.shortcuts, (Lines{"Desktop|A", "[shrt]"}));
    EXPECT_EQ(r.registry, (Lines{"R1", "[regst]", "R2"}));
}

TEST_F(ManifestRulesTest, MissingClosingMarkersLetTheScansRunOn)
{
    Write("[files]\nF\n[shrt]\nDesktop|S\n[regst]\nR\n[/regst]\nGroup\n");
    const Reading r = ReadAll();
    // With no "[/files]" and no "[/shrt]", both scans run to the end of the file and take later
    // markers and the group line as entries. The shortcut scan does not stop at "[/regst]".
    EXPECT_EQ(r.files, (Lines{"F", "[shrt]", "Desktop|S", "[regst]", "R", "[/regst]", "Group"}));
    EXPECT_EQ(r.shortcuts, (Lines{"Desktop|S", "[regst]", "R", "[/regst]", "Group"}));
    EXPECT_EQ(r.registry, Lines{"R"});
    EXPECT_EQ(r.programGroup, "Group");

    // Without "[/regst]" the program-group line is a registry entry and the name is empty.
    Write("[regst]\nR\nGroup\n");
    // Each ReadAll reopens and rereads the whole file, so calling it twice is harmless.
    EXPECT_EQ(ReadAll().registry, (Lines{"R", "Group"}));
    EXPECT_EQ(ReadAll().programGroup, "");
}

TEST_F(ManifestRulesTest, ClosingMarkerAboveTheOpeningOneEndsTheScan)
{
    // Each scan ends at its own closing marker before it has seen its opening marker, so every
    // section is empty. The group line is still the line after the first "[/regst]".
    Write("[/files]\n[/shrt]\n[/regst]\nG\n[files]\nF\n[shrt]\nDesktop|S\n[regst]\nR\n");
    const Reading r = ReadAll();
    EXPECT_EQ(r.files, Lines{});
    EXPECT_EQ(r.shortcuts, Lines{});
    EXPECT_EQ(r.registry, Lines{});
    EXPECT_EQ(r.programGroup, "G");
}

TEST_F(ManifestRulesTest, ProgramGroupLine)
{
    // The group line is the very next line after the first "[/regst]", even when that line is
    // empty or is itself a marker. Trailing blanks are kept, and only the CR LF line end is
    // removed.
    const struct {
        const char* label;
        std::string bytes;
        std::string group;
    } cases[] = {
        {"untrimmed", "[/regst]\n Tidemark  \n", " Tidemark  "},
        {"empty lines above", "\n\nA\n\n[/regst]\nG\n", "G"},
        {"empty line right after", "[/regst]\n\nG\n", ""},
        {"nothing after", "[/regst]", ""},
        {"nothing after but a line end", "[/regst]\r\n", ""},
        {"no closing marker", "[regst]\nR\nG\n", ""},
        {"the first of two", "[/regst]\nG1\n[/regst]\nG2\n", "G1"},
        {"a marker line after it is the name", "[/regst]\n[/regst]\nG\n", "[/regst]"},
        {"may hold backslashes", "[/regst]\nHarbor Works\\Tidemark Notes\r\n", "Harbor Works\\Tidemark Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write(c.bytes);
        EXPECT_EQ(ReadAll().programGroup, c.group);
    }
}

TEST_F(ManifestRulesTest, MissingManifestReadsNothing)
{
    const char* missing = "C:\\Kit\\Nowhere\\Uninstallerpathtn.ini";
    // The "stale" values show that a failed read clears its outputs instead of leaving earlier
    // contents.
    CString header[6] = {"stale", "stale", "stale", "stale", "stale", "stale"};
    EXPECT_FALSE(ReadManifestHeader(missing, 6, header));
    for (const CString& line : header) {
        EXPECT_EQ(line.str(), "");
    }
    // Counts the calls to both the entry callback and the restart callback; a missing file must
    // fire neither.
    int calls = 0;
    const auto count = [&](const CString&) { ++calls; };
    EXPECT_FALSE(ScanFileSection(missing, count, [&] { ++calls; }));
    EXPECT_FALSE(ScanShortcutSection(missing, count));
    EXPECT_FALSE(ScanRegistrySection(missing, count));
    CString group = "stale";
    EXPECT_FALSE(ReadProgramGroupLine(missing, group));
    EXPECT_EQ(group.str(), "");
    EXPECT_EQ(calls, 0);
}

TEST_F(ManifestRulesTest, EachReaderHoldsTheFileWithoutSharingAndClosesIt)
{
    Write(kExample);
    // Asks for every share mode, so this open fails only while another open handle refuses to
    // share the file.
    const auto openShared = [] {
        return CreateFileA(kManifest, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    };
    const auto expectLocked = [&] {
        const HANDLE h = openShared();
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        // GetLastError is read straight after CreateFileA, before any other call can overwrite it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    };
    int entries = 0;
    // The check runs inside each entry callback, so it proves the reader holds its unshared handle
    // for as long as it is delivering entries.
    const auto onEntry = [&](const CString&) {
        ++entries;
        expectLocked();
    };
    EXPECT_TRUE(ScanFileSection(kManifest, onEntry, [] {}));
    EXPECT_TRUE(ScanShortcutSection(kManifest, onEntry));
    EXPECT_TRUE(ScanRegistrySection(kManifest, onEntry));
    // 12 files + 5 shortcuts + 5 registry lines = 22 callbacks, each of which saw the file locked.
    EXPECT_EQ(entries, static_cast<int>(kExampleFiles.size() + kExampleShortcuts.size() + kExampleRegistry.size()));

    // After the last reader the file is free again.
    const HANDLE h = openShared();
    // An assertion rather than an expectation, because closing h is only valid when the open
    // succeeded.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(ManifestRulesTest, ShortcutEntrySplitsAtTheFirstBar)
{
    // The entry splits at the first bar only; later bars stay in the name. Without a bar the
    // location is empty and the whole line is the name. No field is trimmed.
    const struct {
        const char* line;
        const char* location;
        const char* name;
    } cases[] = {
        {"Desktop|Tidemark Notes", "Desktop", "Tidemark Notes"},
        {"Program Group|a|b", "Program Group", "a|b"},
        {"Tidemark Notes", "", "Tidemark Notes"},
        {"|Notes", "", "Notes"},
        {"desktop |Notes ", "desktop ", "Notes "},
        {"Quick Launch|", "Quick Launch", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The "stale" starting values show that both outputs are overwritten in every case.
        CString location = "stale";
        CString name = "stale";
        SplitShortcutEntry(c.line, location, name);
        EXPECT_EQ(location.str(), c.location);
        EXPECT_EQ(name.str(), c.name);
    }
}

TEST_F(ManifestRulesTest, RegistryEntryFields)
{
    const struct {
        const char* line;
        // root is the text before the first bar, untrimmed. subkey lies between the first and
        // second bar, trimmed on both sides of space, \t, \r, \n, \v and \f. rowText is everything
        // after the second bar, untrimmed. valueName is rowText up to its next bar, trimmed, or ""
        // without that bar. For example, " HKEY_CURRENT_USER|Key|Val|" gives " HKEY_CURRENT_USER",
        // "Key", "Val|" and "Val". With a single bar, the text after it goes to rowText, not to
        // subkey.
        RegistryEntryFields fields;  // root, subkey, row text, value name
    } cases[] = {
        {"HKEY_CURRENT_USER|Software\\Harbor Works\\Tidemark Notes|LastFile|",
         {"HKEY_CURRENT_USER", "Software\\Harbor Works\\Tidemark Notes", "LastFile|", "LastFile"}},
        {"HKEY_CURRENT_USER|Software\\Harbor Works\\Tidemark Notes||",
         {"HKEY_CURRENT_USER", "Software\\Harbor Works\\Tidemark Notes", "|", ""}},
        {"HKEY_CURRENT_USER|Software\\Harbor Works\\Tidemark Notes|LastFile",
         {"HKEY_CURRENT_USER", "Software\\Harbor Works\\Tidemark Notes", "LastFile", ""}},
        {"HKEY_CURRENT_USER| Software\\Harbor Works | LastFile |",
         {"HKEY_CURRENT_USER", "Software\\Harbor Works", " LastFile |", "LastFile"}},
        {"HKEY_LOCAL_MACHINE|Software\\Tool|Path|C:\\Tool", {"HKEY_LOCAL_MACHINE", "Software\\Tool", "Path|C:\\Tool", "Path"}},
        {"HKEY_CURRENT_USER|\t\r\v\fKey \n|\n Val\t|x", {"HKEY_CURRENT_USER", "Key", "\n Val\t|x", "Val"}},
        {" HKEY_CURRENT_USER|Key|Val|", {" HKEY_CURRENT_USER", "Key", "Val|", "Val"}},
        // Fewer separators: a field without a bar is empty and the rest stays whole.
        {"HKEY_CURRENT_USER|Software", {"HKEY_CURRENT_USER", "", "Software", ""}},
        {"HKEY_CURRENT_USER", {"", "", "HKEY_CURRENT_USER", ""}},
        {"HKEY_CURRENT_USER|", {"HKEY_CURRENT_USER", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const RegistryEntryFields f = SplitRegistryEntry(c.line);
        EXPECT_EQ(f.root.str(), c.fields.root.str());
        EXPECT_EQ(f.subkey.str(), c.fields.subkey.str());
        EXPECT_EQ(f.rowText.str(), c.fields.rowText.str());
        EXPECT_EQ(f.valueName.str(), c.fields.valueName.str());
    }
}

TEST_F(ManifestRulesTest, TrailingWhiteSpaceIsTrimmedAndLeadingKept)
{
    // Only the end is trimmed, over the same white-space set the registry split uses; an all-blank
    // text becomes empty.
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {" Tidemark  ", " Tidemark"}, {"G\t\r\n\v\f ", "G"}, {"   ", ""}, {"", ""}, {"a b", "a b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimTrailingWhiteSpace(c.text).str(), c.trimmed) << '"' << c.text << '"';
    }
}

// In code page 932 the bytes 0x5C and 0x7C are also trail bytes of double-byte characters:
// 0x83 0x7C and 0x95 0x5C are one character each. In code page 1252 they are two.
TEST(ManifestCharacterSearch, TrailBytesAreNeverTakenForSeparators)
{
    // -1 means not found. In 932 the pair 0x83 0x7C at offsets 0 and 1 is one character, so the
    // only bar is at 2. In 1252 byte 1 is itself a bar, giving first 1 and last 2. A search
    // started on a lead byte, as at offset 1 or 2, still skips the pair it begins.
    const struct {
        unsigned codePage;
        std::string text;
        char ch;
        int start;
        int first;  // FindManifestChar
        int last;   // ReverseFindManifestChar
    } cases[] = {
        {932, "\x83\x7C|x", '|', 0, 2, 2},
        {1252, "\x83\x7C|x", '|', 0, 1, 2},
        {932, "C:\\\x95\x5C", '\\', 0, 2, 2},
        {1252, "C:\\\x95\x5C", '\\', 0, 2, 4},
        {932, "a|\x83\x7C|b", '|', 2, 4, 4},
        {932, "\x83\x7C", '|', 0, -1, -1},
        {932, "ab\x83", '|', 0, -1, -1},  // a lone lead byte at the end
        {932, "%\x83\x7C%", '%', 1, 3, 3},
        {1252, "", '|', 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + ": " + c.text);
        TestMachine::Options options;
        options.config.codePage = c.codePage;
        // Each case builds its own TestMachine with the code page to test, and the machine lives
        // through both searches.
        TestMachine machine(options);
        const CString text(c.text);
        EXPECT_EQ(FindManifestChar(text, c.ch, c.start), c.first);
        EXPECT_EQ(ReverseFindManifestChar(text, c.ch), c.last);
    }
}

TEST(ManifestCharacterSearch, CutsNeverSplitADoubleByteCharacter)
{
    const std::string a258(258, 'a');
    // Each case keeps at most 259 bytes. In 932 the pair begins at byte 258 and would end at 260,
    // so the cut falls at 258. With the extra "b", the 259 bytes end on that "b" and the pair is
    // dropped whole. In 1252 byte 258 is a character of its own and is kept.
    const struct {
        unsigned codePage;
        std::string text;
        int cutAt;
    } cases[] = {
        {932, a258 + "\x83\x7C", 258},        // the character would end at byte 260
        {932, a258 + "b\x83\x7C", 259},       // ends at 259 exactly
        {1252, a258 + "\x83\x7C", 259},       // single bytes: cut at 259
        {932, "short\x83\x7C", 7},            // fits whole
    };
    for (const auto& c : cases) {
        TestMachine::Options options;
        options.config.codePage = c.codePage;
        TestMachine machine(options);
        EXPECT_EQ(LeftWholeCharacters(CString(c.text), 259).str(), c.text.substr(0, c.cutAt))
            << c.codePage << " " << c.text.size();
    }
}

TEST(ManifestCodePage932, RegistryAndShortcutLinesWithTrailBytesSplitAtRealBars)
{
    TestMachine::Options options;
    options.config.codePage = 932;
    TestMachine machine(options);
    // Key path "Software\<0x83 0x7C><0x95 0x5C>", value name "<0x83 0x7C>".
    const std::string key = "Software\\\x83\x7C\x95\x5C";
    const std::string value = "\x83\x7C";
    // Trail bytes 0x7C and 0x5C occur in the shortcut name, the key, the value name and the group
    // line. Only the real bars may split, and the backslash-valued trail byte must not disturb any
    // field.
    machine.writeFile(kManifest, "[shrt]\r\nDesktop|\x83\x7C\x95\x5C\r\n[/shrt]\r\n[regst]\r\nHKEY_CURRENT_USER|" + key +
                                     "|" + value + "|\r\n[/regst]\r\n\x95\x5C\r\n");
    const Reading r = ReadAll();
    ASSERT_EQ(r.shortcuts.size(), 1u);
    CString location;
    CString name;
    SplitShortcutEntry(r.shortcuts[0].c_str(), location, name);
    EXPECT_EQ(location.str(), "Desktop");
    EXPECT_EQ(name.str(), "\x83\x7C\x95\x5C");

    ASSERT_EQ(r.registry.size(), 1u);
    const RegistryEntryFields f = SplitRegistryEntry(r.registry[0].c_str());
    EXPECT_EQ(f.root.str(), "HKEY_CURRENT_USER");
    EXPECT_EQ(f.subkey.str(), key);
    EXPECT_EQ(f.valueName.str(), value);
    // rowText is everything after the second real bar: the value-name pair followed by its closing
    // bar.
    EXPECT_EQ(f.rowText.str(), value + "|");
    // The group line passes through byte for byte once the CR LF is removed.
    EXPECT_EQ(r.programGroup, "\x95\x5C");
}

}  // namespace
