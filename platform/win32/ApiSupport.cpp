#include "win32/ApiSupport.h"

#include "machine/CodePage.h"
#include "win32/Errors.h"

#include <cstring>

namespace win32 {

std::shared_ptr<machine::Machine> currentMachine()
{
    auto machine = machine::Machine::current();
    if (!machine) {
        SetLastError(ERROR_NOT_READY);
    }
    return machine;
}

BOOL finishBool(machine::TraceRecord& trace, BOOL ok)
{
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(ok));
        if (!ok) {
            trace.error(GetLastError());
        }
    }
    return ok;
}

std::int64_t finishValue(machine::TraceRecord& trace, std::int64_t value, bool failed)
{
    if (trace.enabled()) {
        trace.result(value);
        if (failed) {
            trace.error(GetLastError());
        }
    }
    return value;
}

bool copyOut(std::string_view text, char* buffer, size_t size)
{
    if (!buffer || text.size() + 1 > size) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

size_t lastSeparator(std::string_view ansiPath)
{
    unsigned codePage = machine::currentCodePage();
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < ansiPath.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ansiPath[i]);
        if (machine::isLeadByte(codePage, c) && i + 1 < ansiPath.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            found = i;
        }
    }
    return found;
}

} // namespace win32
