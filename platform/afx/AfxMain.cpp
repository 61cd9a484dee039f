// The framework's entry point: the program's own code starts in its application object's
// InitInstance, as on the platform.
#include "afx/Backend.h"
#include "afx/MessageBoxes.h"
#include "afx/ModalStack.h"
#include "afx/UiThread.h"
#include "afx/WinApp.h"
#include "afx/automation/Automation.h"
#include "afx/automation/DriveSession.h"
#include "machine/Machine.h"
#include "machine/Process.h"

#include <cstdlib>
#include <iostream>

namespace {

constexpr int kCannotStart = 2;
constexpr int kAutomationFailed = 3;

}  // namespace

int main(int argc, char** argv)
{
    machine::attachProcess();
    const std::string program = machine::executablePath().filename().string();

    const char* scriptPath = std::getenv("VANTREL_AUTOMATION");
    const bool automated = scriptPath != nullptr && *scriptPath != '\0';
    std::optional<afx::Automation> script;
    if (automated) {
        std::string error;
        script = afx::Automation::Load(scriptPath, program, error);
        if (!script) {
            std::cerr << program << ": " << error << std::endl;
            return kCannotStart;
        }
    }

    const std::optional<std::string> display = afx::backend::ChooseDisplay(automated);
    if (!display) {
        std::cerr << program << ": no display to show the program on. " << afx::backend::NoDisplayAdvice()
                  << ", or give an automation script in VANTREL_AUTOMATION." << std::endl;
        return kCannotStart;
    }
    std::unique_ptr<afx::backend::Application> app = afx::backend::NewApplication(argc, argv, *display);
    if (!app) {
        std::cerr << program << ": the user interface could not be started" << std::endl;
        return kCannotStart;
    }

    CWinApp* theApp = AfxGetApp();
    if (theApp == nullptr) {
        std::cerr << program << ": the program has no application object" << std::endl;
        return kCannotStart;
    }

    bool automationFailed = false;
    bool machineUnusable = false;
    auto runProgram = [&] {
        // Every call of the program needs its machine. One that cannot be opened (its registry
        // store missing or damaged, say) is shown as a person sees an error, and nothing runs.
        if (auto opened = machine::Machine::openCurrent(); !opened) {
            const std::string text = "The machine cannot be used: " + opened.error().describe() + ".";
            MessageBoxA(nullptr, text.c_str(), machine::executablePath().stem().c_str(), MB_OK | MB_ICONERROR);
            machineUnusable = true;
            return;
        }
        if (theApp->InitInstance()) {
            // A program that keeps running after start-up ends when its last window closes.
            app->RunUntilLastWindowCloses();
        }
    };
    if (script) {
        // Nobody can answer on a headless run: when the script is done and a dialog is still
        // open, the run ends instead of waiting for ever.
        const bool headless = !afx::MessageBoxes::PersonCanAnswer() && app->Offscreen();
        afx::DriveSession::Run(
            runProgram,
            [&](afx::testing::Driver& driver) {
                if (!script->Run(driver, std::cout, std::cerr)) {
                    automationFailed = true;
                    afx::UiThread::Post([] { afx::ModalStack::EndAll(IDABORT); });
                    return;
                }
                driver.Sync();
                if (headless && driver.ActiveDialog() != nullptr && !afx::DriveSession::BodyFinished()) {
                    std::cerr << "automation: " << program
                              << ": the script ended while a dialog was still open; ending it" << std::endl;
                    automationFailed = true;
                }
            },
            headless);
    } else {
        runProgram();
    }

    // The program does not end under a running worker.
    afx::WaitForWorkers();
    const int code = theApp->ExitInstance();
    std::cout.flush();
    if (machineUnusable) {
        return kCannotStart;
    }
    return automationFailed ? kAutomationFailed : code;
}
