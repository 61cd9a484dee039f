// The machine's environment, as ExpandEnvironmentStringsA and GetEnvironmentVariableA see
// it: the machine-wide, user and session values of the registry, never the host's
// environment. Names are case-insensitive.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace machine {

class Machine;

class Environment {
public:
    // Reads the three registry keys now; REG_EXPAND_SZ values come expanded.
    static Environment load(const Machine& machine);

    std::optional<std::string> get(std::string_view utf8Name) const;

    // Replaces each %NAME% whose NAME is known; unknown references stay as written. `isLead`
    // tells the lead bytes of double-byte characters, so a trail byte never counts as '%'.
    static std::string expand(std::string_view text,
                              const std::function<std::optional<std::string>(std::string_view)>& lookup,
                              const std::function<bool(unsigned char)>& isLead);

private:
    std::map<std::string, std::string> m_values; // folded name -> UTF-8 value
};

} // namespace machine
