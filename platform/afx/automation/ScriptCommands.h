// The commands of the automation language (docs/automation.md), in one table: each command's
// name, how many arguments it takes, how they are checked when the script is read (so that a
// typo fails at once, not in the middle of a run) and what it does.
#pragma once

#include "afx/automation/Driver.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace afx::automation {

using Args = std::vector<std::string>;

// What a running step works with, and why it failed.
struct StepContext {
    testing::Driver& driver;
    std::ostream& out;
    std::string failure;

    bool Check(bool ok, const char* what)
    {
        if (!ok) {
            failure = what;
        }
        return ok;
    }
};

struct Command {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
    std::string (*validate)(const Args&);  // empty when the arguments are fine
    bool (*run)(StepContext&, const Args&);
};

// The command of that (lower-case) name; null if the language has none.
const Command* FindCommand(const std::string& name);

std::string Lower(std::string s);

}  // namespace afx::automation
