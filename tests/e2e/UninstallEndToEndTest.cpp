// The whole uninstall as a person runs it: a product installed with its kit into a test
// machine, Uninstaller.exe started from the product's folder as a separate process, and the
// wizard it starts driven by an automation script through "Uninstall" and "Finish".
#include "support/ProgramRun.h"
#include "machine/MachineSnapshot.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBinDir = VANTREL_BIN_DIR;
const fs::path kSampleManifest = fs::path(VANTREL_SOURCE_DIR) / "examples" / "tidemark-notes" / "Uninstallerpathtn.ini";

const std::string kInstallFolder = "C:\\Program Files\\Harbor Works\\Tidemark Notes";
const std::string kFollowUpTarget = "C:\\Users\\Public\\Documents\\Tidemark Notes feedback.html";

// The same script drives the Windows build under Wine (tests/e2e-windows).
const fs::path kScript = fs::path(VANTREL_SOURCE_DIR) / "tests" / "e2e" / "uninstall.script";

// Generous bounds: the suite also runs under sanitizers on a shared machine.
constexpr auto kProgramLimit = 120s;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Changes(const machine::MachineSnapshot& before, const machine::MachineSnapshot& after)
{
    std::vector<std::string> lines;
    for (const machine::MachineChange& change : machine::compare(before, after)) {
        lines.push_back(machine::describe(change));
    }
    return lines;
}

void CreateKey(HKEY hRoot, const char* pszSubKey)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(hRoot, pszSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr), ERROR_SUCCESS);
    RegCloseKey(hKey);
}

bool KeyExists(HKEY hRoot, const char* pszSubKey)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyA(hRoot, pszSubKey, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(hKey);
    return true;
}

std::string StagingFolder()
{
    char szTemp[MAX_PATH];
    const DWORD nLength = GetTempPathA(MAX_PATH, szTemp);
    return std::string(szTemp, nLength) + "$ddinstall";
}

class UninstallEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramRun::AdoptOrphans();
        // Keys a machine with other software already has. The manifest does not list them, so
        // they must outlive the uninstall.
        CreateKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        CreateKey(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Another Product");
        m_log = machine.root() / "programs.log";
    }

    // Runs a program to its end; its exit status, or -1 when it did not end in time.
    int RunToEnd(const fs::path& program, const std::vector<std::string>& args,
                 const ProgramRun::Environment& env = {})
    {
        ProgramRun run(program, args, env, m_log);
        return run.WaitForExit(kProgramLimit).value_or(-1);
    }

    std::string Log() const { return ReadText(m_log); }

    TestMachine machine;
    fs::path m_log;
};

TEST_F(UninstallEndToEnd, LauncherHandsOverAndTheWizardRemovesTheWholeProduct)
{
    const machine::MachineSnapshot before = machine::MachineSnapshot::capture(machine.machine());

    ASSERT_EQ(RunToEnd(kBinDir / "vantrel-machine", {"install", kSampleManifest.string(), "--kit", kBinDir.string()}), 0)
        << Log();
    // What the uninstall has to remove is really there.
    ASSERT_TRUE(machine.exists(kInstallFolder + "\\Uninstaller.exe"));
    ASSERT_TRUE(machine.exists(kInstallFolder + "\\help\\images\\cover.png"));
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Harbor Works\\Tidemark Notes"));
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tidemark Notes"));
    const machine::MachineSnapshot installed = machine::MachineSnapshot::capture(machine.machine());
    ASSERT_FALSE(Changes(before, installed).empty());
    machine.clearTrace();

    // Started from its place inside the machine, as a person starts it.
    ProgramRun launcher(machine.hostPath(kInstallFolder + "\\Uninstaller.exe"), {},
                        {{"VANTREL_AUTOMATION", kScript.string()},
                         {"VANTREL_OPENER", "none"},
                         {"QT_QPA_PLATFORM", "offscreen"},
                         {"VANTREL_TIME_SCALE", "0"}},
                        m_log);
    ASSERT_EQ(launcher.WaitForExit(kProgramLimit), 0) << Log();

    const std::vector<machine::TraceEvent> starts = machine.trace("ShellExecuteA");
    ASSERT_FALSE(starts.empty()) << Log();
    const machine::TraceEvent& wizardStart = starts.front();
    EXPECT_EQ(wizardStart.value.at("pid").get<std::int64_t>(), launcher.pid());
    EXPECT_EQ(wizardStart.arg("lpFile").get<std::string>(), StagingFolder() + "\\Vantrel.exe");
    const int wizardPid = static_cast<int>(wizardStart.arg("pid").get<std::int64_t>());
    ASSERT_GT(wizardPid, 0) << Log();
    ASSERT_TRUE(ProgramRun::WaitForProcessEnd(wizardPid, kProgramLimit)) << Log();

    // The follow-up target went to the shell when the wizard finished.
    const std::vector<machine::TraceEvent> laterStarts = machine.trace("ShellExecuteA");
    ASSERT_EQ(laterStarts.size(), 2u) << Log();
    EXPECT_EQ(laterStarts[1].value.at("pid").get<std::int64_t>(), wizardPid);
    EXPECT_EQ(laterStarts[1].arg("lpOperation").get<std::string>(), "open");
    EXPECT_EQ(laterStarts[1].arg("lpFile").get<std::string>(), kFollowUpTarget);

    // The product is gone: files, folders, empty parents, shortcuts, program group and
    // registry entries; nothing else changed. The staging folder keeps only the wizard's own
    // executable, which could not be deleted while it ran.
    EXPECT_FALSE(machine.exists(kInstallFolder));
    EXPECT_FALSE(machine.exists("C:\\Program Files\\Harbor Works"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Harbor Works"));
    const machine::MachineSnapshot after = machine::MachineSnapshot::capture(machine.machine());
    const std::vector<std::string> expected = {"+ folder " + StagingFolder(), "+ file " + StagingFolder() + "\\Vantrel.exe"};
    EXPECT_EQ(Changes(before, after), expected) << Log();
    const auto staged = after.files.find(StagingFolder() + "\\Vantrel.exe");
    ASSERT_NE(staged, after.files.end());
    EXPECT_EQ(staged->second.contentHash, installed.files.at(kInstallFolder + "\\Vantrel.exe").contentHash);
}

}  // namespace
