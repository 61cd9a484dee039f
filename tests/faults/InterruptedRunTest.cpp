// Runs that something interrupts: the wizard killed outright in the middle of its registry
// phase, and the manifest deleted while a scan holds it.
#include "RegistryWriteGate.h"
#include "RemovalRunFixture.h"

#include "machine/RegistryStore.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int kKeyCount = 300;
constexpr char kKeyStem[] = "Software\\Interrupted\\Key";

std::string KeyName(int i)
{
    return kKeyStem + std::to_string(i);
}

class InterruptedRun : public RemovalRunFixture {
protected:
    // A product of a few files and kKeyCount registry keys, each named by its own entry.
    void LayOutProduct()
    {
        std::string manifest =
            "Interrupted\r\nC:\\Program Files\\Interrupted\r\n1.0\r\nCo\r\nTitle\r\nhttp://a.b\r\n[files]\r\n";
        for (int i = 0; i < 5; ++i) {
            const std::string file = "C:\\Program Files\\Interrupted\\f" + std::to_string(i) + ".dat";
            m_machine.writeFile(file, "data");
            manifest += file + "\r\n";
        }
        manifest += "[/files]\r\n[shrt]\r\n[/shrt]\r\n[regst]\r\n";
        for (int i = 0; i < kKeyCount; ++i) {
            SetValue(HKEY_CURRENT_USER, KeyName(i).c_str(), "Value");
            manifest += "HKEY_CURRENT_USER|" + KeyName(i) + "||\r\n";
        }
        manifest += "[/regst]\r\nInterrupted\r\n";
        WriteManifest(manifest);
    }

    int KeysLeft() const
    {
        int left = 0;
        for (int i = 0; i < kKeyCount; ++i) {
            left += KeyExists(HKEY_CURRENT_USER, KeyName(i).c_str()) ? 1 : 0;
        }
        return left;
    }

    // Vantrel.exe itself, copied into the staging folder as the launcher leaves it, driven
    // through Uninstall and Finish.
    ChildProcess StartWizard(const char* pszTimeScale)
    {
        const std::filesystem::path exe = m_machine.hostPath(m_strStaging + "Vantrel.exe");
        std::filesystem::copy_file(std::filesystem::path(VANTREL_BIN_DIR) / "Vantrel.exe", exe,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::filesystem::path script = m_machine.root() / "run-script.txt";
        std::ofstream(script) << "[Vantrel.exe]\ntimeout 120\nwait-enabled 1004\nclick 1004\n"
                                 "wait-visible 1009\nclick 1009\nwait-closed\n";
        return ChildProcess(exe, {},
                            {{"VANTREL_AUTOMATION", script.string()},
                             {"VANTREL_TIME_SCALE", pszTimeScale},
                             {"VANTREL_TRACE", "0"},
                             {"QT_QPA_PLATFORM", "offscreen"}});
    }
};

TEST_F(InterruptedRun, KilledInTheRegistryPhaseLeavesTheStoreWholeAndASecondStartFinishes)
{
    LayOutProduct();
    {
        // Pauses of 10 ms keep the registry phase long enough to be caught half-way.
        ChildProcess wizard = StartWizard("0.1");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int left = kKeyCount;
        while (left == kKeyCount && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            left = KeysLeft();
        }
        wizard.kill(SIGKILL);
        EXPECT_EQ(wizard.wait(), 128 + SIGKILL);
    }
    const int leftAfterKill = KeysLeft();
    ASSERT_LT(leftAfterKill, kKeyCount) << "the run never reached its registry phase";
    ASSERT_GT(leftAfterKill, 0) << "the run ended before it could be interrupted";
    const auto integrity = m_machine.machine().registry().integrityCheck();
    ASSERT_TRUE(integrity);
    EXPECT_EQ(*integrity, "ok");

    ChildProcess second = StartWizard("0");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(KeysLeft(), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(m_machine.exists("C:\\Program Files\\Interrupted\\f" + std::to_string(i) + ".dat"));
    }
}

// Whether this process holds the file open (the worker runs in it): looked up in /proc, so
// that looking never takes a share of the file itself.
bool HeldOpenHere(const std::filesystem::path& file)
{
    const std::filesystem::path target = std::filesystem::canonical(file);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == target) {
            return true;
        }
    }
    return false;
}

// The registry scan holds the manifest open without sharing while the worker waits on the
// registry: a delete from outside is refused, and the run still ends with every entry done.
TEST_F(InterruptedRun, ManifestHeldByTheRunningScanCannotBeDeletedAndTheRunCompletes)
{
    LayOutProduct();
    const std::filesystem::path manifest = m_machine.hostPath(ManifestPath());
    RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        ASSERT_TRUE(d.WaitEnabled(IDC_UNINSTALL));
        RegistryWriteGate gate(m_machine.machine().root());
        ASSERT_TRUE(gate.IsClosed());
        ASSERT_TRUE(d.Click(IDC_UNINSTALL));
        ASSERT_TRUE(d.WaitUntil([&] {
            const int nRows = dlg.ProgressList().GetItemCount();
            return nRows > 0 && dlg.ProgressList().GetItemText(nRows - 1, 0) == "Deleting Registry Enteries" &&
                   HeldOpenHere(manifest);
        }));
        EXPECT_FALSE(DeleteFileA(ManifestPath().c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        gate.Open();
        ASSERT_TRUE(WaitForRunEnd(d, dlg));
        d.Close();
    });
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_TRUE(std::filesystem::exists(manifest));
}

}  // namespace
