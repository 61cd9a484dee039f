// The launcher's 260-byte path buffers met with long inputs, Uninstaller.exe as built run as
// a person starts it: the temporary folder as GetTempPathA gives it, of 259, 260 and 10,000
// bytes, and the launcher's own path far beyond 260 bytes. The launcher must refuse with a
// message that names the whole folder, and touch nothing: no staging folder, no copy, no
// start (the sanitizer suite runs the programs built with AddressSanitizer, so an overrun
// of a buffer ends the run).
#include "KitProgram.h"

#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LauncherLongPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_script = m_machine.root() / "launcher-script.txt";
        // The launcher needs no steps; a wizard it should not have started ends at once.
        std::ofstream(m_script) << "[Uninstaller.exe]\n";
        m_log = m_machine.root() / "launcher.log";
    }

    // The kit in `folder`: the launcher as built, a wizard and a manifest that are never run.
    void PlaceKitIn(const std::string& folder)
    {
        kit::CopyKitProgram(m_machine, "Uninstaller.exe", folder);
        std::ofstream(kit::HostPathOnC(m_machine, folder + "\\Vantrel.exe")) << "wizard";
        std::ofstream(kit::HostPathOnC(m_machine, folder + "\\Uninstallerpathtn.ini")) << "manifest";
    }

    // Runs the launcher from `folder`; its exit status.
    int RunLauncherIn(const std::string& folder)
    {
        std::filesystem::remove(m_log);
        m_machine.clearTrace();
        return kit::RunAndWait(kit::HostPathOnC(m_machine, folder + "\\Uninstaller.exe"), kit::AutomatedRun(m_script),
                               m_log, std::chrono::seconds(120));
    }

    std::string Log() const
    {
        std::ifstream in(m_log);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A refusal: one message naming the folder, nothing created, copied, deleted or started.
    void ExpectRefusedNaming(const std::string& folder)
    {
        EXPECT_EQ(kit::MessageBoxesIn(m_log),
                  std::vector<std::string>{"Uninstaller: The uninstall cannot start: the path of the folder " + folder +
                                           " is too long."})
            << Log().substr(0, 2000);
        for (const char* pszCall : {"CreateDirectoryA", "SHFileOperationA", "DeleteFileA", "ShellExecuteA"}) {
            EXPECT_TRUE(m_machine.trace(pszCall).empty()) << pszCall;
        }
    }

    static void SetTempFolder(const std::string& folder)
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Environment", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                                  nullptr),
                  ERROR_SUCCESS);
        for (const char* pszName : {"TMP", "TEMP"}) {
            EXPECT_EQ(RegSetValueExA(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                     static_cast<DWORD>(folder.size() + 1)),
                      ERROR_SUCCESS);
        }
        RegCloseKey(hKey);
    }

    TestMachine m_machine;
    fs::path m_script;
    fs::path m_log;
};

// The temporary folder, with the backslash GetTempPathA adds, of 259 bytes (it fits the
// buffer, the staging paths composed from it do not), 260 bytes (it does not fit the buffer
// itself) and 10,000 bytes. The folder exists where it can.
TEST_F(LauncherLongPath, TemporaryFolderThatLeavesNoRoomStopsTheLauncherAndNamesItWhole)
{
    const std::string product = "C:\\Program Files\\Long Temp";
    PlaceKitIn(product);
    for (const std::size_t length : {259u, 260u, 10000u}) {
        SCOPED_TRACE("temporary folder of " + std::to_string(length) + " bytes");
        const std::string temp = kit::PathOfLength("C:\\Temp" + std::to_string(length) + "\\", length - 1, 't');
        if (length <= MAX_PATH) {
            fs::create_directories(kit::HostPathOnC(m_machine, temp));
        }
        SetTempFolder(temp);

        EXPECT_EQ(RunLauncherIn(product), 0);

        ExpectRefusedNaming(temp + "\\$ddinstall");
        if (length <= MAX_PATH) {
            EXPECT_TRUE(fs::is_empty(kit::HostPathOnC(m_machine, temp)));
        }
    }
}

// The launcher's own path of 259 bytes fits its buffer but the manifest's path beside it
// does not; one of 3,000 bytes does not fit at all, and the message still names the whole
// folder, read back through ever larger buffers. (260 bytes are in the launcher's own
// tests; no program can be started from a path of 10,000 bytes, which is more than the
// host allows.)
TEST_F(LauncherLongPath, OwnFolderThatDoesNotFitStopsTheLauncherAndNamesItWhole)
{
    for (const std::size_t length : {259u, 3000u}) {
        SCOPED_TRACE("own path of " + std::to_string(length) + " bytes");
        const std::string folder = kit::PathOfLength("C:\\Kit" + std::to_string(length) + "\\",
                                                     length - std::string_view("\\Uninstaller.exe").size(), 'k');
        PlaceKitIn(folder);

        EXPECT_EQ(RunLauncherIn(folder), 0);

        ExpectRefusedNaming(folder);
        EXPECT_FALSE(m_machine.exists("C:\\Users\\user\\AppData\\Local\\Temp\\$ddinstall"));
    }
}

}  // namespace
