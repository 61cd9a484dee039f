// What each conformance case observed, one line under a stable label, written on both targets
// so that tests/conformance/compare-parity can set the two records side by side.
//
// The record of one test goes to parity/<Suite>.<Test>.txt beside the test program, rewritten
// by each run of that test. A label is "<Suite>.<Test>/<case>".
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace parity {

std::string label(std::string_view caseName);
// Writes the line; false when this target's run lists the case as a known deviation of the
// reference implementation, whose results are recorded but not judged.
bool writeLine(std::string_view caseName, const std::string& observed);

template <typename... Values>
std::string describe(const Values&... values)
{
    std::ostringstream text;
    const char* separator = "";
    ((text << separator << values, separator = " "), ...);
    return text.str();
}

} // namespace parity

// Records the observed values of case `caseName`; true when the case is to be judged here.
template <typename... Values>
bool recordCase(std::string_view caseName, const Values&... values)
{
    return parity::writeLine(caseName, parity::describe(values...));
}
