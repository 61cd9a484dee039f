// The test program under a real X server (Xvfb) with the xcb platform.
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

TEST(XcbSmoke, TheTestDialogRunsOnAnXServer)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    TestMachine machine;
    QTemporaryDir dir;
    // Xvfb picks a free display and writes its number to standard output.
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(10000));
    std::string display;
    // The loop reads until a newline arrives; a 30-second wait with no output ends the loop, and
    // the check below fails.
    while (display.find('\n') == std::string::npos && server.waitForReadyRead(30000)) {
        display += server.readAllStandardOutput().toStdString();
    }
    ASSERT_NE(display.find('\n'), std::string::npos) << "Xvfb gave no display number";
    // Output such as "99\n" becomes ":99".
    display = ":" + display.substr(0, display.find('\n'));

    const std::string png = dir.filePath("xcb.png").toStdString();
    const std::string script = dir.filePath("script.txt").toStdString();
    // The script waits for the dialog, clicks button 103 once it is enabled, waits for list 105 to
    // hold one row, saves a screenshot and presses Escape.
    std::ofstream(script) << "timeout 60\nwait-dialog \"Framework Test\"\nwait-enabled 103\nclick 103\n"
                             "wait-rows 105 1\nscreenshot "
                          << png << "\nkey escape\n";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    // With no forced platform and no Wayland display, Qt falls back to xcb on the DISPLAY set
    // above.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("VANTREL_AUTOMATION", QString::fromStdString(script));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QString::fromLatin1(VANTREL_BIN_DIR "/AfxTestProgram.exe"), {});
    // If the program runs past 120 seconds it is killed and reaped before the server stops, so
    // neither process outlives the test.
    const bool ended = program.waitForFinished(120000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    server.terminate();
    server.waitForFinished(10000);
    // This check comes after the cleanup, so a timeout still leaves no Xvfb behind.
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Escape ends the dialog with IDCANCEL, which is 2.
    EXPECT_NE(program.readAllStandardOutput().toStdString().find("result 2"), std::string::npos);
    // The screenshot is the 300 by 195 client area.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(300, 195));
}

}  // namespace
