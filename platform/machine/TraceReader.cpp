/*
 * Parses a trace file line by line into events that hold each raw line and its JSON object, and
 * answers argument lookups with a shared null value.
 */
#include "machine/TraceReader.h"

#include <fstream>

namespace machine {

const nlohmann::json& TraceEvent::arg(const std::string& name) const
{
    // The lookup returns by reference, so the null it returns is static and outlives every call.
    static const nlohmann::json kNull;
    auto args = value.find("args");
    if (args == value.end() || !args->is_object()) {
        return kNull;
    }
    auto found = args->find(name);
    return found == args->end() ? kNull : *found;
}

std::vector<TraceEvent> readTrace(const std::filesystem::path& file)
{
    std::vector<TraceEvent> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A line cut short by a process killed mid-write is skipped, not fatal.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        // Valid JSON that is not an object, such as a bare number, is also dropped.
        if (value.is_object()) {
            events.push_back({line, std::move(value)});
        }
    }
    return events;
}

} // namespace machine
