// The trace: with VANTREL_TRACE=1, every call that reads or changes the machine appends one
// JSON line to the machine's trace.jsonl:
//
//   {"time":"2024-05-01T10:00:00.123456Z","pid":41,"tid":41,"call":"DeleteFileA",
//    "args":{"lpFileName":"C:\\x.txt"},"result":0,"error":5}
//
// Each line is written with one append, so lines of several processes and threads never
// interleave. Strings are the ANSI arguments converted to UTF-8.
#pragma once

#include "machine/Error.h"
#include "machine/Json.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

bool traceEnabled();

// The API layer calls this each time it sets the calling thread's last error. A record notes
// the thread's count when its call begins, so that a failed call logs the error it set
// itself, never one left over from an earlier call.
void noteLastErrorSet();

// Collects one call's line and appends it when destroyed. Does nothing (and costs nothing
// beyond a flag test) while tracing is off.
class TraceRecord {
public:
    explicit TraceRecord(std::string_view call);
    ~TraceRecord();
    TraceRecord(const TraceRecord&) = delete;
    TraceRecord& operator=(const TraceRecord&) = delete;

    bool enabled() const { return m_enabled; }
    TraceRecord& arg(std::string_view name, const char* ansi); // null pointer as JSON null
    TraceRecord& arg(std::string_view name, std::string_view ansi);
    TraceRecord& arg(std::string_view name, std::int64_t value);
    TraceRecord& argJson(std::string_view name, std::string_view json); // already JSON
    TraceRecord& result(std::int64_t value);
    TraceRecord& result(std::string_view ansi);
    TraceRecord& error(std::uint32_t windowsError);
    // True when the last error was set since this record began.
    bool lastErrorSetDuringCall() const;

private:
    void key(std::string_view name);

    bool m_enabled;
    std::uint64_t m_lastErrorSetsAtStart = 0;
    std::string m_call;
    std::string m_args;
    std::string m_tail;
};

struct TraceEvent {
    std::string line;
    JsonValue value;
    const std::string& call() const { return value["call"].asString(); }
};

// Reads a trace file; lines that do not parse are skipped.
std::vector<TraceEvent> readTrace(const std::filesystem::path& file);

} // namespace machine
