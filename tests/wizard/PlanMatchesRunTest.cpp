// `vantrel-machine plan` against the real removal run: on the same machine, the preview first
// (which must leave the machine exactly as it was), then the page's run. The rows, the
// completion texts and every action's outcome must agree with what the run then did.
#include "RemovalRunFixture.h"

#include "Install.h"
#include "support/ChildProcess.h"
#include "machine/MachineSnapshot.h"
#include "win32/Windows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// One parsed `plan --json` run: the row texts in order, each action object whole, and the one
// object that is neither, which holds the completion texts.
struct Plan {
    std::vector<std::string> rows;
    std::vector<nlohmann::json> actions;
    nlohmann::json texts;
};

// Windows names compare without case, and a folder's trailing backslash names the folder.
std::string Key(std::string path)
{
    // Key("C:\\Awkward\\App\\") gives "c:\\awkward\\app", so a listed folder and the snapshot's
    // path for it land on the same set element.
    while (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return path;
}

// True for the key itself or any path below it. For key "hkcu\\software\\tool",
// "hkcu\\software\\tool\\sub" is within it but "hkcu\\software\\toolbox" is not, because the next
// character must be a backslash. Both arguments must already have been passed through Key.
bool IsWithinKey(const std::string& path, const std::string& key)
{
    return path == key || (path.size() > key.size() && path.compare(0, key.size(), key) == 0 && path[key.size()] == '\\');
}

class PlanMatchesRun : public RemovalRunFixture {
protected:
    Plan RunPlan()
    {
        // Runs the plan command as a child against the test machine's root with tracing switched
        // on, so its calls show in the trace that ExpectPlanMatchesRun inspects.
        ChildProcess child(fs::path(VANTREL_BIN_DIR) / "vantrel-machine",
                           {"--machine", m_machine.machine().root().string(), "plan", "--json", ManifestPath()},
                           {{"VANTREL_TRACE", "1"}});
        Plan plan;
        // Each line is one JSON object, and reading stops at the first empty line. A line holding
        // "row" adds a row and one holding "action" adds an action; any other line replaces texts,
        // so the last such line wins.
        for (std::string line = child.readLine(); !line.empty(); line = child.readLine()) {
            nlohmann::json json = nlohmann::json::parse(line);
            if (json.contains("row")) {
                plan.rows.push_back(json["row"]);
            } else if (json.contains("action")) {
                plan.actions.push_back(json);
            } else {
                plan.texts = json;
            }
        }
        // A nonzero exit fails the test, but the plan read so far is still returned and compared.
        EXPECT_EQ(child.wait(), 0);
        return plan;
    }

    // Plans, checks that planning changed nothing and called nothing that changes, runs the
    // page and compares.
    void ExpectPlanMatchesRun()
    {
        // The snapshot serves twice: to prove that planning changed nothing, and later as the
        // baseline that the run's removals are measured against.
        const machine::MachineSnapshot before = machine::MachineSnapshot::capture(m_machine.machine());
        // Clearing first leaves only the plan's calls in the trace for Calls to search.
        m_machine.clearTrace();
        const Plan plan = RunPlan();
        const std::vector<std::string> changing = Calls({"DeleteFileA", "RemoveDirectoryA", "_unlink",
                                                         "SetFileAttributesA", "RegDeleteValueA", "RegDeleteKeyA",
                                                         "SHDeleteKeyA", "RegSetValueExA", "RegCreateKeyExA",
                                                         "WriteFile", "MoveFileA", "CreateDirectoryA"});
        EXPECT_TRUE(changing.empty()) << "the plan called " << changing.front();
        // Without this check, the empty list above would also pass if tracing never reached the
        // child.
        EXPECT_FALSE(Calls({"GetFileAttributesA"}).empty()) << "the plan's calls were not traced";
        // ASSERT stops the test before the run, since a machine the plan had already altered would
        // make every later comparison meaningless.
        ASSERT_TRUE(machine::compare(before, machine::MachineSnapshot::capture(m_machine.machine())).empty());

        const Outcome outcome = RunRemoval();
        // Rows compare as whole ordered lists. A heading, subheading or message missing from the
        // plan reads as "".
        EXPECT_EQ(plan.rows, outcome.rows);
        EXPECT_EQ(plan.texts.value("heading", ""), outcome.Text(IDC_DONE_HEADING));
        EXPECT_EQ(plan.texts.value("subheading", ""), outcome.Text(IDC_DONE_SUBHEADING));
        EXPECT_EQ(plan.texts.value("message", ""), outcome.Text(IDC_DONE_MESSAGE));

        // What the run removed, against what the plan said it would remove.
        std::set<std::string> removedItems;
        std::vector<machine::MachineChange> removedEntries;
        for (const machine::MachineChange& change :
             machine::compare(before, machine::MachineSnapshot::capture(m_machine.machine()))) {
            // The run may only remove things; any changed or added item fails with its
            // description.
            EXPECT_EQ(change.kind, machine::MachineChange::Kind::Removed) << machine::describe(change);
            // Files and folders compare as one case-folded set. Registry changes are kept whole,
            // because their kind and value name are needed below for prefix and value matching.
            if (change.what == "file" || change.what == "folder") {
                removedItems.insert(Key(change.path));
            } else {
                removedEntries.push_back(change);
            }
        }
        std::set<std::string> plannedItems;
        std::vector<std::string> plannedKeys;
        std::set<std::string> plannedValues;
        // Only actions whose outcome is "deleted" are expected to vanish. Any action other than
        // the two registry kinds is treated as a file, folder or shortcut target.
        for (const nlohmann::json& action : plan.actions) {
            const std::string what = action["action"];
            const std::string target = action["target"];
            const bool removes = action["outcome"] == "deleted";
            SCOPED_TRACE(action.dump());
            if (what == "delete registry key") {
                if (removes) {
                    plannedKeys.push_back(Key(target));
                }
            } else if (what == "delete registry value") {
                if (removes) {
                    // The key and the value name, joined with a newline, form one lookup string;
                    // removed entries are joined the same way at 129.
                    plannedValues.insert(Key(target) + '\n' + Key(action["value"]));
                }
            } else if (removes) {
                plannedItems.insert(Key(target));
            } else {
                // Not found stays not found; kept and refused stay where they are.
                EXPECT_EQ(m_machine.exists(target), action["outcome"] != "not found");
            }
        }
        // Exact equality: every planned file or folder went, and nothing else did.
        EXPECT_EQ(plannedItems, removedItems);
        for (const machine::MachineChange& entry : removedEntries) {
            const std::string key = Key(entry.path);
            // A removed key or value is accounted for when it sits at or below a key the plan
            // deletes, since deleting a key takes everything under it along.
            const bool underPlannedKey = std::any_of(plannedKeys.begin(), plannedKeys.end(), [&](const std::string& k) {
                return IsWithinKey(key, k);
            });
            // Only a "value" change can match a planned value; a removed key has to fall under a
            // planned key.
            const bool plannedValue = entry.what == "value" && plannedValues.count(key + '\n' + Key(entry.name)) > 0;
            EXPECT_TRUE(underPlannedKey || plannedValue) << machine::describe(entry);
        }
        // The converse check: every key the plan deletes appears as a removed "key" change with
        // exactly that path.
        for (const std::string& key : plannedKeys) {
            EXPECT_TRUE(std::any_of(removedEntries.begin(), removedEntries.end(), [&](const machine::MachineChange& e) {
                return e.what == "key" && Key(e.path) == key;
            })) << key;
        }
        // A value the plan deletes is gone: removed itself, or with a key above it.
        for (const std::string& value : plannedValues) {
            // Splits the joined string back at the newline to get the value's key, which
            // IsWithinKey then tests against each removed key.
            const std::string key = value.substr(0, value.find('\n'));
            EXPECT_TRUE(std::any_of(removedEntries.begin(), removedEntries.end(), [&](const machine::MachineChange& e) {
                return e.what == "key" ? IsWithinKey(key, Key(e.path)) : Key(e.path) + '\n' + Key(e.name) == value;
            })) << value;
        }
    }

    void Install()
    {
        // Calls the install command in process as if from a command line: argv[0] is "install" and
        // argv[1] is the manifest's host path, not its machine path.
        std::string manifestHost = m_machine.hostPath(ManifestPath()).string();
        // Writable char arrays are used because argv holds char*, not const char*.
        char szInstall[] = "install";
        char* argv[] = {szInstall, manifestHost.data()};
        ASSERT_EQ(RunInstallCommand(2, argv), 0);
    }
};

TEST_F(PlanMatchesRun, ExampleProductWithThingsOfOthersBeside)
{
    // The other product's file, shortcut and registry values must survive. Any removal of them
    // would show among the run's changes and break the set comparisons.
    WriteManifest(ExampleManifest());
    Install();
    m_machine.writeFile("C:\\Program Files\\Other Product\\keep.txt", "keep");
    m_machine.writeFile(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Other.lnk");
    SetValue(HKEY_CURRENT_USER, "Software\\Other Works", "Keep");
    SetValue(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Other", "Keep");
    ExpectPlanMatchesRun();
}

// Lines end in CRLF. In the files section, folders carry a trailing backslash and come after the
// files inside them. The registry section names a value, a whole key, a value listed after its
// key's whole-key entry, a key no other line mentions, and two entries whose subkey is a lone
// backslash.
const char* const kAwkwardManifest = "Awkward\r\n"
                                     "C:\\Awkward\\App\r\n"
                                     "1\r\nAwkward Works\r\n%ProductName%\r\n\r\n"
                                     "[files]\r\n"
                                     "C:\\Awkward\\App\\a.txt\r\n"
                                     "C:\\Awkward\\App\\missing.txt\r\n"
                                     "C:\\Awkward\\App\\data\\\r\n"
                                     "C:\\Awkward\\App\\locked\\b.txt\r\n"
                                     "C:\\Awkward\\App\\locked\\\r\n"
                                     "C:\\Awkward\\App\\\r\n"
                                     "[/files]\r\n"
                                     "[shrt]\r\n"
                                     "Desktop|Awkward\r\n"
                                     "[/shrt]\r\n"
                                     "[regst]\r\n"
                                     "HKEY_CURRENT_USER|Software\\Awkward|Gone|\r\n"
                                     "HKEY_CURRENT_USER|Software\\Awkward||\r\n"
                                     "HKEY_CURRENT_USER|Software\\Awkward|AfterKey|\r\n"
                                     "HKEY_CURRENT_USER|Software\\Never There||\r\n"
                                     "HKEY_CLASSES_ROOT|\\||\r\n"
                                     "HKEY_CURRENT_USER|\\||\r\n"
                                     "[/regst]\r\n";

// How one case spoils the product laid out by kAwkwardManifest.
struct AwkwardCase {
    // Shown as the test's name.
    const char* name;
    // Alters the installed machine before the plan runs.
    std::function<void(TestMachine&)> spoil;
};

// Lets gtest print a case by its name in failure output instead of as raw bytes.
void PrintTo(const AwkwardCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the plan-versus-run checks with one AwkwardCase per instance.
class PlanMatchesRunOnAwkwardMachines : public PlanMatchesRun, public ::testing::WithParamInterface<AwkwardCase> {
};

TEST_P(PlanMatchesRunOnAwkwardMachines, PlanAgreesWithTheRun)
{
    WriteManifest(kAwkwardManifest);
    Install();
    // AfterKey is set after install, so the value listed after its key's whole-key entry exists
    // when the plan and the run begin.
    SetValue(HKEY_CURRENT_USER, "Software\\Awkward", "AfterKey");
    GetParam().spoil(m_machine);
    ExpectPlanMatchesRun();
    ::chmod(m_machine.hostPath("C:\\Awkward\\App\\locked").c_str(), 0755);
}

// Each case spoils one thing, and AsInstalled spoils nothing. HostFolderIsReadOnly removes write
// permission from the host folder behind C:\\Awkward\\App\\locked; the test body's chmod after the
// checks restores it.
const AwkwardCase kAwkwardCases[] = {
    {"AsInstalled", [](TestMachine&) {}},
    {"ListedFolderHoldsAFileOfTheUsers",
     [](TestMachine& m) { m.writeFile("C:\\Awkward\\App\\data\\mine.txt", "mine"); }},
    {"ListedFileIsMissing", [](TestMachine&) { DeleteFileA("C:\\Awkward\\App\\a.txt"); }},
    {"ListedFileIsReadOnly",
     [](TestMachine&) { SetFileAttributesA("C:\\Awkward\\App\\a.txt", FILE_ATTRIBUTE_READONLY); }},
    {"HostFolderIsReadOnly",
     [](TestMachine& m) { ::chmod(m.hostPath("C:\\Awkward\\App\\locked").c_str(), 0555); }},
    {"RegistryKeyIsMissing", [](TestMachine&) { RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Awkward"); }},
};

// Each case's name becomes its test name, so names must stay letters, digits and underscores, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, PlanMatchesRunOnAwkwardMachines, ::testing::ValuesIn(kAwkwardCases),
                         [](const ::testing::TestParamInfo<AwkwardCase>& info) { return info.param.name; });

// A file another program holds open without sharing deletion: the plan says it is in use,
// and the run indeed leaves it.
TEST_F(PlanMatchesRun, FileHeldOpenIsRefusedInBoth)
{
    WriteManifest(kAwkwardManifest);
    Install();
    // Share mode 0 lets no other handle open the file, including for deletion, until CloseHandle
    // at the end. The handle stays open through both the standalone plan and the full
    // plan-versus-run check.
    HANDLE hHeld = CreateFileA("C:\\Awkward\\App\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    const Plan plan = RunPlan();
    // The plan must name this exact file with the outcome "refused, in use". ExpectPlanMatchesRun
    // then checks, before the run, that the file is present.
    EXPECT_NE(std::find_if(plan.actions.begin(), plan.actions.end(),
                           [](const nlohmann::json& a) {
                               return a["target"] == "C:\\Awkward\\App\\a.txt" && a["outcome"] == "refused, in use";
                           }),
              plan.actions.end());
    ExpectPlanMatchesRun();
    CloseHandle(hHeld);
}

} // namespace
