#include "machine/Trace.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace machine {

namespace {

thread_local std::uint64_t t_lastErrorSets = 0;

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
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    // One write per line: O_APPEND places it whole at the end, whoever else writes.
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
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

TraceRecord::TraceRecord(std::string_view call)
    : m_enabled(traceEnabled()), m_lastErrorSetsAtStart(t_lastErrorSets), m_call(call)
{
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
    auto machine = Machine::current();
    if (!machine) {
        return;
    }
    std::string line = "{\"time\":\"" + timestamp() + "\",\"pid\":" + std::to_string(::getpid()) +
                       ",\"tid\":" + std::to_string(::syscall(SYS_gettid)) + ",\"call\":";
    appendJsonString(line, m_call);
    line += ",\"args\":{" + m_args + "}" + m_tail + "}\n";
    appendLine(machine->tracePath(), line);
}

void TraceRecord::key(std::string_view name)
{
    if (!m_args.empty()) {
        m_args += ',';
    }
    appendJsonString(m_args, name);
    m_args += ':';
}

TraceRecord& TraceRecord::arg(std::string_view name, const char* ansi)
{
    if (!m_enabled) {
        return *this;
    }
    if (!ansi) {
        return argJson(name, "null");
    }
    return arg(name, std::string_view(ansi));
}

TraceRecord& TraceRecord::arg(std::string_view name, std::string_view ansi)
{
    if (m_enabled) {
        key(name);
        appendJsonString(m_args, ansiToUtf8(ansi));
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

TraceRecord& TraceRecord::argJson(std::string_view name, std::string_view json)
{
    if (m_enabled) {
        key(name);
        m_args += json;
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
        appendJsonString(m_tail, ansiToUtf8(ansi));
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

std::vector<TraceEvent> readTrace(const std::filesystem::path& file)
{
    std::vector<TraceEvent> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto value = JsonValue::parse(line);
        if (value && value->isObject()) {
            events.push_back({line, std::move(*value)});
        }
    }
    return events;
}

} // namespace machine
