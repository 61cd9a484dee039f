// Inputs the fuzz targets found that once broke a reader; each must now be read calmly.
#include "afx/automation/Automation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScriptCase {
    const char* name;
    std::string script;
    size_t steps;  // steps for Vantrel.exe; a script that cannot be read has none
    bool readable;
};

// A line of blanks the trim does not know (vertical tab, form feed) used to reach for the
// first word of an empty list.
TEST(AutomationScriptFinding, LinesOfOtherBlanksAreBlankLines)
{
    const ScriptCase cases[] = {
        {"vertical tab alone", "\v\n", 0, true},
        {"form feed alone", "\f\r\n", 0, true},
        {"between two steps", "print \"a\"\n \v \n print \"b\"\n", 2, true},
        {"in a section", "[Vantrel.exe]\n\f\v\nclose\n", 1, true},
        {"a word after it", "\vbogus\n", 0, false},
    };
    for (const ScriptCase& c : cases) {
        std::string error;
        const auto parsed = afx::Automation::Parse(c.script, "Vantrel.exe", error);
        EXPECT_EQ(parsed.has_value(), c.readable) << c.name << ": " << error;
        if (parsed) {
            EXPECT_EQ(parsed->Steps().size(), c.steps) << c.name;
        } else {
            EXPECT_NE(error.find("line 1"), std::string::npos) << c.name << ": " << error;
        }
    }
}

}  // namespace
