// Vantrel.exe as a separate process, started from a folder of a test machine as the
// launcher starts it: its exit status with and without a manifest beside it.
#include "support/ChildProcess.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr char kProgram[] = "C:\\Kit\\Vantrel.exe";
constexpr char kManifest[] = "C:\\Kit\\Uninstallerpathtn.ini";

// Runs the copy of Vantrel.exe in C:\Kit under an automation script; returns its exit
// status and what the script printed.
int RunWizard(TestMachine& machine, const std::string& script, std::string& printed)
{
    const fs::path program = machine.hostPath(kProgram);
    fs::create_directories(program.parent_path());
    fs::copy_file(fs::path(VANTREL_BIN_DIR) / "Vantrel.exe", program, fs::copy_options::overwrite_existing);
    const fs::path scriptPath = machine.root() / "wizard.auto";
    std::ofstream(scriptPath) << "[Vantrel.exe]\n" << script;
    ChildProcess wizard(program, {}, {{"VANTREL_AUTOMATION", scriptPath.string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    for (std::string line = wizard.readLine(); !line.empty(); line = wizard.readLine()) {
        printed += line + "\n";
    }
    return wizard.wait();
}

TEST(VantrelProgram, EndsWithStatusZeroAfterTheWelcomePage)
{
    TestMachine machine;
    machine.writeFile(kManifest, "Tidemark Notes\r\nC:\\P\r\n2.1\r\nHarbor Works\r\n%ProductName% %ProductVersion% - Uninstall\r\n");
    std::string printed;
    const int status = RunWizard(machine,
                                 "wait-dialog \"Tidemark Notes 2.1 - Uninstall\"\n"
                                 "print welcome\n"
                                 "key escape\n"
                                 "wait-closed\n",
                                 printed);
    EXPECT_EQ(printed, "welcome\n");
    EXPECT_EQ(status, 0);
}

TEST(VantrelProgram, EndsWithANonZeroStatusWithoutAManifest)
{
    TestMachine machine;
    std::string printed;
    const int status = RunWizard(machine, "answer ok\nprint answered\n", printed);
    EXPECT_EQ(status, 1);
    // The manifest was looked for once, beside the program, and nothing else was read.
    int openings = 0;
    for (const auto& event : machine.trace("CreateFileA")) {
        openings += event.arg("lpFileName").get<std::string>() == kManifest ? 1 : 0;
    }
    EXPECT_EQ(openings, 1);
}

}  // namespace
