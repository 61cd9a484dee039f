// A program's run under the automation script VANTREL_AUTOMATION names, for an entry point:
// the program's code runs on the calling thread while the script's part for this program
// drives it. Without the variable the code simply runs, and nothing of the script engine
// takes part.
#pragma once

#include <functional>
#include <string>

namespace afx::automation {

enum class ScriptedRun {
    Succeeded = 0,
    CannotStart = 2,  // the script cannot be read or is wrong; the program did not run
    Failed = 3,       // a step failed; the dialogs still open were ended with IDABORT
};

// program: the executable's name (e.g. "Vantrel.exe"), which picks the script's section.
ScriptedRun RunScripted(const std::string& program, const std::function<void()>& body);

}  // namespace afx::automation
