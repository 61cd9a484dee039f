// The registry phase: how an entry's fields are split, what is deleted under which root, the
// row each entry shows, and the entries that delete nothing at all.
#include "RemovalRunFixture.h"
#include "RemovalWorker.h"

#include "win32/Windows.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using Rows = std::vector<std::string>;

// The rows the page shows before the registry entries' rows in every case here, since these
// manifests hold only a registry section.
const Rows kBeforeRegistry = {"Deleting Files:", "Removing Directory", "Deleting shortcuts...",
                              "Deleting Registry Enteries"};

std::string Manifest(const Rows& registry)
{
    // The header lines come first, then the [regst] section with each entry on its own CRLF line,
    // then one line after [/regst].
    std::string text = "Tidemark Notes\r\nProduct\r\n2.1\r\nHarbor Works\r\nTitle\r\nhttp://example.com/a.html\r\n[regst]\r\n";
    for (const std::string& line : registry) {
        text += line + "\r\n";
    }
    return text + "[/regst]\r\nGroup\r\n";
}

// The registry a case starts from, one name per key or value.
struct Fact {
    // The name used in the gone sets and in failure output.
    const char* name;
    HKEY hRoot;
    const char* subkey;
    const char* value;  // null for the key itself
};

// Seeds a key named Tool under both HKCU and HKLM and a subkey below HKCU's. It also seeds class
// entries: .tdm directly under the classes root, and .usr under Software\\Classes of both HKCU and
// HKLM.
const Fact kFacts[] = {
    {"HKCU\\Software\\Tool", HKEY_CURRENT_USER, "Software\\Tool", nullptr},
    {"HKCU\\Software\\Tool:Path", HKEY_CURRENT_USER, "Software\\Tool", "Path"},
    {"HKCU\\Software\\Tool:Other", HKEY_CURRENT_USER, "Software\\Tool", "Other"},
    {"HKCU\\Software\\Tool\\Sub:Value", HKEY_CURRENT_USER, "Software\\Tool\\Sub", "Value"},
    {"HKLM\\Software\\Tool", HKEY_LOCAL_MACHINE, "Software\\Tool", nullptr},
    {"HKLM\\Software\\Tool:Path", HKEY_LOCAL_MACHINE, "Software\\Tool", "Path"},
    {"HKLM\\Software\\Tool:Other", HKEY_LOCAL_MACHINE, "Software\\Tool", "Other"},
    {"HKCR\\.tdm\\Shell:Open", HKEY_CLASSES_ROOT, ".tdm\\Shell", "Open"},
    {"HKCU classes .usr\\Shell:Open", HKEY_CURRENT_USER, "Software\\Classes\\.usr\\Shell", "Open"},
    {"HKLM classes .usr\\Shell:Open", HKEY_LOCAL_MACHINE, "Software\\Classes\\.usr\\Shell", "Open"},
};

// Everything at or under HKCU\\Software\\Tool, the subkey's value included: what a whole-key
// deletion of it removes.
const std::set<std::string> kHkcuTool = {"HKCU\\Software\\Tool", "HKCU\\Software\\Tool:Path",
                                         "HKCU\\Software\\Tool:Other", "HKCU\\Software\\Tool\\Sub:Value"};
const std::set<std::string> kHklmTool = {"HKLM\\Software\\Tool", "HKLM\\Software\\Tool:Path",
                                         "HKLM\\Software\\Tool:Other"};

struct EntryCase {
    const char* name;
    std::string line;
    // The row the page shows for the line, e.g. "Path|C:\\Tool" for
    // "HKEY_CURRENT_USER|Software\\Tool|Path|C:\\Tool".
    const char* row;
    std::set<std::string> gone;  // facts deleted; every other fact stays
    Rows deletions;              // the deletion calls as "call root|subkey[|value]"
    bool counted;                // reported as not removed
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

// With a third bar, the field before it names a value, and RegDeleteValueA removes just that
// value. Without one, SHDeleteKeyA takes the whole key: "HKEY_CURRENT_USER|Software\\Tool|Path"
// removes all four kHkcuTool facts. A root not spelled exactly, or with a blank before it, deletes
// nothing and is counted as not removed. The subkey and value are trimmed for the call, while the
// row keeps the blanks.
const EntryCase kEntryCases[] = {
    {"ValueNamedBeforeThirdBar", "HKEY_CURRENT_USER|Software\\Tool|Path|", "Path|", {"HKCU\\Software\\Tool:Path"},
     {"RegDeleteValueA HKEY_CURRENT_USER|Software\\Tool|Path"}, false},
    {"TextAfterThirdBarIsShownNotUsed", "HKEY_CURRENT_USER|Software\\Tool|Path|C:\\Tool", "Path|C:\\Tool",
     {"HKCU\\Software\\Tool:Path"}, {"RegDeleteValueA HKEY_CURRENT_USER|Software\\Tool|Path"}, false},
    {"WithoutThirdBarTheWholeKeyGoes", "HKEY_CURRENT_USER|Software\\Tool|Path", "Path", kHkcuTool,
     {"SHDeleteKeyA HKEY_CURRENT_USER|Software\\Tool"}, false},
    {"EmptyValueNameDeletesTheKey", "HKEY_LOCAL_MACHINE|Software\\Tool||", "|", kHklmTool,
     {"SHDeleteKeyA HKEY_LOCAL_MACHINE|Software\\Tool"}, false},
    {"BlanksAroundSubkeyAndValueAreTrimmedButShown", "HKEY_LOCAL_MACHINE| Software\\Tool | Path |x", " Path |x",
     {"HKLM\\Software\\Tool:Path"}, {"RegDeleteValueA HKEY_LOCAL_MACHINE|Software\\Tool|Path"}, false},
    {"KeyTwoLevelsDownGoesAloneWithItsValues", "HKEY_CURRENT_USER|Software\\Tool\\Sub||", "|",
     {"HKCU\\Software\\Tool\\Sub:Value"}, {"SHDeleteKeyA HKEY_CURRENT_USER|Software\\Tool\\Sub"}, false},
    {"TrailingSeparatorStaysWithTheKeyName", "HKEY_CURRENT_USER|Software\\Tool\\||", "|", kHkcuTool,
     {"SHDeleteKeyA HKEY_CURRENT_USER|Software\\Tool\\"}, false},
    // The classes root is a view over two keys: the deletion reaches the one holding the entry.
    {"ClassesKeyGoesThroughTheView", "HKEY_CLASSES_ROOT|.tdm\\Shell||", "|", {"HKCR\\.tdm\\Shell:Open"},
     {"SHDeleteKeyA HKEY_CLASSES_ROOT|.tdm\\Shell"}, false},
    {"ClassesValueGoesThroughTheView", "HKEY_CLASSES_ROOT|.tdm\\Shell|Open|", "Open|", {"HKCR\\.tdm\\Shell:Open"},
     {"RegDeleteValueA HKEY_CLASSES_ROOT|.tdm\\Shell|Open"}, false},
    {"ClassesKeyGoesFromTheUsersSideWhenItHasIt", "HKEY_CLASSES_ROOT|.usr\\Shell||", "|",
     {"HKCU classes .usr\\Shell:Open"}, {"SHDeleteKeyA HKEY_CLASSES_ROOT|.usr\\Shell"}, false},
    {"KeyThatDoesNotExist", "HKEY_CURRENT_USER|Software\\Absent||", "|", {},
     {"SHDeleteKeyA HKEY_CURRENT_USER|Software\\Absent"}, false},
    {"EmptySubkeyMeansTheRootKeyItself", "HKEY_CURRENT_USER||Path|", "Path|", {},
     {"RegDeleteValueA HKEY_CURRENT_USER||Path"}, false},
    {"RootInAnotherCase", "hkey_current_user|Software\\Tool||", "|", {}, {}, true},
    {"RootMisspeltInMixedCase", "HKEY_Current_User|Software\\Tool||", "|", {}, {}, true},
    {"BlankBeforeTheRoot", " HKEY_CURRENT_USER|Software\\Tool||", "|", {}, {}, true},
    {"EmptyRootBeforeABar", "|Software\\Tool||", "|", {}, {}, true},
    {"NoBarAtAllNamesNothing", "Software\\Tool", "Software\\Tool", {}, {}, false},
    {"RootKeyAloneIsNeverDeletedAndNamesNothing", "HKEY_CURRENT_USER|", "", {}, {}, false},
    {"RootWithEmptyFieldsNamesNothing", "HKEY_LOCAL_MACHINE|||", "|", {}, {}, false},
    {"RootThatRefusesChanges", "HKEY_PERFORMANCE_DATA|Tool||", "|", {}, {"SHDeleteKeyA HKEY_PERFORMANCE_DATA|Tool"}, true},
    // The key the deletion works under is opened first; this root holds none.
    {"PathUnderARootWithoutKeysIsNotThere", "HKEY_PERFORMANCE_DATA|Software\\Tool||", "|", {}, {}, false},
    // Read as a C string the key would end at the NUL byte, at an ancestor of what is named.
    {"NulByteInTheKeyNamesNothing", std::string("HKEY_CURRENT_USER|Software\\Tool") + '\0' + "\\Sub||", "|", {}, {},
     true},
    {"NulByteInTheValueNamesNothing", std::string("HKEY_CURRENT_USER|Software\\Tool|Path") + '\0' + "x|", "Path", {},
     {}, true},
};

// Each instance seeds every fact, runs a removal with a one-entry manifest, and checks the calls,
// rows and surviving facts.
class RegistryEntry : public RemovalRunFixture, public ::testing::WithParamInterface<EntryCase> {
protected:
    // The deletion calls as "call root|subkey[|value]": a key a deletion was made under is
    // written as the root and path it was opened by. Deletions under a key opened without the
    // 32-bit view go to `outsideView` as well.
    Rows Deletions(Rows* outsideView = nullptr) const
    {
        struct Opened {
            // The root and subkey the handle was opened as, joined by a bar.
            std::string path;
            // Whether the open asked for KEY_WOW64_32KEY.
            bool bInstallerView;
        };
        // Keyed by the handle as the trace prints it. A later open that returns the same handle
        // text replaces the earlier entry, so each deletion maps to the latest open of its handle.
        std::map<std::string, Opened> opened;
        Rows deletions;
        for (const machine::TraceEvent& event : m_machine.trace()) {
            const nlohmann::json& args = event.value.at("args");
            // Only opens that returned a handle are recorded.
            if (event.call() == "RegOpenKeyExA" && args.contains("hkResult")) {
                const bool bView = (args.at("samDesired").get<std::int64_t>() & KEY_WOW64_32KEY) != 0;
                opened[args.at("hkResult").get<std::string>()] = {args.at("hKey").get<std::string>() + "|" + args.at("lpSubKey").get<std::string>(), bView};
                continue;
            }
            const bool bKey = event.call() == "SHDeleteKeyA";
            if (!bKey && event.call() != "RegDeleteValueA") {
                continue;
            }
            // The trace names the handle argument "hkey" for SHDeleteKeyA and "hKey" for
            // RegDeleteValueA.
            const std::string hKey = args.at(bKey ? "hkey" : "hKey").get<std::string>();
            const auto found = opened.find(hKey);
            // A handle never seen opened is written as a root followed by a bar. For example, an
            // open of HKEY_CURRENT_USER|Software returning handle h, then SHDeleteKeyA(h, "Tool"),
            // gives "SHDeleteKeyA HKEY_CURRENT_USER|Software\\Tool". RegDeleteValueA straight on
            // HKEY_CURRENT_USER for Path gives "RegDeleteValueA HKEY_CURRENT_USER||Path".
            std::string text = event.call() + " " + (found == opened.end() ? hKey + "|" : found->second.path);
            if (bKey) {
                text += (found == opened.end() ? "" : "\\") + args.at("pszSubKey").get<std::string>();
            } else {
                text += "|" + args.at("lpValueName").get<std::string>();
            }
            deletions.push_back(text);
            // Deletions made straight on a root have no open behind them, so they never land in
            // outsideView.
            if (outsideView && found != opened.end() && !found->second.bInstallerView) {
                outsideView->push_back(text);
            }
        }
        return deletions;
    }
};

TEST_P(RegistryEntry, DeletesWhatItNamesAndShowsItsRow)
{
    const EntryCase& c = GetParam();
    // Every fact is seeded before each case, so gone is checked against the full set.
    for (const Fact& fact : kFacts) {
        SetValue(fact.hRoot, fact.subkey, fact.value);
    }
    WriteManifest(Manifest({c.line}));

    const Outcome outcome = RunRemoval();

    Rows expected = kBeforeRegistry;
    // Each case has exactly one registry row, followed by the closing row.
    expected.insert(expected.end(), {c.row, "Uninstallation Complete"});
    EXPECT_EQ(outcome.rows, expected);
    // One entry shown, one pause.
    EXPECT_EQ(PauseCount(), 1);
    Rows outsideView;
    EXPECT_EQ(Deletions(&outsideView), c.deletions);
    // Every deletion made under an opened key must have used the 32-bit view.
    EXPECT_EQ(outsideView, Rows{});
    for (const Fact& fact : kFacts) {
        // A fact with a null value stands for the existence of its key.
        const bool bThere = fact.value ? ValueExists(fact.hRoot, fact.subkey, fact.value) : KeyExists(fact.hRoot, fact.subkey);
        EXPECT_EQ(bThere, c.gone.count(fact.name) == 0) << fact.name;
    }
    // Both texts end with a blank, and the comparison is exact.
    EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING),
              c.counted ? "Some items could not be removed. " : "Uninstall was completed successfully. ");
}

INSTANTIATE_TEST_SUITE_P(FieldSplitting, RegistryEntry, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// Where the section ends: a second "[regst]" is an entry (naming nothing) and the entries go
// on after it; an empty line ends the section, and what it cuts off counts as left behind.
struct BoundsCase {
    const char* name;
    Rows lines;           // between the markers; each entry names the value Path of A or B
    Rows rows;            // after the heading, before the closing row
    // Whether B's Path is expected to be gone after the run.
    bool bValueOfBGoes;
    // The count the message reports as not removed.
    int leftBehind;
};

void PrintTo(const BoundsCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kValueOfA = "HKEY_CURRENT_USER|Software\\A|Path|";
const char* const kValueOfB = "HKEY_CURRENT_USER|Software\\B|Path|";

// In the first case, the inner "[regst]" shows its own row, deletes nothing, and B's line after it
// still runs. In the second, the empty line ends the section, so B's line is never acted on and
// the message reports 1 item not removed.
const BoundsCase kBoundsCases[] = {
    {"SecondRegistryMarkerIsAnEntryAndTheSectionGoesOn", {kValueOfA, "[regst]", kValueOfB}, {"Path|", "[regst]", "Path|"},
     true, 0},
    {"EmptyLineEndsTheSectionAndWhatItCutsOffIsLeftBehind", {kValueOfA, "", kValueOfB}, {"Path|"}, false, 1},
};

class RegistrySectionBounds : public RemovalRunFixture, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(RegistrySectionBounds, EntriesUpToTheEndGoAndTheTextsSayWhatWasLeft)
{
    const BoundsCase& c = GetParam();
    SetValue(HKEY_CURRENT_USER, "Software\\A", "Path");
    SetValue(HKEY_CURRENT_USER, "Software\\B", "Path");
    WriteManifest(Manifest(c.lines));

    const Outcome outcome = RunRemoval();

    Rows expected = kBeforeRegistry;
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    expected.push_back("Uninstallation Complete");
    EXPECT_EQ(outcome.rows, expected);
    // One pause for each registry row shown, the "[regst]" row included.
    EXPECT_EQ(PauseCount(), static_cast<int>(c.rows.size()));
    // A's entry comes before any cut in both cases, so its value always goes.
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, "Software\\A", "Path"));
    EXPECT_EQ(ValueExists(HKEY_CURRENT_USER, "Software\\B", "Path"), !c.bValueOfBGoes);
    // With leftBehind 1, the message reads "Tidemark Notes was not completely removed: 1 item(s)
    // could not be removed. Click Finish to close this wizard. ".
    EXPECT_EQ(outcome.Text(IDC_DONE_MESSAGE),
              c.leftBehind == 0 ? "Tidemark Notes was successfully removed. Click Finish to close this wizard. "
                                : "Tidemark Notes was not completely removed: " + std::to_string(c.leftBehind) +
                                      " item(s) could not be removed. Click Finish to close this wizard. ");
}

INSTANTIATE_TEST_SUITE_P(Sections, RegistrySectionBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(RootKeyFromName, KnowsTheSevenRootsExactlyAndNothingElse)
{
    // RootKeyFromName matches these seven names only when case, spacing and spelling all agree.
    const std::pair<const char*, HKEY> known[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},         {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},       {"HKEY_USERS", HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA}, {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_DYN_DATA", HKEY_DYN_DATA},
    };
    for (const auto& [pszName, hKey] : known) {
        EXPECT_EQ(RootKeyFromName(pszName), hKey) << pszName;
    }
    // Each near miss gives nullptr: empty, a short form, another case, a blank on either side, or
    // one letter short or extra.
    for (const char* pszName : {"", "HKCU", "hkey_users", "HKEY_USERS ", " HKEY_USERS", "HKEY_USER", "HKEY_USERSX"}) {
        EXPECT_EQ(RootKeyFromName(pszName), nullptr) << '"' << pszName << '"';
    }
}

}  // namespace
