// The automation script reader, for each program a script may hold a section for.
#include "FuzzMachine.h"

#include "afx/automation/Automation.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseFreshMachine(FUZZ_CODE_PAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script(fuzz::AsText(data, size));
    for (const char* program : {"Vantrel.exe", "Uninstaller.exe"}) {
        std::string error;
        const auto parsed = afx::Automation::Parse(script, program, error);
        // Either steps or a reason, never neither.
        fuzz::Require(parsed.has_value() || !error.empty());
    }
    return 0;
}
