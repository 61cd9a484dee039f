#include "Parity.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace parity {
namespace {

std::string currentTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
}

// Tabs and line ends would break the record's lines; other bytes that do not print would not
// show in a diff.
std::string escaped(const std::string& text)
{
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Labels of the cases this build runs but does not judge: the file named at build time (the
// known deviations of the reference implementation, for the Windows build under Wine only).
const std::set<std::string>& unjudged()
{
    static const std::set<std::string> labels = [] {
        std::set<std::string> out;
        std::ifstream in(VANTREL_UNJUDGED_CASES);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != '#') {
                out.insert(line.substr(0, line.find('\t')));
            }
        }
        return out;
    }();
    return labels;
}

} // namespace

std::string label(std::string_view caseName)
{
    return currentTest() + "/" + escaped(std::string(caseName));
}

bool writeLine(std::string_view caseName, const std::string& observed)
{
    // The first line of a test starts its file afresh.
    static std::string openFor;
    const std::string test = currentTest();
    const std::filesystem::path folder = ChildProcess::self().parent_path() / "parity";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / (test + ".txt"), openFor == test ? std::ios::app : std::ios::trunc);
    openFor = test;
    const std::string line = label(caseName);
    out << line << '\t' << escaped(observed) << '\n';
    if (!out) {
        ADD_FAILURE() << "cannot record " << line;
    }
    return unjudged().count(line) == 0;
}

} // namespace parity
