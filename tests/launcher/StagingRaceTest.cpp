// Races against the hand-over: a program planted under the staged wizard's name while the
// launcher copies, and two launchers started at the same moment. The programs that get started
// are copies of this test program in a helper role, each marked at its end, so that a run
// tells which file was started.
#include "UninstallerDlg.h"
#include "afx/testing/Testing.h"
#include "machine/Process.h"
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProductFolder = "C:\\Program Files\\Sample Works\\Sample";
const std::string kRunsFile = "C:\\runs.txt";
const std::string kMarkerPrefix = "#marker:";
constexpr auto kLimit = 60s;

std::string ReadHostFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Helper: a started program. Appends the marker at the end of its own executable to
// C:\runs.txt, then keeps running (holding its image) until C:\release exists.
int RecordRun(const std::vector<std::string>&)
{
    // The marker is in the last bytes of the image.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    in.seekg(-64, std::ios::end);
    const std::string tail(std::istreambuf_iterator<char>(in), {});
    const std::size_t at = tail.rfind(kMarkerPrefix);
    const std::string line = (at == std::string::npos ? std::string("unmarked") : tail.substr(at + kMarkerPrefix.size())) + "\n";
    HANDLE runs = CreateFileA(kRunsFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    SetFilePointer(runs, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(runs, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(runs);
    WaitUntil([] { return GetFileAttributesA("C:\\release") != INVALID_FILE_ATTRIBUTES; }, 30s);
    return 0;
}
const HelperRegistration g_recordRun("record-run", RecordRun);

// Helper: renames a prepared program onto the staged wizard's name (args[0]) whenever that
// name is free, from a fresh copy of args[1] each time, until stdin closes; says "ready" once
// the first copy is prepared.
int PlantLoop(const std::vector<std::string>& args)
{
    const std::string staged = args.at(0);
    const std::string prepared = args.at(1);
    const std::string next = prepared + ".next";
    CopyFileA(prepared.c_str(), next.c_str(), FALSE);
    std::printf("ready\n");
    std::fflush(stdout);
    ::fcntl(0, F_SETFL, O_NONBLOCK);
    for (;;) {
        char c;
        if (::read(0, &c, 1) == 0) {
            return 0;
        }
        if (MoveFileA(next.c_str(), staged.c_str())) {
            CopyFileA(prepared.c_str(), next.c_str(), FALSE);
        }
    }
}
const HelperRegistration g_plantLoop("plant-loop", PlantLoop);

std::string TempFolder()
{
    char szTemp[MAX_PATH];
    const DWORD nLength = GetTempPathA(MAX_PATH, szTemp);
    return std::string(szTemp, nLength);
}

class StagingRaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { afx::testing::EnsureApplication(); }

    void SetUp() override
    {
        ProgramRun::AdoptOrphans();
        m_staging = TempFolder() + "$ddinstall";
        machine.writeFile(kProductFolder + "\\Uninstallerpathtn.ini", "manifest");
        PlaceMarkedProgram(kProductFolder + "\\Vantrel.exe", "wizard");
        PlaceMarkedProgram("C:\\Planter\\prepared.exe", "planted");
        fs::copy_file(fs::path(VANTREL_BIN_DIR) / "Uninstaller.exe", machine.hostPath(kProductFolder + "\\Uninstaller.exe"));
        machine::setExecutablePathForTests(machine.hostPath(kProductFolder + "\\Uninstaller.exe"));
        afx::testing::TakeMessageBoxes();
    }

    void TearDown() override
    {
        ::unsetenv("VANTREL_TEST_HELPER");
        machine::setExecutablePathForTests({});
        ReleaseStartedPrograms();
    }

    // A copy of this test program with a marker at its end (an ELF file runs the same with
    // bytes appended).
    void PlaceMarkedProgram(const std::string& windowsPath, const std::string& marker)
    {
        machine.makeFolder(windowsPath.substr(0, windowsPath.rfind('\\')));
        const fs::path host = machine.hostPath(windowsPath);
        fs::copy_file(ChildProcess::self(), host);
        std::ofstream(host, std::ios::binary | std::ios::app) << kMarkerPrefix << marker;
    }

    // What the started programs recorded, one marker per run.
    std::vector<std::string> Runs() const
    {
        std::vector<std::string> runs;
        if (!machine.exists(kRunsFile)) {
            return runs;
        }
        const std::string text = machine.readFile(kRunsFile);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            runs.push_back(text.substr(start, end - start));
        }
        return runs;
    }

    // Lets every started program end and waits for it; clears the record for the next round.
    void ReleaseStartedPrograms()
    {
        machine.writeFile("C:\\release", "");
        for (const machine::TraceEvent& start : machine.trace("ShellExecuteA")) {
            const int pid = static_cast<int>(start.arg("pid").get<std::int64_t>());
            if (pid > 0) {
                EXPECT_TRUE(ProgramRun::WaitForProcessEnd(pid, kLimit));
            }
        }
        fs::remove(machine.hostPath("C:\\release"));
        fs::remove(machine.hostPath(kRunsFile));
        machine.clearTrace();
    }

    TestMachine machine;
    std::string m_staging;
};

TEST_F(StagingRaceTest, AProgramPlantedWhileTheLauncherCopiesIsNeverStarted)
{
    // The programs the launcher starts inherit this process's environment, and so the role.
    ::setenv("VANTREL_TEST_HELPER", "record-run", 1);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The planter starts when the staging folder is there and keeps going all through.
        machine.makeFolder(m_staging);
        // Its endless attempts stay out of the trace.
        ChildProcess planter(ChildProcess::self(), {m_staging + "\\Vantrel.exe", "C:\\Planter\\prepared.exe"},
                             {{"VANTREL_TEST_HELPER", "plant-loop"}, {"VANTREL_TRACE", "0"}});
        ASSERT_EQ(planter.readLine(), "ready");

        CUninstallerDlg dlg;
        afx::testing::RunModal(dlg, [](afx::testing::Driver&) {});

        planter.closeInput();
        EXPECT_EQ(planter.wait(), 0);
        ASSERT_TRUE(WaitUntil([&] { return !Runs().empty(); }, kLimit)) << "nothing was started";
        EXPECT_EQ(Runs(), std::vector<std::string>{"wizard"});
        EXPECT_TRUE(afx::testing::TakeMessageBoxes().empty());
        ReleaseStartedPrograms();
        fs::remove_all(machine.hostPath(m_staging));
    }
}

TEST_F(StagingRaceTest, OfTwoLaunchersStartedTogetherOneStartsTheWizardTheOtherSaysItRuns)
{
    const fs::path script = machine.root() / "launchers.script";
    std::ofstream(script) << "[Uninstaller.exe]\n";
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<fs::path> logs = {machine.root() / "first.log", machine.root() / "second.log"};
        {
            const ProgramRun::Environment env = {{"VANTREL_AUTOMATION", script.string()}, {"VANTREL_TEST_HELPER", "record-run"}};
            const fs::path launcher = machine.hostPath(kProductFolder + "\\Uninstaller.exe");
            ProgramRun first(launcher, {}, env, logs[0]);
            ProgramRun second(launcher, {}, env, logs[1]);
            EXPECT_EQ(first.WaitForExit(kLimit), 0);
            EXPECT_EQ(second.WaitForExit(kLimit), 0);
        }
        ASSERT_TRUE(WaitUntil([&] { return !Runs().empty(); }, kLimit)) << "nothing was started";
        // A second wizard would have recorded itself by the time the launchers ended.
        EXPECT_EQ(Runs(), std::vector<std::string>{"wizard"});
        int refusals = 0;
        std::string said;
        for (const fs::path& log : logs) {
            const std::string text = ReadHostFile(log);
            refusals += text.find("An uninstall is already running") != std::string::npos ? 1 : 0;
            said += text;
            fs::remove(log);
        }
        EXPECT_EQ(refusals, 1) << said;
        ReleaseStartedPrograms();
        fs::remove_all(machine.hostPath(m_staging));
    }
}

}  // namespace
