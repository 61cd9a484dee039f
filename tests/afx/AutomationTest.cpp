/*
 * Tests afx::Automation in two ways. The first tests parse scripts in memory: each [Program.exe]
 * section holds the steps for that program, and errors come back as "line N: ..." messages. The
 * run tests start AfxTestProgram.exe as a child process, with the script written to a temporary
 * file and named in VANTREL_AUTOMATION, then check its exit code, its standard output and error,
 * and the JSON dump and screenshot it writes. The runs expect exit code 0 when every step
 * succeeds, 3 when a step fails or the dialog is left open, and 2 when there is neither a display
 * nor a script.
 */
#include "afx/automation/Automation.h"
#include <nlohmann/json.hpp>
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

// ---- The language, read without running anything

std::vector<std::string> Commands(const afx::Automation& a)
{
    // Only the command names are kept, which is all the section tests compare.
    std::vector<std::string> out;
    for (const auto& step : a.Steps()) {
        out.push_back(step.command);
    }
    return out;
}

TEST(AutomationScript, SectionsAddressProgramsByExecutableName)
{
    // The script mixes a comment, a blank line, a CR LF line ending and steps before any section.
    const std::string script =
        "# comment\n"
        "timeout 5\n"
        "\n"
        "[Uninstaller.exe]\n"
        "click 1\n"
        "[vantrel]\n"
        "wait-visible 1004\r\n"
        "key alt+space\n";
    // Matching is by executable name and ignores case, and [vantrel] matches Vantrel.exe without
    // ".exe". The lines before any section apply only to a program that has no section of its own,
    // which is why Uninstaller.exe gets no timeout.
    struct Case {
        const char* program;
        std::vector<std::string> commands;
    } const cases[] = {
        {"Uninstaller.exe", {"click"}},
        {"Vantrel.exe", {"wait-visible", "key"}},
        {"VANTREL.EXE", {"wait-visible", "key"}},
        {"Other.exe", {"timeout"}},  // no section of its own: the lines before any section
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = afx::Automation::Parse(script, c.program, error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(Commands(*parsed), c.commands) << c.program;
    }
}

TEST(AutomationScript, QuotedWordsKeepTheirBlanks)
{
    std::string error;
    // Inside a quoted word, backslash-quote stands for a quote and the blanks are kept; line
    // numbers count from 1.
    const auto parsed = afx::Automation::Parse("wait-dialog \"About \\\"Vantrel\\\"\"\nprint plain\n", "X.exe", error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->Steps().size(), 2u);
    EXPECT_EQ(parsed->Steps()[0].args, std::vector<std::string>{"About \"Vantrel\""});
    EXPECT_EQ(parsed->Steps()[1].line, 2);
}

TEST(AutomationScript, LinesOfOnlyBlanksAreSkipped)
{
    std::string error;
    // Vertical tab, form feed, tab and CR count as blanks, so "print x" is the only step and keeps
    // its line number, 4.
    const auto parsed = afx::Automation::Parse("\v\n \f \n\t\r\nprint x\n", "X.exe", error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->Steps().size(), 1u);
    EXPECT_EQ(parsed->Steps()[0].line, 4);
}

TEST(AutomationScript, MistakesAreReportedWithTheirLine)
{
    struct Case {
        const char* script;
        const char* message;
    } const cases[] = {
        {"clack 1\n", "line 1: unknown command: clack"},
        {"timeout 5\nclick\n", "line 2: wrong number of arguments for click"},
        {"click one\n", "line 1: not a number: one"},
        {"key hyper+x\n", "line 1: unknown key: hyper+x"},
        {"answer maybe\n", "line 1: unknown answer: maybe"},
        {"print \"open\n", "line 1: a quoted word is not closed"},
        {"[Vantrel.exe\n", "line 1: a section is written [Program.exe]"},
        {"timeout 0\n", "line 1: not a positive number of seconds: 0"},
    };
    // On a mistake Parse gives an empty result and fills error with the line and the reason.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(afx::Automation::Parse(c.script, "Vantrel.exe", error)) << c.script;
        EXPECT_EQ(error, c.message) << c.script;
    }
}

// ---- Driving the test program in another process

struct ProgramRun {
    // Stays -1 when the program did not end normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class AutomationRunTest : public ::testing::Test {
protected:
    // An empty script leaves VANTREL_AUTOMATION as it is in base, so a test can remove it and run
    // without a script.
    ProgramRun RunProgram(const std::string& script, const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment())
    {
        QProcessEnvironment env = base;
        if (!script.empty()) {
            const std::string path = m_dir.filePath("script.txt").toStdString();
            std::ofstream(path) << script;
            env.insert("VANTREL_AUTOMATION", QString::fromStdString(path));
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QString::fromLatin1(VANTREL_BIN_DIR "/AfxTestProgram.exe"), {});
        ProgramRun run;
        // After 120 seconds the child is killed and the test fails, but its output is still
        // collected below.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end";
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    TestMachine m_machine;  // sets VANTREL_MACHINE for the child
    QTemporaryDir m_dir;
};

TEST_F(AutomationRunTest, AScriptDrivesTheProgramAsAPersonWould)
{
    // The [Other.exe] section must not run here. Two clicks on 103 are followed by a wait for two
    // rows in 105, and follow-rows 105 prints each row as it appears.
    const std::string script =
        "[Other.exe]\n"
        "click 2\n"
        "[AfxTestProgram.exe]\n"
        "timeout 60\n"
        "wait-dialog \"Framework Test\"\n"
        "wait-painted\n"
        "follow-rows 105\n"
        "click 103\n"
        "click 103\n"
        "wait-rows 105 2\n"
        "wait-text 102 \"C:\\\\Program Files\\\\Caf\xc3\xa9\"\n"
        "dump\n"
        "dump " + Path("state.json") + "\n"
        "screenshot " + Path("page.png") + "\n"
        "sysmenu 16\n"
        "print done\n"
        "key escape\n";
    const ProgramRun run = RunProgram(script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The rows printed by follow-rows, in the form "row <id> <index>: <text>".
    EXPECT_NE(run.out.find("row 105 0: row 0\nrow 105 1: row 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("done\n"), std::string::npos);
    // The program prints its result line after the dialog has ended.
    EXPECT_NE(run.out.find("result 2 ok 0 cancel 1 about 1"), std::string::npos) << run.out;

    std::ifstream file(Path("state.json"));
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Parsing does not throw; invalid JSON gives a discarded value, which the next line reports
    // together with the text.
    const nlohmann::json state = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(state.is_discarded()) << json;
    EXPECT_EQ(state.at("title").get<std::string>(), "Framework Test");
    bool sawList = false;
    for (const auto& control : state.at("controls")) {
        // get<double> reads the id whatever kind of JSON number it was stored as.
        if (control.at("id").get<double>() == 105) {
            sawList = true;
            EXPECT_EQ(control.at("class").get<std::string>(), "SysListView32");
            ASSERT_EQ(control.at("rows").size(), 2u);
            EXPECT_EQ(control.at("rows")[1][0].get<std::string>(), "row 1");
        }
        if (control.at("id").get<double>() == 104) {
            EXPECT_FALSE(control.at("enabled").get<bool>());
            EXPECT_TRUE(control.at("visible").get<bool>());
        }
    }
    EXPECT_TRUE(sawList);
    // The dump to standard output is the same state.
    EXPECT_NE(run.out.find(json.substr(0, json.size() - 1)), std::string::npos);

    QImage page(QString::fromStdString(Path("page.png")));
    EXPECT_EQ(page.size(), QSize(300, 195));
}

TEST_F(AutomationRunTest, AFailingStepEndsTheRunWithItsLine)
{
    const ProgramRun run = RunProgram("timeout 1\nwait-dialog\nwait-visible 999\nkey escape\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("line 3: wait-visible 999: the control did not become visible in time"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("result 3"), std::string::npos) << "the dialog is ended with IDABORT: " << run.out;
}

TEST_F(AutomationRunTest, AScriptThatLeavesTheDialogOpenDoesNotHangAHeadlessRun)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform shows nothing on screen, so the run can only end if the program ends
    // itself once the script is done with the dialog still open.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = RunProgram("wait-dialog\nprint shown\n", env);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("still open"), std::string::npos) << run.err;
}

TEST_F(AutomationRunTest, MessageBoxesNeverBlockAndTakeTheAnswerGiven)
{
    // The first box takes the script's answer; the second has none and takes its default
    // button (Yes), reported on standard error.
    const ProgramRun run = RunProgram("wait-dialog\nanswer no\nclick 109\nclick 103\nwait-rows 105 1\nclick 109\nkey escape\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("ask 6"), std::string::npos) << run.out;
    const std::size_t first = run.err.find("Remove every row? -> 7");
    const std::size_t second = run.err.find("Remove every row? -> 6");
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_NE(second, std::string::npos) << run.err;
    EXPECT_LT(first, second);
}

TEST_F(AutomationRunTest, WithoutDisplayOrScriptTheProgramSaysSoAndEnds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("VANTREL_AUTOMATION");
    // With neither a display nor a script the program must end with code 2 and print no result
    // line.
    const ProgramRun run = RunProgram("", env);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("result"), std::string::npos) << "InitInstance must not run";
}

}  // namespace
