#include "machine/Trace.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machine {

namespace {

using Json = nlohmann::ordered_json;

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

TraceRecord::TraceRecord(std::string_view call) : m_lastErrorSetsAtStart(t_lastErrorSets)
{
    if (!traceEnabled()) {
        return;
    }
    // The keys in the order of the line; time is filled in when the call ends.
    m_line = std::make_unique<Json>(Json::object());
    Json& line = *m_line;
    line["time"] = nullptr;
    line["pid"] = ::getpid();
    line["tid"] = ::syscall(SYS_gettid);
    line["call"] = call;
    line["args"] = Json::object();
}

bool TraceRecord::lastErrorSetDuringCall() const
{
    return t_lastErrorSets != m_lastErrorSetsAtStart;
}

TraceRecord::~TraceRecord()
{
    if (!m_line) {
        return;
    }
    auto machine = Machine::current();
    if (!machine) {
        return;
    }
    (*m_line)["time"] = timestamp();
    // Invalid UTF-8 (never from ansiToUtf8, but an argument may be built elsewhere) is
    // replaced rather than thrown from a destructor.
    std::string text = m_line->dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    appendLine(machine->tracePath(), text);
}

Json& TraceRecord::args()
{
    return (*m_line)["args"];
}

TraceRecord& TraceRecord::arg(std::string_view name, const char* ansi)
{
    if (!m_line) {
        return *this;
    }
    if (!ansi) {
        return arg(name, Json(nullptr));
    }
    return arg(name, std::string_view(ansi));
}

TraceRecord& TraceRecord::arg(std::string_view name, std::string_view ansi)
{
    if (m_line) {
        args()[std::string(name)] = ansiToUtf8(ansi);
    }
    return *this;
}

TraceRecord& TraceRecord::arg(std::string_view name, std::int64_t value)
{
    if (m_line) {
        args()[std::string(name)] = value;
    }
    return *this;
}

TraceRecord& TraceRecord::arg(std::string_view name, const Json& value)
{
    if (m_line) {
        args()[std::string(name)] = value;
    }
    return *this;
}

TraceRecord& TraceRecord::result(std::int64_t value)
{
    if (m_line) {
        (*m_line)["result"] = value;
    }
    return *this;
}

TraceRecord& TraceRecord::result(std::string_view ansi)
{
    if (m_line) {
        (*m_line)["result"] = ansiToUtf8(ansi);
    }
    return *this;
}

TraceRecord& TraceRecord::error(std::uint32_t windowsError)
{
    if (m_line) {
        (*m_line)["error"] = windowsError;
    }
    return *this;
}

} // namespace machine
