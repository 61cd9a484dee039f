// Internal: the Qt application of a program or a test process. One widget style (Fusion),
// device pixel ratio 1 and fixed system colours, so that what tests grab is the same on
// every machine. The platform: QT_QPA_PLATFORM when set; else xcb with an X display, wayland
// with only a Wayland display, offscreen with none.
#pragma once

#include <QApplication>

#include <memory>
#include <optional>
#include <string>

namespace afx {

class HostApplication {
public:
    // The Qt platform to use; none when there is no display, QT_QPA_PLATFORM is not set
    // and `headlessAllowed` is false (nobody could see or drive the program).
    static std::optional<std::string> ChoosePlatform(bool headlessAllowed);
    // Sets the environment for the platform and creates the application.
    static std::unique_ptr<QApplication> Create(int& argc, char** argv, const std::string& platform);
    // Style, palette, the cross-thread receiver and the shell's error sink.
    static void Install();
    // Puts a top-level window in front of the others and gives it the focus. The offscreen
    // and minimal platforms have no stacking (and would warn on the terminal at every
    // raise), so there the window is only activated.
    static void BringToFront(QWidget* window);
};

}  // namespace afx
