// The trace: with VANTREL_TRACE=1, every call that reads or changes the machine appends one
// JSON line to the machine's trace.jsonl:
//
//   {"time":"2024-05-01T10:00:00.123456Z","pid":41,"tid":41,"call":"DeleteFileA",
//    "args":{"lpFileName":"C:\\x.txt"},"result":0,"error":5}
//
// Each line is written with one append, so lines of several processes and threads never
// interleave. Strings are the ANSI arguments converted to UTF-8. Reading the lines back is
// TraceReader.h's part.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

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
    TraceRecord& arg(std::string_view name, const nlohmann::ordered_json& value); // already UTF-8
    TraceRecord& result(std::int64_t value);
    TraceRecord& result(std::string_view ansi);
    TraceRecord& error(std::uint32_t windowsError);
    // True when the last error was set since this record began.
    bool lastErrorSetDuringCall() const;

private:
    void key(std::string_view name);

    bool m_enabled;
    std::uint64_t m_lastErrorSetsAtStart = 0;
    // The line is put together from JSON texts that the library writes; building a tree of
    // values first would make every traced call a good deal dearer.
    std::string m_call;
    std::string m_args;
    std::string m_tail;
};

} // namespace machine
