// The launcher copying into a temporary folder that is full: the machine's temporary folder
// is a small tmpfs, mounted in a mount namespace of its own, so that the copy of the wizard or
// of the manifest fails with a full disk. The launcher (Uninstaller.exe as built) runs there
// as a person starts it, and any wizard it starts is driven through "Uninstall".
//
// Expected: the failed copy is reported, no partly written file is left in the staging folder
// or started, and nothing of the product is removed.
//
// The mount needs CAP_SYS_ADMIN. A helper process (this test program in a helper role) makes
// the private namespace, mounts, runs the launcher, waits for whatever it started, reports
// what the staging folder holds and unmounts; the mount never exists outside that namespace
// and goes with it even if the helper dies. Where no namespace or mount can be made the test
// is skipped with the reason.
#include "KitProgram.h"
#include "PrivateMount.h"

#include "machine/TraceReader.h"
#include "support/ChildProcess.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kProductFolder[] = "C:\\Program Files\\Brimstone\\Ledger";
constexpr char kShortcut[] = "C:\\Users\\user\\Desktop\\Ledger.lnk";
constexpr char kRegistryKey[] = "Software\\Brimstone\\Ledger";

constexpr int kHelpPages = 300;

std::string HelpPage(int i)
{
    return "help\\page" + std::to_string(i) + ".html";
}

// The product's own files (the kit's three files lie beside them). The help pages make the
// manifest several pages of memory long, so that a temporary folder with one page to spare
// beside the wizard has no room for it.
std::vector<std::pair<std::string, std::string>> ProductFiles()
{
    std::vector<std::pair<std::string, std::string>> files = {{"ledger.exe", "ledger program"},
                                                              {"data\\book.db", "ledger data"}};
    for (int i = 0; i < kHelpPages; ++i) {
        files.emplace_back(HelpPage(i), "help page");
    }
    return files;
}

std::string Manifest()
{
    const std::string folder = std::string(kProductFolder) + "\\";
    std::string manifest = "Ledger\r\n" + std::string(kProductFolder) +
                           "\r\n3.0\r\nBrimstone\r\n%ProductName% - Uninstall\r\nhttp://brimstone.example/bye.html\r\n[files]\r\n";
    for (const auto& [name, content] : ProductFiles()) {
        manifest += folder + name + "\r\n";
    }
    for (const char* pszEntry : {"help\\", "data\\", "Uninstaller.exe", "Vantrel.exe", "Uninstallerpathtn.ini", ""}) {
        manifest += folder + pszEntry + "\r\n";
    }
    return manifest + "[/files]\r\n[shrt]\r\nDesktop|Ledger\r\n[/shrt]\r\n[regst]\r\nHKEY_CURRENT_USER|" + kRegistryKey +
           "||\r\n[/regst]\r\nBrimstone\r\n";
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Kills, by id, the processes whose parent is this process (programs adopted as a subreaper).
void KillAdoptedChildren()
{
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        if (ppid == self) {
            ::kill(std::stoi(name), SIGKILL);
        }
    }
}

// Waits for every child, the adopted ones included; FALSE when some had to be killed.
bool WaitForAllChildren(std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done < 0 && errno == ECHILD) {
            return true;
        }
        if (done > 0 || (done < 0 && errno == EINTR)) {
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            KillAdoptedChildren();
            while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Helper: args are the temporary folder's host path, the tmpfs mount options, the launcher's
// host path, the log, the automation script and the product folder's host path. Prints one
// line per finding:
//   skip <reason> | mounted | launcher <status> | adopted-killed |
//   staged <name> <whole|differs|folder> | unmounted | unmount-failed <reason>
int LaunchWithSmallTemp(const std::vector<std::string>& args)
{
    const fs::path temp = args.at(0);
    const std::string options = args.at(1);
    const fs::path launcher = args.at(2);
    const fs::path log = args.at(3);
    const fs::path script = args.at(4);
    const fs::path product = args.at(5);

    if (const std::optional<std::string> why = kit::MountSmallDisk(temp, options)) {
        std::printf("skip %s\n", why->c_str());
        return 0;
    }
    std::printf("mounted\n");
    std::fflush(stdout);

    // The wizard the launcher may start outlives the launcher; it is adopted here so that it
    // can be waited for before the folder it runs from is unmounted.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const int status = kit::RunAndWait(launcher, kit::AutomatedRun(script), log, std::chrono::seconds(120));
    std::printf("launcher %d\n", status);
    if (!WaitForAllChildren(std::chrono::seconds(120))) {
        std::printf("adopted-killed\n");
    }

    const fs::path staging = temp / "$ddinstall";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(staging, ec)) {
        const std::string name = entry.path().filename().string();
        const char* what = "folder";
        if (!entry.is_directory()) {
            what = ReadWhole(entry.path()) == ReadWhole(product / name) ? "whole" : "differs";
        }
        std::printf("staged %s %s\n", name.c_str(), what);
    }

    if (::umount2(temp.c_str(), MNT_DETACH) == 0) {
        std::printf("unmounted\n");
    } else {
        std::printf("unmount-failed %s\n", std::strerror(errno));
    }
    return 0;
}
const HelperRegistration g_launchWithSmallTemp("launch-with-small-temp", LaunchWithSmallTemp);

enum class Room {
    LessThanTheWizard,   // 64 KiB: the wizard's copy runs out of space
    TheWizardOnly,       // the wizard's pages and one more: the manifest's copy runs out of space
    NoStagingFolder,     // no free inode: not even the staging folder can be made
};

struct FullDiskCase {
    const char* label;
    Room room;
    bool wizardCopied;
    bool manifestCopied;
    bool wizardStarted;
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.label;
}

class FullTempFolder : public ::testing::TestWithParam<FullDiskCase> {
protected:
    void SetUp() override
    {
        for (const auto& [name, content] : ProductFiles()) {
            m_machine.writeFile(std::string(kProductFolder) + "\\" + name, content);
        }
        m_machine.writeFile(std::string(kProductFolder) + "\\Uninstallerpathtn.ini", Manifest());
        kit::CopyKitProgram(m_machine, "Uninstaller.exe", kProductFolder);
        kit::CopyKitProgram(m_machine, "Vantrel.exe", kProductFolder);
        m_machine.writeFile(kShortcut, "shortcut");
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                                  nullptr),
                  ERROR_SUCCESS);
        const char kData[] = "C:\\Ledger";
        ASSERT_EQ(RegSetValueExA(hKey, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kData), sizeof kData),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);

        // A person who sees the wizard's page clicks "Uninstall" and then "Finish".
        m_script = m_machine.root() / "full-disk-script.txt";
        std::ofstream(m_script) << "[Uninstaller.exe]\n[Vantrel.exe]\ntimeout 30\nwait-enabled 1004\nclick 1004\n"
                                   "wait-visible 1009\nclick 1009\n";
        m_log = m_machine.root() / "full-disk.log";
        m_machine.clearTrace();
    }

    std::string MountOptions(Room room) const
    {
        switch (room) {
        case Room::LessThanTheWizard:
            return "size=64k";
        case Room::TheWizardOnly: {
            const auto wizardSize = fs::file_size(m_machine.hostPath(std::string(kProductFolder) + "\\Vantrel.exe"));
            const auto page = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
            return "size=" + std::to_string((wizardSize + page - 1) / page * page + page);
        }
        case Room::NoStagingFolder:
            return "size=64k,nr_inodes=1";
        }
        return {};
    }

    bool ProductIsWhole() const
    {
        bool bWhole = true;
        for (const auto& [name, content] : ProductFiles()) {
            const std::string path = std::string(kProductFolder) + "\\" + name;
            bWhole = bWhole && m_machine.exists(path) && m_machine.readFile(path) == content;
        }
        for (const char* pszKit : {"Uninstaller.exe", "Vantrel.exe", "Uninstallerpathtn.ini"}) {
            bWhole = bWhole && m_machine.exists(std::string(kProductFolder) + "\\" + pszKit);
        }
        bWhole = bWhole && m_machine.exists(kShortcut);
        HKEY hKey = nullptr;
        bWhole = bWhole && RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS;
        if (hKey != nullptr) {
            bWhole = bWhole && RegQueryValueExA(hKey, "Path", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
            RegCloseKey(hKey);
        }
        return bWhole;
    }

    TestMachine m_machine;
    fs::path m_script;
    fs::path m_log;
};

TEST_P(FullTempFolder, FailedCopyIsReportedNothingPartialIsStartedAndTheProductStays)
{
    const FullDiskCase& c = GetParam();
    const std::string tempFolder = "C:\\Users\\user\\AppData\\Local\\Temp";
    char szTemp[MAX_PATH] = "";
    ASSERT_EQ(GetTempPathA(MAX_PATH, szTemp), tempFolder.size() + 1);
    ASSERT_EQ(std::string(szTemp), tempFolder + "\\");

    const std::vector<std::string> report = kit::HelperReport(
        "launch-with-small-temp",
        {m_machine.hostPath(tempFolder).string(), MountOptions(c.room),
         m_machine.hostPath(std::string(kProductFolder) + "\\Uninstaller.exe").string(), m_log.string(),
         m_script.string(), m_machine.hostPath(kProductFolder).string()});
    ASSERT_FALSE(report.empty()) << "the helper reported nothing";
    if (report[0].rfind("skip ", 0) == 0) {
        GTEST_SKIP() << "The full-disk test needs a tmpfs mount: " << report[0].substr(5);
    }
    ASSERT_EQ(report[0], "mounted");
    EXPECT_EQ(report.back(), "unmounted");
    // The mount was the helper's alone: the temporary folder here never held the staging folder.
    EXPECT_FALSE(m_machine.exists(tempFolder + "\\$ddinstall"));

    // What the staging folder held at the end: only whole copies, never a partly written file.
    std::set<std::string> staged;
    for (const std::string& line : report) {
        EXPECT_NE(line, "adopted-killed") << "a program started by the launcher did not end";
        if (line.rfind("staged ", 0) == 0) {
            staged.insert(line.substr(7));
        }
    }
    EXPECT_NE(std::find(report.begin(), report.end(), "launcher 0"), report.end());
    std::set<std::string> expectedStaged;
    if (c.wizardCopied) {
        expectedStaged.insert("Vantrel.exe whole");
    }
    if (c.manifestCopied) {
        expectedStaged.insert("Uninstallerpathtn.ini whole");
    }
    EXPECT_EQ(staged, expectedStaged);

    // Each failed copy reports a full disk; the launcher copies and starts as it always does.
    const std::vector<machine::TraceEvent> copies = m_machine.trace("SHFileOperationA");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].arg("pFrom")[0].get<std::string>(), std::string(kProductFolder) + "\\Vantrel.exe");
    EXPECT_EQ(copies[0].value.at("result").get<std::int64_t>(), c.wizardCopied ? 0 : ERROR_DISK_FULL);
    EXPECT_EQ(copies[1].value.at("result").get<std::int64_t>(), c.manifestCopied ? 0 : ERROR_DISK_FULL);
    const std::vector<machine::TraceEvent> starts = m_machine.trace("ShellExecuteA");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].arg("lpFile").get<std::string>(), tempFolder + "\\$ddinstall\\Vantrel.exe");
    // 42: started. A wizard that was not copied whole is not there to be started.
    EXPECT_EQ(starts[0].value.at("result").get<std::int64_t>() == 42, c.wizardStarted);

    std::vector<std::string> expectedBoxes;
    const auto copyFailed = [](const std::string& name) {
        return "Error Copying File or Folder: Cannot copy " + name + ": There is not enough space on the disk.";
    };
    // Without room for the staging folder the shell names what it could not make, the folder.
    const bool folderFailed = c.room == Room::NoStagingFolder;
    if (!c.wizardCopied) {
        expectedBoxes.push_back(copyFailed(folderFailed ? "$ddinstall" : "Vantrel.exe"));
    }
    if (!c.manifestCopied) {
        expectedBoxes.push_back(copyFailed(folderFailed ? "$ddinstall" : "Uninstallerpathtn.ini"));
    }
    if (c.wizardStarted && !c.manifestCopied) {
        // The wizard, started without its manifest, says so and removes nothing.
        expectedBoxes.push_back("Vantrel: The uninstall manifest " + tempFolder +
                                "\\$ddinstall\\Uninstallerpathtn.ini is missing or cannot be opened. The uninstall cannot run.");
    }
    const std::vector<std::string> boxes = kit::MessageBoxesIn(m_log);
    EXPECT_EQ(boxes, expectedBoxes) << ReadWhole(m_log);

    EXPECT_TRUE(ProductIsWhole());
    for (const char* pszRemoval : {"DeleteFileA", "RemoveDirectoryA", "_unlink", "SHDeleteKeyA", "SHDeleteValueA",
                               "RegDeleteValueA"}) {
        for (const machine::TraceEvent& event : m_machine.trace(pszRemoval)) {
            const std::string& text = event.line;
            EXPECT_EQ(text.find("Brimstone"), std::string::npos) << pszRemoval << " " << text;
            EXPECT_EQ(text.find("Ledger"), std::string::npos) << pszRemoval << " " << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullTempFolder,
    ::testing::Values(FullDiskCase{"LessRoomThanTheWizard", Room::LessThanTheWizard, false, true, false},
                      FullDiskCase{"RoomForTheWizardOnly", Room::TheWizardOnly, true, false, true},
                      FullDiskCase{"NoRoomForTheStagingFolder", Room::NoStagingFolder, false, false, false}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.label); });

}  // namespace
