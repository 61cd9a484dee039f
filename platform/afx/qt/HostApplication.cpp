/*
 * Starts the Qt side of the program: ChoosePlatform picks a Qt platform plugin from the
 * environment, Create builds the QApplication with scaling pinned to 96 dpi, then Install sets the
 * Fusion style, a palette of the platform's system colours, the dialog font and the error sinks.
 * The backend functions wrap this as an Application whose RunUntilLastWindowCloses enters Qt's
 * event loop.
 */
#include "afx/qt/HostApplication.h"

#include "afx/Backend.h"
#include "afx/GdiTable.h"
#include "afx/qt/QtGdi.h"
#include "afx/UiThread.h"
#include "afx/WinApp.h"
#include "afx/WinUser.h"
#include "afx/core/Exceptions.h"
#include "win32/Shell.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cstdlib>

namespace afx {
namespace {

bool HasEnv(const char* name)
{
    // An empty variable counts as unset.
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

void ShowFileOperationError(HWND owner, LPCSTR title, LPCSTR message)
{
    MessageBoxA(owner, message, title, MB_OK | MB_ICONERROR);
}

int ShowExceptionReport(LPCSTR text, UINT type)
{
    return AfxMessageBox(text, type);
}

}  // namespace

std::optional<std::string> HostApplication::ChoosePlatform(bool headlessAllowed)
{
    // Order of choice: an explicit QT_QPA_PLATFORM, then X11 through DISPLAY, then Wayland; with
    // both displays set, xcb wins.
    if (HasEnv("QT_QPA_PLATFORM")) {
        return std::string(std::getenv("QT_QPA_PLATFORM"));
    }
    if (HasEnv("DISPLAY")) {
        return std::string("xcb");
    }
    if (HasEnv("WAYLAND_DISPLAY")) {
        return std::string("wayland");
    }
    if (headlessAllowed) {
        return std::string("offscreen");
    }
    return std::nullopt;
}

std::unique_ptr<QApplication> HostApplication::Create(int& argc, char** argv, const std::string& platform)
{
    // One device pixel per pixel, whatever the screen says. The platform choice is this
    // process's own: a program it starts (the wizard started by the launcher) chooses again.
    const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray previousPlatform = qgetenv("QT_QPA_PLATFORM");
    // Qt reads these variables while the QApplication is constructed, so they are set before it
    // and QT_QPA_PLATFORM is put back right after.
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_FONT_DPI", "96");
    // Qt takes this policy only before the application object exists.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    auto app = std::make_unique<QApplication>(argc, argv);
    if (hadPlatform) {
        qputenv("QT_QPA_PLATFORM", previousPlatform);
    } else {
        qunsetenv("QT_QPA_PLATFORM");
    }
    // Install needs the QApplication to exist, for the style, palette and font.
    Install();
    return app;
}

void HostApplication::Install()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The platform's classic colours, not the host theme's.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, ToQColor(SysColor(COLOR_3DFACE)));
    palette.setColor(QPalette::Button, ToQColor(SysColor(COLOR_3DFACE)));
    palette.setColor(QPalette::Base, ToQColor(SysColor(COLOR_WINDOW)));
    palette.setColor(QPalette::WindowText, ToQColor(SysColor(COLOR_WINDOWTEXT)));
    palette.setColor(QPalette::ButtonText, ToQColor(SysColor(COLOR_BTNTEXT)));
    palette.setColor(QPalette::Text, ToQColor(SysColor(COLOR_WINDOWTEXT)));
    palette.setColor(QPalette::Highlight, ToQColor(SysColor(COLOR_HIGHLIGHT)));
    palette.setColor(QPalette::HighlightedText, ToQColor(SysColor(COLOR_HIGHLIGHTTEXT)));
    // The calls above without a group set every group; these then give disabled text the grey.
    palette.setColor(QPalette::Disabled, QPalette::Text, ToQColor(SysColor(COLOR_GRAYTEXT)));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(SysColor(COLOR_GRAYTEXT)));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(SysColor(COLOR_GRAYTEXT)));
    QApplication::setPalette(palette);
    QApplication::setFont(DialogFont("MS Shell Dlg", 8));
    // Closing a dialog must not end the event loop; RunUntilLastWindowCloses turns quitting back
    // on.
    QApplication::setQuitOnLastWindowClosed(false);
    UiThread::Attach();
    SetFileOperationErrorSink(&ShowFileOperationError);
    AfxSetExceptionReportSink(&ShowExceptionReport);
}

void HostApplication::BringToFront(QWidget* window)
{
    const QString platform = QGuiApplication::platformName();
    // Raising is skipped on the offscreen and minimal platforms; activation is asked for on every
    // platform.
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        window->raise();
    }
    window->activateWindow();
}

namespace backend {
namespace {

class QtApplication final : public Application {
public:
    QtApplication(std::unique_ptr<QApplication> app, std::string platform)
        : m_app(std::move(app)), m_platform(std::move(platform))
    {
    }

    bool Offscreen() const override { return m_platform == "offscreen"; }

    void RunUntilLastWindowCloses() override
    {
        QApplication::setQuitOnLastWindowClosed(true);
        // With no top-level widget there is nothing whose closing would end exec, so it is not
        // entered.
        if (!QApplication::topLevelWidgets().isEmpty()) {
            QApplication::exec();
        }
    }

private:
    // Owns the QApplication, which lives as long as this object.
    std::unique_ptr<QApplication> m_app;
    std::string m_platform;
};

}  // namespace

std::optional<std::string> ChooseDisplay(bool headlessAllowed)
{
    return HostApplication::ChoosePlatform(headlessAllowed);
}

std::string NoDisplayAdvice()
{
    return "Set DISPLAY (or WAYLAND_DISPLAY), run it with QT_QPA_PLATFORM=offscreen";
}

std::unique_ptr<Application> NewApplication(int& argc, char** argv, const std::string& display)
{
    std::unique_ptr<QApplication> app = HostApplication::Create(argc, argv, display);
    // A null application gives a null Application.
    if (!app) {
        return nullptr;
    }
    // The display name is kept so Offscreen can answer later.
    return std::make_unique<QtApplication>(std::move(app), display);
}

}  // namespace backend
}  // namespace afx
