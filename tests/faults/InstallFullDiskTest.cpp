// `vantrel-machine install` onto a disk without room for the product: the product's company
// folder is a small tmpfs, mounted in a mount namespace of its own, and the tool runs there as
// a person runs it. Expected: the install says there is not enough room and leaves nothing
// behind (no file, folder, shortcut or registry entry); with room enough it installs.
//
// The mount needs CAP_SYS_ADMIN. A helper process (this test program in a helper role) makes
// the private namespace, mounts, runs the tool, reports what the mounted folder holds and
// unmounts; where no namespace or mount can be made the test is skipped with the reason.
#include "PrivateMount.h"

#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kCompanyFolder[] = "C:\\Program Files\\Brimstone";
constexpr char kProductFolder[] = "C:\\Program Files\\Brimstone\\Ledger";
constexpr char kShortcut[] = "C:\\Users\\user\\Desktop\\Ledger.lnk";
constexpr char kRegistryKey[] = "Software\\Brimstone\\Ledger";
constexpr int kFiles = 60;  // each takes a page of its own: more than a 64 KiB disk holds

std::string Manifest()
{
    std::string manifest = "Ledger\r\n" + std::string(kProductFolder) +
                           "\r\n3.0\r\nBrimstone\r\n%ProductName% - Uninstall\r\nhttp://brimstone.example/bye.html\r\n[files]\r\n";
    for (int i = 0; i < kFiles; ++i) {
        manifest += std::string(kProductFolder) + "\\data\\part" + std::to_string(i) + ".dat\r\n";
    }
    return manifest + "[/files]\r\n[shrt]\r\nDesktop|Ledger\r\n[/shrt]\r\n[regst]\r\nHKEY_CURRENT_USER|" + kRegistryKey +
           "|Path|\r\n[/regst]\r\nBrimstone\r\n";
}

// Helper: args are the folder to mount on, the tmpfs options, the manifest and the log.
// Prints: skip <reason> | mounted | install <status> | holds <name> | unmounted
int RunInstallOntoSmallDisk(const std::vector<std::string>& args)
{
    const fs::path folder = args.at(0);
    if (const std::optional<std::string> why = kit::MountSmallDisk(folder, args.at(1))) {
        std::printf("skip %s\n", why->c_str());
        return 0;
    }
    std::printf("mounted\n");
    ProgramRun run(fs::path(VANTREL_BIN_DIR) / "vantrel-machine", {"install", args.at(2)}, {}, args.at(3));
    const int status = run.WaitForExit(std::chrono::seconds(120)).value_or(-1);
    std::printf("install %d\n", status);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::printf("holds %s\n", fs::relative(entry.path(), folder).c_str());
    }
    std::printf(::umount2(folder.c_str(), MNT_DETACH) == 0 ? "unmounted\n" : "unmount-failed\n");
    return 0;
}
const HelperRegistration g_installOntoSmallDisk("install-onto-small-disk", RunInstallOntoSmallDisk);

struct DiskCase {
    const char* label;
    const char* options;
    bool installed;
};

void PrintTo(const DiskCase& c, std::ostream* os)
{
    *os << c.label;
}

class InstallOntoSmallDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    TestMachine m_machine;
};

TEST_P(InstallOntoSmallDisk, InstallsWholeOrSaysSoAndLeavesNothing)
{
    const DiskCase& c = GetParam();
    m_machine.makeFolder(kCompanyFolder);
    const fs::path manifest = m_machine.root() / "Uninstallerpathtn.ini";
    std::ofstream(manifest, std::ios::binary) << Manifest();
    const fs::path log = m_machine.root() / "install.log";

    const std::vector<std::string> report = kit::HelperReport(
        "install-onto-small-disk", {m_machine.hostPath(kCompanyFolder).string(), c.options, manifest.string(), log.string()});
    ASSERT_FALSE(report.empty()) << "the helper reported nothing";
    if (report[0].rfind("skip ", 0) == 0) {
        GTEST_SKIP() << "The full-disk install test needs a tmpfs mount: " << report[0].substr(5);
    }
    ASSERT_EQ(report[0], "mounted");
    EXPECT_EQ(report.back(), "unmounted");
    std::ifstream in(log);
    std::ostringstream messages;
    messages << in.rdbuf();

    std::vector<std::string> held;
    for (const std::string& line : report) {
        if (line.rfind("holds ", 0) == 0) {
            held.push_back(line.substr(6));
        }
    }
    HKEY hKey = nullptr;
    const bool bKeyThere = RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS;
    if (hKey != nullptr) {
        RegCloseKey(hKey);
    }
    if (c.installed) {
        EXPECT_EQ(report[1], "install 0") << messages.str();
        EXPECT_EQ(held.size(), static_cast<std::size_t>(kFiles + 2));  // Ledger, data and the files
        EXPECT_TRUE(m_machine.exists(kShortcut));
        EXPECT_TRUE(bKeyThere);
    } else {
        EXPECT_EQ(report[1], "install 1");
        EXPECT_NE(messages.str().find("not enough room"), std::string::npos) << messages.str();
        EXPECT_EQ(held, std::vector<std::string>{});
        EXPECT_FALSE(m_machine.exists(kShortcut));
        EXPECT_FALSE(bKeyThere);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, InstallOntoSmallDisk,
                         ::testing::Values(DiskCase{"NoRoomForTheProduct", "size=64k", false},
                                           DiskCase{"RoomEnough", "size=4m", true}),
                         [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.label); });

}  // namespace
