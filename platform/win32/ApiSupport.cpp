/*
 * Helpers shared by the API entry points: file-mask matching, fetching the current machine,
 * finishing a call's trace record, copying strings into caller buffers and scanning ANSI paths by
 * the current code page's lead bytes.
 */
#include "win32/ApiSupport.h"

#include "machine/CodePage.h"
#include "win32/Errors.h"

#include <cstring>

namespace win32 {

namespace {

// Wildcard match of folded UTF-8 text: '*' any run, '?' one character.
bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    auto charLength = [](unsigned char lead) -> size_t {
        return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    };
    // starP and starN remember the last '*' and the name position it was tried from. On a mismatch
    // the star absorbs one more character and matching resumes: "a*c" against "abbc" absorbs the
    // first b, then the second, until c matches the last character.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            // A '?' consumes a whole UTF-8 sequence, measured from its lead byte; a byte that is
            // not a valid lead counts as one.
            n += charLength(static_cast<unsigned char>(name[n]));
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += charLength(static_cast<unsigned char>(name[starN]));
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

// The platform's extras: "*.*" matches every name, and "name.*" matches a name without a dot.
bool matchesMask(const std::string& foldedPattern, const std::string& foldedName)
{
    if (foldedPattern == "*.*" || wildcardMatch(foldedPattern, foldedName)) {
        return true;
    }
    // Example: "readme.*" against "readme" is matched as "readme" with the ".*" removed; names
    // that contain a dot were already handled by the first test.
    if (foldedPattern.size() >= 2 && foldedPattern.compare(foldedPattern.size() - 2, 2, ".*") == 0 &&
        foldedName.find('.') == std::string::npos) {
        return wildcardMatch(std::string_view(foldedPattern).substr(0, foldedPattern.size() - 2), foldedName);
    }
    return false;
}


std::shared_ptr<machine::Machine> currentMachine()
{
    auto machine = machine::Machine::current();
    if (!machine) {
        // Callers get a null pointer with ERROR_NOT_READY as the last error.
        SetLastError(ERROR_NOT_READY);
    }
    return machine;
}

BOOL finishBool(machine::TraceRecord& trace, BOOL ok)
{
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(ok));
        // When no fresh last error was set, the line gets a result but no error field.
        if (!ok && trace.lastErrorSetDuringCall()) {
            trace.error(GetLastError());
        }
    }
    return ok;
}

std::int64_t finishValue(machine::TraceRecord& trace, std::int64_t value, bool failed)
{
    if (trace.enabled()) {
        trace.result(value);
        if (failed && trace.lastErrorSetDuringCall()) {
            trace.error(GetLastError());
        }
    }
    return value;
}

bool copyOut(std::string_view text, char* buffer, size_t size)
{
    // There must be room for the terminator: "abc" fits only when size is at least 4. When the
    // copy is refused, the buffer is left unwritten.
    if (!buffer || text.size() + 1 > size) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

bool fitsAnsiPath(std::string_view ansiPath, size_t limit)
{
    unsigned codePage = machine::currentCodePage();
    size_t characters = 0;
    for (size_t i = 0; i < ansiPath.size(); ++i, ++characters) {
        // A lead byte and its trail byte count as one character, and a lead byte at the very end
        // counts alone; the test is strict, so limit must exceed the count.
        if (machine::isLeadByte(codePage, static_cast<unsigned char>(ansiPath[i])) && i + 1 < ansiPath.size()) {
            ++i;
        }
    }
    return characters < limit;
}

size_t lastSeparator(std::string_view ansiPath)
{
    unsigned codePage = machine::currentCodePage();
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < ansiPath.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ansiPath[i]);
        // Skipping the trail byte keeps a trail byte that equals a backslash from being taken as a
        // separator.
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
