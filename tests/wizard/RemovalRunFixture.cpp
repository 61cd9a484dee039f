/*
 * Sets up each removal test: a test machine, the wizard executable written into the staging folder
 * under the temp path and registered as the process's own executable, and the opener environment
 * variable forced to "none" for the test's lifetime. RunRemoval drives the page through RunPage.
 * It waits for Uninstall, runs m_beforeClick, clears the machine trace, clicks, waits for Finish,
 * snapshots the window, and then runs the caller's step or closes. Calls, Arguments and PauseCount
 * read the trace left after that clear, so they cover the run from the click on. The registry
 * helpers act directly on the current machine's registry.
 */
#include "RemovalRunFixture.h"

#include "machine/Process.h"
#include "win32/Windows.h"

#include <algorithm>
#include <cstdlib>

// Each prefix of the default Programs path in turn, from the bare drive "C:" to Programs itself.
// Tests append it whole to the expected rows where the page lists the program-group chain.
const std::vector<std::string> kProgramsLevels = {
    "C:",
    "C:\\Users",
    "C:\\Users\\user",
    "C:\\Users\\user\\AppData",
    "C:\\Users\\user\\AppData\\Roaming",
    "C:\\Users\\user\\AppData\\Roaming\\Microsoft",
    "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows",
    "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
    "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
};

namespace {

// The five heading rows the page writes between phases. ActionRowCount leaves exactly these out,
// so a new or reworded heading must be added here or it will be counted as an action.
constexpr const char* kHeadings[] = {"Deleting Files:", "Removing Directory", "Deleting shortcuts...",
                                     "Deleting Registry Enteries", "Uninstallation Complete"};

// Returns nullopt for an unset variable, so the destructor can tell "was unset" from "was set to
// empty" and restore exactly that.
std::optional<std::string> GetEnv(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue ? std::optional<std::string>(pszValue) : std::nullopt;
}

// Only the ANSI code page differs from the default options; RemovalRunFixture932 builds its
// machine from this.
TestMachine::Options Cp932Options()
{
    TestMachine::Options options;
    options.config.codePage = 932;
    return options;
}

}  // namespace

// head is taken by value and extended in place, so callers can pass a temporary or a constant such
// as kProgramsLevels without copying it twice.
std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Falls back to a readable "<no control N>" text instead of dereferencing a null, so a missing
// control shows up as a failed string comparison.
std::string RemovalRunFixture::Outcome::Text(int id) const
{
    const afx::testing::ControlState* control = completed.Control(id);
    return control ? control->text : std::string("<no control ") + std::to_string(id) + ">";
}

// m_savedOpener is read in the initializer list, before setenv overwrites the variable below;
// reversing that order would save "none" and the destructor would restore the wrong value.
RemovalRunFixture::RemovalRunFixture(const TestMachine::Options& options)
    : m_machine(options), m_savedOpener(GetEnv("VANTREL_OPENER"))
{
    // Nothing a test hands to the shell may reach the host's own opener.
    ::setenv("VANTREL_OPENER", "none", 1);
    // GetTempPathA returns a path ending in a backslash, so appending "$ddinstall\\" gives the
    // staging folder with its own trailing backslash, as m_strWizardFolder expects.
    char szTemp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, szTemp);
    m_strStaging = std::string(szTemp) + "$ddinstall\\";
    PlaceWizardIn(m_strStaging);
}

// The executable-path override is reset first, so a later test never sees this machine's wizard
// path.
RemovalRunFixture::~RemovalRunFixture()
{
    machine::setExecutablePathForTests({});
    if (m_savedOpener) {
        ::setenv("VANTREL_OPENER", m_savedOpener->c_str(), 1);
    } else {
        ::unsetenv("VANTREL_OPENER");
    }
}

// Delegates to the common constructor, so the staging folder, wizard placement and opener handling
// are the same as on the default machine.
RemovalRunFixture932::RemovalRunFixture932() : RemovalRunFixture(Cp932Options()) {}

// The wizard file's content is a placeholder; only its path matters. The host path is registered
// so that the page, asking for its own executable, finds this folder and the manifest beside it.
void RemovalRunFixture::PlaceWizardIn(const std::string& strFolder)
{
    m_strWizardFolder = strFolder;
    m_machine.writeFile(m_strWizardFolder + "Vantrel.exe", "wizard");
    machine::setExecutablePathForTests(m_machine.hostPath(m_strWizardFolder + "Vantrel.exe"));
}

// The manifest goes into whichever folder PlaceWizardIn chose last, so a relocation must come
// before this call.
void RemovalRunFixture::WriteManifest(std::string_view text) const
{
    m_machine.writeFile(ManifestPath(), text);
}

// The application object must exist before a dialog is constructed. The dialog lives on this stack
// frame, so the drive callback may use it only until RunModal returns.
INT_PTR RemovalRunFixture::RunPage(const Drive& drive)
{
    afx::testing::EnsureApplication();
    CDrivableVantrelDlg dlg;
    const INT_PTR result = afx::testing::RunModal(dlg, [&](afx::testing::Driver& d) { drive(d, dlg); });
    // A test that failed half-way may leave the worker running; it must not outlive the page.
    afx::WaitForWorkers();
    return result;
}

// Static, so tests that drive the page themselves through RunPage can wait for the same end point
// as RunRemoval.
bool RemovalRunFixture::WaitForRunEnd(afx::testing::Driver& d, CDrivableVantrelDlg& dlg)
{
    // Finish is shown in the same step that lets the page end.
    return d.WaitUntil([&] {
        CWnd* pFinish = dlg.GetDlgItem(IDC_FINISH);
        return pFinish != nullptr && pFinish->IsWindowVisible();
    });
}

// ASSERT_TRUE inside the lambda returns only from the lambda. A failed wait skips the snapshot and
// `then`, and the page is left for RunModal to end.
RemovalRunFixture::Outcome RemovalRunFixture::RunRemoval(const Drive& then)
{
    Outcome outcome;
    outcome.result = RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        ASSERT_TRUE(d.WaitEnabled(IDC_UNINSTALL));
        if (m_beforeClick) {
            m_beforeClick(d, dlg);
        }
        // Cleared after m_beforeClick, so anything that step does to the machine stays out of
        // Calls, Arguments and PauseCount.
        m_machine.clearTrace();
        ASSERT_TRUE(d.Click(IDC_UNINSTALL));
        ASSERT_TRUE(WaitForRunEnd(d, dlg));
        // Taken before `then` runs, so clicking Finish or closing cannot change the state the test
        // checks.
        outcome.completed = d.State();
        if (then) {
            then(d, dlg);
        } else {
            d.Close();
        }
    });
    // Only the first column of each row is kept; a row with no columns becomes an empty string,
    // keeping the row count and positions intact.
    if (const afx::testing::ControlState* list = outcome.completed.Control(IDC_PROGRESS_LIST)) {
        for (const std::vector<std::string>& row : list->rows) {
            outcome.rows.push_back(row.empty() ? std::string() : row[0]);
        }
    }
    return outcome;
}

// An empty filter keeps every call. Otherwise a call is kept when its name appears in `only`, and
// the trace order is preserved, as the reset/delete/pause ordering test relies on.
std::vector<std::string> RemovalRunFixture::Calls(const std::vector<std::string>& only) const
{
    std::vector<std::string> calls;
    for (const machine::TraceEvent& event : m_machine.trace()) {
        if (only.empty() || std::find(only.begin(), only.end(), event.call()) != only.end()) {
            calls.push_back(event.call());
        }
    }
    return calls;
}

// String arguments are kept as they are and integer ones are rendered in decimal. For example,
// Sleep(100) yields "100" and FILE_ATTRIBUTE_NORMAL yields "128".
std::vector<std::string> RemovalRunFixture::Arguments(const std::string& call, const std::string& arg) const
{
    std::vector<std::string> values;
    for (const machine::TraceEvent& event : m_machine.trace(call)) {
        const nlohmann::json& value = event.arg(arg);
        values.push_back(value.is_string() ? value.get<std::string>() : std::to_string(value.get<std::int64_t>()));
    }
    return values;
}

// Counts only Sleep calls of exactly 100 ms, so other waits in the trace do not inflate the number
// compared with ActionRowCount.
int RemovalRunFixture::PauseCount() const
{
    const std::vector<std::string> pauses = Arguments("Sleep", "dwMilliseconds");
    return static_cast<int>(std::count(pauses.begin(), pauses.end(), "100"));
}

// For example, the rows {"Deleting Files:", "Deleting file: C:\\App\\a.txt", "Removing Directory",
// "Deleting shortcuts...", "Uninstallation Complete", "Deleting Registry Enteries"} give 1, since
// the other five are headings.
int RemovalRunFixture::ActionRowCount(const std::vector<std::string>& rows)
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
        return std::find(std::begin(kHeadings), std::end(kHeadings), row) == std::end(kHeadings);
    }));
}

// Creates the key, and any missing parents, when absent. A null pszValue only makes sure the key
// exists. ASSERT_EQ on the key aborts the helper without closing anything, since no handle was
// opened.
void RemovalRunFixture::SetValue(HKEY hRoot, const char* pszSubKey, const char* pszValue, const char* pszData)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(hRoot, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &hKey, nullptr),
              ERROR_SUCCESS)
        << pszSubKey;
    if (pszValue != nullptr) {
        // The length passed includes the terminating NUL, as REG_SZ data requires.
        EXPECT_EQ(RegSetValueExA(hKey, pszValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszData),
                                 static_cast<DWORD>(strlen(pszData) + 1)),
                  ERROR_SUCCESS);
    }
    RegCloseKey(hKey);
}

// Any failure to open for reading counts as absent, not only a missing key.
bool RemovalRunFixture::KeyExists(HKEY hRoot, const char* pszSubKey)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, pszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(hKey);
    return true;
}

// The query passes no buffers, so it checks only that the value exists and reads none of its data.
bool RemovalRunFixture::ValueExists(HKEY hRoot, const char* pszSubKey, const char* pszValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, pszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    const bool bFound = RegQueryValueExA(hKey, pszValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bFound;
}

// SHGFP_TYPE_CURRENT asks for the folder's current location on the test machine rather than its
// default one.
std::string SpecialFolder(int nFolder)
{
    char szFolder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, nFolder, nullptr, SHGFP_TYPE_CURRENT, szFolder);
    return szFolder;
}
