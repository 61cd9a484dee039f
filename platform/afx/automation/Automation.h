// Internal: automation scripts (VANTREL_AUTOMATION names the file; the language is described
// in docs/automation.md). A script drives the program it runs in through the test driver, so
// a script acts exactly as a person would. A program started by another program inherits the
// variable and runs the part of the script meant for it, found by its executable's name.
#pragma once

#include "afx/automation/Driver.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace afx {

class Automation {
public:
    struct Step {
        int line = 0;
        std::string command;
        std::vector<std::string> args;
    };

    // The steps of `script` for the program named `program` (e.g. "Vantrel.exe"); an error
    // message instead for a script that cannot be read or parsed.
    static std::optional<Automation> Parse(const std::string& script, const std::string& program, std::string& error);
    static std::optional<Automation> Load(const std::string& path, const std::string& program, std::string& error);

    // Runs the steps; false (with the reason on `err`) when a step fails. Writes to `out`
    // what dump, print and follow-rows produce.
    bool Run(testing::Driver& driver, std::ostream& out, std::ostream& err);

    const std::vector<Step>& Steps() const { return m_steps; }

private:
    bool RunStep(const Step& step, testing::Driver& driver, std::ostream& out, std::string& failure);

    std::vector<Step> m_steps;
    std::string m_program;
};

}  // namespace afx
