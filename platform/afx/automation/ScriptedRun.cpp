/*
 * Runs a program's body either directly or under a script. When VANTREL_AUTOMATION is unset or
 * empty, the body runs with no script machinery. Otherwise the script is loaded for this program's
 * section and the body runs through DriveSession while the script drives it from the session's
 * other thread. The result is mapped to a ScriptedRun value.
 */
#include "afx/automation/ScriptedRun.h"

#include "afx/automation/Automation.h"
#include "afx/automation/DriveSession.h"

#include <cstdlib>
#include <iostream>

namespace afx::automation {

ScriptedRun RunScripted(const std::string& program, const std::function<void()>& body)
{
    const char* path = std::getenv("VANTREL_AUTOMATION");
    if (path == nullptr || *path == '\0') {
        body();
        return ScriptedRun::Succeeded;
    }
    std::string error;
    std::optional<Automation> script = Automation::Load(path, program, error);
    if (!script) {
        std::cerr << program << ": " << error << std::endl;
        return ScriptedRun::CannotStart;
    }
    bool failed = false;
    // The last argument is false, so dialogs left open after a successful script are not ended by
    // the session. A failed script ends them itself with IDABORT so that the body can return.
    DriveSession::Run(
        body,
        [&](testing::Driver& driver) {
            if (!script->Run(driver, std::cout, std::cerr)) {
                failed = true;
                DriveSession::EndOpenDialogs(IDABORT);
            }
        },
        false);
    // Flushing here makes the script's output complete before the caller turns the result into an
    // exit code.
    std::cout.flush();
    return failed ? ScriptedRun::Failed : ScriptedRun::Succeeded;
}

}  // namespace afx::automation
