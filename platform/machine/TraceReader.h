// Reading the trace back (tools and tests): one parsed JSON object per line.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace machine {

struct TraceEvent {
    std::string line;
    nlohmann::json value;
    std::string call() const { return value.value("call", std::string()); }
    // An argument of the call; JSON null when the line has none of that name.
    const nlohmann::json& arg(const std::string& name) const;
};

// Reads a trace file; lines that do not parse are skipped.
std::vector<TraceEvent> readTrace(const std::filesystem::path& file);

} // namespace machine
