/*
 * Builds each traced call's JSON line by appending JSON fragments to strings, and writes the line
 * once, in the destructor, to the current machine's trace file. A TraceRecord takes a snapshot of
 * a per-thread counter that noteLastErrorSet increments, so lastErrorSetDuringCall tells whether
 * an error was set after the record began. The arg, result and error methods do nothing when
 * tracing was off at construction.
 */
#include "machine/Trace.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machine {

namespace {

using Json = nlohmann::ordered_json;

// The counter is per thread, so a record compares only against last errors set on its own thread.
thread_local std::uint64_t t_lastErrorSets = 0;

// Gives UTC time to the microsecond: a micros value ending in 123456 gives the fraction ".123456Z"
// after the seconds text.
std::string timestamp()
{
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm utc = {};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%06lldZ", static_cast<long long>(micros % 1'000'000));
    return text;
}

void appendLine(const std::filesystem::path& file, const std::string& line)
{
    // The file is opened and closed for each line, so no descriptor stays open between calls; if
    // the open fails, the line is dropped silently.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    // One write per line: O_APPEND places it whole at the end, whoever else writes.
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}

// The library writes every JSON text of the line. Text that is not UTF-8 (never from
// ansiToUtf8, but an argument may be built elsewhere) is replaced rather than thrown from a
// destructor.
void appendJson(std::string& out, const Json& value)
{
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendJsonText(std::string& out, std::string_view text)
{
    appendJson(out, Json(text));
}

// Call and argument names are the API's identifiers, which need no escaping; each trip
// through the library's writer costs some hundred nanoseconds, and a line has many names.
void appendJsonName(std::string& out, std::string_view name)
{
    // Only names made of ASCII letters, digits and underscores bypass the library; a name
    // containing a space or a quote goes through it and is escaped.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain) {
        appendJsonText(out, name);
        return;
    }
    out += '"';
    out += name;
    out += '"';
}

} // namespace

bool traceEnabled()
{
    const char* flag = std::getenv("VANTREL_TRACE");
    return flag && flag[0] == '1';
}

void noteLastErrorSet()
{
    ++t_lastErrorSets;
}

// The flag is read once here, so changing VANTREL_TRACE during a call does not affect this record.
TraceRecord::TraceRecord(std::string_view call) : m_enabled(traceEnabled()), m_lastErrorSetsAtStart(t_lastErrorSets)
{
    if (m_enabled) {
        m_call = call;
    }
}

bool TraceRecord::lastErrorSetDuringCall() const
{
    return t_lastErrorSets != m_lastErrorSetsAtStart;
}

TraceRecord::~TraceRecord()
{
    if (!m_enabled) {
        return;
    }
    // No line is written when no machine is current, because the trace path comes from the
    // machine.
    auto machine = Machine::current();
    if (!machine) {
        return;
    }
    std::string line = "{\"time\":\"" + timestamp() + "\",\"pid\":" + std::to_string(::getpid()) +
                       ",\"tid\":" + std::to_string(::syscall(SYS_gettid)) + ",\"call\":";
    appendJsonName(line, m_call);
    // When m_tail is not empty it begins with a comma, so the result and error fields follow args
    // directly.
    line += ",\"args\":{" + m_args + "}" + m_tail + "}\n";
    appendLine(machine->tracePath(), line);
}

void TraceRecord::key(std::string_view name)
{
    // A comma goes only before the second and later keys, so m_args stays a valid object body.
    if (!m_args.empty()) {
        m_args += ',';
    }
    appendJsonName(m_args, name);
    m_args += ':';
}

TraceRecord& TraceRecord::arg(std::string_view name, const char* ansi)
{
    if (!m_enabled) {
        return *this;
    }
    if (!ansi) {
        key(name);
        m_args += "null";
        return *this;
    }
    return arg(name, std::string_view(ansi));
}

TraceRecord& TraceRecord::arg(std::string_view name, std::string_view ansi)
{
    if (m_enabled) {
        key(name);
        appendJsonText(m_args, ansiToUtf8(ansi));
    }
    return *this;
}

TraceRecord& TraceRecord::arg(std::string_view name, std::int64_t value)
{
    if (m_enabled) {
        key(name);
        m_args += std::to_string(value);
    }
    return *this;
}

TraceRecord& TraceRecord::arg(std::string_view name, const Json& value)
{
    if (m_enabled) {
        key(name);
        appendJson(m_args, value);
    }
    return *this;
}

TraceRecord& TraceRecord::result(std::int64_t value)
{
    if (m_enabled) {
        m_tail += ",\"result\":" + std::to_string(value);
    }
    return *this;
}

TraceRecord& TraceRecord::result(std::string_view ansi)
{
    if (m_enabled) {
        m_tail += ",\"result\":";
        appendJsonText(m_tail, ansiToUtf8(ansi));
    }
    return *this;
}

TraceRecord& TraceRecord::error(std::uint32_t windowsError)
{
    if (m_enabled) {
        m_tail += ",\"error\":" + std::to_string(windowsError);
    }
    return *this;
}

} // namespace machine
