// The launcher's page run in-process against a test machine, as if Uninstaller.exe had been
// started from a product folder: what it copies into the staging folder, what it starts, in
// which order, and when it refuses to start anything.
#include "UninstallerDlg.h"
#include "afx/testing/Testing.h"
#include "machine/Machine.h"
#include "machine/Process.h"
#include "support/ChildProcess.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// The product folder the launcher is placed in. The two contents are distinct strings, so a test
// can tell the staged wizard and manifest apart.
const std::string kProductFolder = "C:\\Program Files\\Sample Works\\Sample";
const std::string kWizardContent = "wizard of this product";
const std::string kManifestContent = "manifest of this product";

// Reads a file straight from the host filesystem, bypassing the test machine. A file that cannot
// be opened reads as empty.
std::string ReadHostFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GetTempPathA returns the length without the terminating zero, 0 on failure, and a value of at
// least MAX_PATH when the buffer is too small. The last two cases give an empty string.
std::string TempFolder()
{
    char szTemp[MAX_PATH];
    const DWORD nLength = GetTempPathA(MAX_PATH, szTemp);
    return nLength > 0 && nLength < MAX_PATH ? std::string(szTemp, nLength) : std::string();
}

class HandOverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { afx::testing::EnsureApplication(); }

    // The staging path is derived from the temporary folder that GetTempPathA reports. Message
    // boxes left from earlier tests are drained, and the trace is cleared so each test sees only
    // its own run.
    void SetUp() override
    {
        m_strStaging = TempFolder() + "$ddinstall";
        PlaceLauncherIn(kProductFolder);
        afx::testing::TakeMessageBoxes();
        machine.clearTrace();
    }

    // Clears the executable-path override, so the next test does not run as a launcher in this
    // test's folder.
    void TearDown() override { machine::setExecutablePathForTests({}); }

    // The launcher's folder, with the wizard and the manifest beside it.
    void PlaceLauncherIn(const std::string& folder)
    {
        machine.writeFile(folder + "\\Uninstaller.exe", "launcher");
        machine.writeFile(folder + "\\Vantrel.exe", kWizardContent);
        machine.writeFile(folder + "\\Uninstallerpathtn.ini", kManifestContent);
        // Makes the launcher report its own executable path as this host file, so it looks for the
        // wizard and manifest beside it in folder.
        machine::setExecutablePathForTests(machine.hostPath(folder + "\\Uninstaller.exe"));
    }

    // Runs the page; a page that waited for input would be ended by the driver instead.
    INT_PTR RunLauncher()
    {
        CUninstallerDlg dlg;
        // The driver callback does nothing, so the result is whatever the page ends with by
        // itself.
        return afx::testing::RunModal(dlg, [](afx::testing::Driver&) {});
    }

    std::string Staged(const char* pszName) const { return m_strStaging + "\\" + pszName; }

    // Lists the host directory, so it sees every entry, including any left by earlier runs.
    std::set<std::string> StagingEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.hostPath(m_strStaging))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The calls of the hand-over that change something, in trace order.
    std::vector<machine::TraceEvent> HandOverCalls() const
    {
        // Keeps only folder creation, copies, starts and deletions, so reads and queries do not
        // disturb the order checks.
        std::vector<machine::TraceEvent> calls = machine.trace();
        std::erase_if(calls, [](const machine::TraceEvent& e) {
            return e.call() != "CreateDirectoryA" && e.call() != "SHFileOperationA" &&
                   e.call() != "ShellExecuteA" && e.call() != "DeleteFileA";
        });
        return calls;
    }

    int CountCalls(std::string_view call) const { return static_cast<int>(machine.trace(call).size()); }

    TestMachine machine;
    std::string m_strStaging;
};

TEST_F(HandOverTest, CopiesWizardThenManifestThenStartsTheCopy)
{
    EXPECT_EQ(RunLauncher(), 0);

    const std::vector<machine::TraceEvent> calls = machine.trace();
    std::vector<const machine::TraceEvent*> copies;
    std::vector<std::size_t> copyPositions;
    std::size_t startPosition = 0;
    const machine::TraceEvent* start = nullptr;
    // Records every copy with its position. If ShellExecuteA were called more than once, only the
    // last call would be kept.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].call() == "SHFileOperationA") {
            copies.push_back(&calls[i]);
            copyPositions.push_back(i);
        } else if (calls[i].call() == "ShellExecuteA") {
            start = &calls[i];
            startPosition = i;
        }
    }
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_NE(start, nullptr);
    // The start must come after the second copy, so the wizard never runs before its manifest is
    // in place.
    EXPECT_LT(copyPositions[1], startPosition);

    const char* kSources[] = {"\\Vantrel.exe", "\\Uninstallerpathtn.ini"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(kSources[i]);
        const nlohmann::json& args = copies[i]->value.at("args");
        EXPECT_EQ(args.at("wFunc").get<std::int64_t>(), FO_COPY);
        // Both copies use the same fixed flag value that the launcher passes.
        EXPECT_EQ(args.at("fFlags").get<std::int64_t>(), 0x0298);
        ASSERT_EQ(args.at("pFrom").size(), 1u);
        EXPECT_EQ(args.at("pFrom")[0].get<std::string>(), kProductFolder + kSources[i]);
        ASSERT_EQ(args.at("pTo").size(), 1u);
        // The destination is the staging folder with a trailing backslash, so each file keeps its
        // own name inside it.
        EXPECT_EQ(args.at("pTo")[0].get<std::string>(), m_strStaging + "\\");
    }
    // The page owns whatever window the shell shows.
    EXPECT_NE(copies[0]->value.at("args").at("hwnd").get<std::int64_t>(), 0);
    EXPECT_EQ(copies[0]->value.at("args").at("hwnd").get<std::int64_t>(), copies[1]->value.at("args").at("hwnd").get<std::int64_t>());

    const nlohmann::json& startArgs = start->value.at("args");
    EXPECT_EQ(startArgs.at("lpOperation").get<std::string>(), "open");
    EXPECT_EQ(startArgs.at("lpFile").get<std::string>(), Staged("Vantrel.exe"));
    // The wizard is started with no parameters and no working folder.
    EXPECT_TRUE(startArgs.at("lpParameters").is_null());
    EXPECT_TRUE(startArgs.at("lpDirectory").is_null());
    EXPECT_EQ(startArgs.at("nShowCmd").get<std::int64_t>(), SW_SHOW);

    EXPECT_EQ(machine.readFile(Staged("Vantrel.exe")), kWizardContent);
    EXPECT_EQ(machine.readFile(Staged("Uninstallerpathtn.ini")), kManifestContent);
    EXPECT_TRUE(afx::testing::TakeMessageBoxes().empty());
}

TEST_F(HandOverTest, StagingFolderIsCreatedWhenMissingAndReusedWhenThere)
{
    // The staging folder is removed before each pass. In the second pass it is recreated only by
    // writing other.txt into it.
    for (const bool bExists : {false, true}) {
        SCOPED_TRACE(bExists ? "existing staging folder" : "missing staging folder");
        std::filesystem::remove_all(machine.hostPath(m_strStaging));
        if (bExists) {
            machine.writeFile(Staged("other.txt"), "left alone");
        }
        machine.clearTrace();

        EXPECT_EQ(RunLauncher(), 0);

        const std::vector<machine::TraceEvent> calls = HandOverCalls();
        ASSERT_FALSE(calls.empty());
        if (bExists) {
            // An existing staging folder is not created again, and files in it that are not staged
            // are left untouched.
            EXPECT_EQ(CountCalls("CreateDirectoryA"), 0);
            EXPECT_EQ(machine.readFile(Staged("other.txt")), "left alone");
        } else {
            // When the folder is missing, its creation is the first changing call of the
            // hand-over.
            EXPECT_EQ(calls.front().call(), "CreateDirectoryA");
            EXPECT_EQ(calls.front().arg("lpPathName").get<std::string>(), m_strStaging);
        }
        EXPECT_EQ(machine.readFile(Staged("Vantrel.exe")), kWizardContent);
        EXPECT_EQ(machine.readFile(Staged("Uninstallerpathtn.ini")), kManifestContent);
    }
}

TEST_F(HandOverTest, MissingWizardStillCopiesTheManifestAndTriesTheStart)
{
    std::filesystem::remove(machine.hostPath(kProductFolder + "\\Vantrel.exe"));

    EXPECT_EQ(RunLauncher(), 0);

    const std::vector<machine::TraceEvent> copies = machine.trace("SHFileOperationA");
    ASSERT_EQ(copies.size(), 2u);
    // The failed wizard copy does not stop the manifest copy, and the launcher still tries to
    // start the wizard, which is absent.
    EXPECT_NE(copies[0].value.at("result").get<std::int64_t>(), 0);
    EXPECT_EQ(copies[1].value.at("result").get<std::int64_t>(), 0);
    EXPECT_EQ(CountCalls("ShellExecuteA"), 1);
    EXPECT_FALSE(machine.exists(Staged("Vantrel.exe")));
    EXPECT_EQ(machine.readFile(Staged("Uninstallerpathtn.ini")), kManifestContent);
    // The only message is the shell's own report of the failed copy.
    EXPECT_EQ(afx::testing::TakeMessageBoxes().size(), 1u);
}

struct StaleCase {
    const char* label;
    bool bStaleWizard;
    bool bStaleManifest;
    bool bReadOnly;
};

TEST_F(HandOverTest, FilesLeftInTheStagingFolderAreReplaced)
{
    // Stale files hold "stale" instead of the product's content. In the last case they are also
    // read-only.
    const StaleCase cases[] = {
        {"stale wizard", true, false, false},
        {"stale manifest", false, true, false},
        {"both stale", true, true, false},
        {"both stale and read-only", true, true, true},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(machine.hostPath(m_strStaging));
        machine.makeFolder(m_strStaging);
        const char* kNames[] = {"Vantrel.exe", "Uninstallerpathtn.ini"};
        const bool bStale[] = {c.bStaleWizard, c.bStaleManifest};
        for (int i = 0; i < 2; ++i) {
            if (bStale[i]) {
                machine.writeFile(Staged(kNames[i]), "stale");
                if (c.bReadOnly) {
                    ASSERT_TRUE(SetFileAttributesA(Staged(kNames[i]).c_str(), FILE_ATTRIBUTE_READONLY));
                }
            }
        }
        machine.clearTrace();

        EXPECT_EQ(RunLauncher(), 0);

        // Exactly the two staged files remain, each with the product's content, so every stale
        // file was replaced and none was left beside them.
        EXPECT_EQ(StagingEntries(), (std::set<std::string>{"Vantrel.exe", "Uninstallerpathtn.ini"}));
        EXPECT_EQ(machine.readFile(Staged("Vantrel.exe")), kWizardContent);
        EXPECT_EQ(machine.readFile(Staged("Uninstallerpathtn.ini")), kManifestContent);
        // Removed before the copies.
        const std::vector<machine::TraceEvent> calls = HandOverCalls();
        const auto firstCopy = std::find_if(calls.begin(), calls.end(),
                                            [](const machine::TraceEvent& e) { return e.call() == "SHFileOperationA"; });
        // Deletions before the first copy equal the number of stale files. For "both stale", that
        // is 2 DeleteFileA calls before any SHFileOperationA, even for read-only files.
        EXPECT_EQ(std::count_if(calls.begin(), firstCopy,
                                [](const machine::TraceEvent& e) { return e.call() == "DeleteFileA"; }),
                  std::count(std::begin(bStale), std::end(bStale), true));
        EXPECT_EQ(CountCalls("ShellExecuteA"), 1);
        EXPECT_TRUE(afx::testing::TakeMessageBoxes().empty());
    }
}

// A refusal: a message that says why, and nothing copied or started.
struct RefusalCase {
    const char* label;
    std::function<void(HandOverTest&)> prepare;
    std::function<std::string(const HandOverTest&)> expectedInMessage;
};

class HandOverRefusalTest : public HandOverTest {
public:
    // A refusal still ends the page with 0. Neither copy nor start is attempted, and exactly one
    // message box appears, whose text contains strExpected.
    void ExpectRefused(const std::string& strExpected)
    {
        machine.clearTrace();
        EXPECT_EQ(RunLauncher(), 0);
        EXPECT_EQ(CountCalls("SHFileOperationA"), 0);
        EXPECT_EQ(CountCalls("ShellExecuteA"), 0);
        const std::vector<afx::testing::MessageBoxRecord> boxes = afx::testing::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(strExpected), std::string::npos) << boxes[0].text;
    }

    // Creates the link on the host filesystem, making its parent folders first. The target may be
    // missing, which makes a dangling link.
    void Link(const std::string& strLink, const std::string& strTarget, bool bFolder)
    {
        const std::filesystem::path link = machine.hostPath(strLink);
        std::filesystem::create_directories(link.parent_path());
        if (bFolder) {
            std::filesystem::create_directory_symlink(machine.hostPath(strTarget), link);
        } else {
            std::filesystem::create_symlink(machine.hostPath(strTarget), link);
        }
    }
};

TEST_F(HandOverRefusalTest, LinksInTheStagingFolderAreNotTrusted)
{
    // C:\Elsewhere and its planted.exe lie outside the staging folder. The checks after each case
    // show that nothing was written to them through a link.
    machine.makeFolder("C:\\Elsewhere");
    machine.writeFile("C:\\Elsewhere\\planted.exe", "planted");
    struct LinkCase {
        const char* label;
        std::string link;
        std::string target;
        bool bFolder;
    };
    const LinkCase cases[] = {
        {"staging folder is a link", m_strStaging, "C:\\Elsewhere", true},
        {"staged wizard is a link", Staged("Vantrel.exe"), "C:\\Elsewhere\\planted.exe", false},
        {"staged manifest is a link", Staged("Uninstallerpathtn.ini"), "C:\\Elsewhere\\planted.exe", false},
        {"staged wizard is a dangling link", Staged("Vantrel.exe"), "C:\\Elsewhere\\gone.exe", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no staging folder, so the link alone occupies the path the
        // launcher will use.
        std::filesystem::remove_all(machine.hostPath(m_strStaging));
        Link(c.link, c.target, c.bFolder);

        ExpectRefused(c.link + " is a symbolic link");

        EXPECT_EQ(machine.readFile("C:\\Elsewhere\\planted.exe"), "planted");
        // gone.exe not existing shows that the dangling link's target was never created by a write
        // through the link.
        EXPECT_FALSE(machine.exists("C:\\Elsewhere\\gone.exe"));
        // No Vantrel.exe in C:\Elsewhere shows that nothing was copied through the folder link.
        EXPECT_FALSE(machine.exists("C:\\Elsewhere\\Vantrel.exe"));
    }
}

TEST_F(HandOverRefusalTest, WizardStillRunningFromTheStagingFolderStopsTheLauncher)
{
    // The real wizard, started from the staging folder the way the launcher starts it, waits
    // on its page for a person.
    const std::filesystem::path wizard = std::filesystem::path(VANTREL_BIN_DIR) / "Vantrel.exe";
    // The wizard binary comes from the build folder and the manifest from the source tree's
    // example. Both are copied into the staging folder before anything is started.
    const std::filesystem::path sample =
        std::filesystem::path(VANTREL_SOURCE_DIR) / "examples" / "tidemark-notes" / "Uninstallerpathtn.ini";
    machine.makeFolder(m_strStaging);
    std::filesystem::copy_file(wizard, machine.hostPath(Staged("Vantrel.exe")));
    std::filesystem::copy_file(sample, machine.hostPath(Staged("Uninstallerpathtn.ini")));
    const std::string running = machine.readFile(Staged("Vantrel.exe"));
    // Without a display it runs offscreen and waits on its page.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // ShellExecuteA returns a value above 32 on success. The started process's id is then read
    // from the trace.
    ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", Staged("Vantrel.exe").c_str(), nullptr, nullptr, SW_SHOW)),
              32);
    const std::vector<machine::TraceEvent> starts = machine.trace("ShellExecuteA");
    ASSERT_EQ(starts.size(), 1u);
    const int wizardPid = static_cast<int>(starts[0].arg("pid").get<std::int64_t>());

    ExpectRefused("An uninstall is already running");

    // The running wizard keeps what it reads.
    EXPECT_TRUE(machine.readFile(Staged("Vantrel.exe")) == running);
    EXPECT_TRUE(machine.readFile(Staged("Uninstallerpathtn.ini")) == ReadHostFile(sample));
    // Signal 0 only tests that the process exists. It must still be running after the launcher has
    // refused, and it is then killed so it does not outlive the test.
    EXPECT_EQ(::kill(wizardPid, 0), 0) << "the wizard ended before the launcher ran";
    ::kill(wizardPid, SIGKILL);
}

TEST_F(HandOverRefusalTest, AStagingFolderOthersCanWriteIsNotTrusted)
{
    machine.makeFolder(m_strStaging);
    // perms::all lets group and others write to the folder, which alone must make the launcher
    // refuse.
    std::filesystem::permissions(machine.hostPath(m_strStaging), std::filesystem::perms::all);

    ExpectRefused(m_strStaging + " can be changed by other users");

    EXPECT_FALSE(machine.exists(Staged("Vantrel.exe")));
}

TEST_F(HandOverTest, AStagingFolderTheLauncherMakesIsTheUsersAlone)
{
    std::filesystem::remove_all(machine.hostPath(m_strStaging));

    EXPECT_EQ(RunLauncher(), 0);

    // A staging folder the launcher creates grants the owner read, write and execute and grants
    // nothing to group or others.
    EXPECT_EQ(std::filesystem::status(machine.hostPath(m_strStaging)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(machine.readFile(Staged("Vantrel.exe")), kWizardContent);
}

// Windows path of a folder of exactly nLength characters under C:\.
std::string FolderOfLength(std::size_t nLength)
{
    // "C:\" plus 120 'd' characters plus a backslash is 124 characters, so nLength must be at
    // least 124. FolderOfLength(237), for example, adds 113 'e' characters.
    std::string folder = "C:\\" + std::string(120, 'd') + "\\";
    folder += std::string(nLength - folder.size(), 'e');
    return folder;
}

void SetTempFolder(const std::string& strFolder)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Environment", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    for (const char* pszName : {"TMP", "TEMP"}) {
        // The byte count includes the terminating zero. The tests that call this expect the
        // launcher's temporary folder to follow TMP and TEMP.
        EXPECT_EQ(RegSetValueExA(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strFolder.c_str()),
                                 static_cast<DWORD>(strFolder.size() + 1)),
                  ERROR_SUCCESS);
    }
    RegCloseKey(hKey);
}

TEST_F(HandOverRefusalTest, PathsThatDoNotFitStopTheLauncherAndNameTheFolder)
{
    // 259 characters and the terminating zero is the most a path may hold. The launcher's own
    // path ends in "\Uninstaller.exe" (16), the manifest's in "\Uninstallerpathtn.ini" (22).
    struct LengthCase {
        const char* label;
        std::size_t nFolder;
    };
    // A 238-character folder makes the manifest path 238 + 22 = 260 characters. A 244-character
    // folder makes the launcher path 244 + 16 = 260. Each is one more than 259.
    const LengthCase cases[] = {
        {"manifest path one character too long", 259 - 22 + 1},
        {"launcher's own path does not fit", 259 - 16 + 1},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = FolderOfLength(c.nFolder);
        PlaceLauncherIn(folder);
        ExpectRefused(folder + " is too long");
    }
}

TEST_F(HandOverRefusalTest, TemporaryFolderTooLongStopsTheLauncher)
{
    // The staged manifest, the longest staged path, ends in "$ddinstall\Uninstallerpathtn.ini" (32).
    const std::string temp = FolderOfLength(259 - 32 - 1 + 1);
    machine.makeFolder(temp);
    SetTempFolder(temp);
    ExpectRefused(temp + "\\$ddinstall is too long");
    // The length is checked before the staging folder is created, so a refused run leaves no
    // folder behind.
    EXPECT_EQ(CountCalls("CreateDirectoryA"), 0);
}

// Without a temporary folder the staging folder would be a bare "$ddinstall", relative to
// wherever the launcher runs. The stand-in gives no temporary folder when it has no machine to
// read the environment from; the launcher must then refuse rather than stage anywhere.
TEST_F(HandOverRefusalTest, NoTemporaryFolderStopsTheLauncher)
{
    const char* pszSaved = std::getenv("VANTREL_MACHINE");
    const std::string strSaved = pszSaved ? pszSaved : "";
    ::setenv("VANTREL_MACHINE", "/dev/null/no-machine", 1);
    machine::Machine::forgetCurrent();
    char szTemp[MAX_PATH] = "";
    const DWORD nTemp = GetTempPathA(MAX_PATH, szTemp);

    const INT_PTR result = RunLauncher();
    const std::vector<afx::testing::MessageBoxRecord> boxes = afx::testing::TakeMessageBoxes();

    // The environment and the machine folder are restored before any ASSERT. A failed assertion
    // would return early and would otherwise leave them changed for later tests.
    if (pszSaved) {
        ::setenv("VANTREL_MACHINE", strSaved.c_str(), 1);
    } else {
        ::unsetenv("VANTREL_MACHINE");
    }
    ASSERT_TRUE(machine::Machine::useFolder(machine.root() / "machine"));
    // Confirms that GetTempPathA really gave no folder while the run happened.
    ASSERT_EQ(nTemp, 0u);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The uninstall cannot start: the system gives no temporary folder to copy the wizard into.");
}

TEST_F(HandOverTest, LongestPathsThatFitStillHandOver)
{
    // The 237-character folder puts the manifest path at exactly 259 characters. The 226-character
    // temporary folder puts the staged manifest at 226 + 1 + 32 = 259.
    const std::string folder = FolderOfLength(259 - 22);
    PlaceLauncherIn(folder);
    const std::string temp = FolderOfLength(259 - 32 - 1);
    machine.makeFolder(temp);
    SetTempFolder(temp);
    // Staged must now point into the new temporary folder, not the one SetUp computed.
    m_strStaging = temp + "\\$ddinstall";

    EXPECT_EQ(RunLauncher(), 0);

    EXPECT_TRUE(afx::testing::TakeMessageBoxes().empty());
    EXPECT_EQ(machine.readFile(Staged("Vantrel.exe")), kWizardContent);
    EXPECT_EQ(machine.readFile(Staged("Uninstallerpathtn.ini")), kManifestContent);
    EXPECT_EQ(CountCalls("ShellExecuteA"), 1);
}

}  // namespace
