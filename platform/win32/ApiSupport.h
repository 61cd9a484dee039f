// Helpers shared by the API functions: the current machine and the trace's closing fields.
#pragma once

#include "machine/Machine.h"
#include "machine/Trace.h"
#include "win32/Types.h"

#include <memory>
#include <string>
#include <string_view>

namespace win32 {

// The current machine; null with the last error set when there is none.
std::shared_ptr<machine::Machine> currentMachine();

// Writes `ok` as the call's result and, when it failed, the last error if the call set one;
// returns `ok`.
BOOL finishBool(machine::TraceRecord& trace, BOOL ok);
// Same for calls that return a count or code, failing when `failed`.
std::int64_t finishValue(machine::TraceRecord& trace, std::int64_t value, bool failed);

// Copies `text` with its terminator into a caller's buffer of `size` bytes when it fits.
// Returns false (buffer untouched) when it does not.
bool copyOut(std::string_view text, char* buffer, size_t size);

// The ANSI functions take paths of fewer than MAX_PATH characters (a double-byte character
// counts once); CreateDirectoryA leaves room for an 8.3 name (MAX_PATH - 12). Longer paths
// fail with ERROR_FILENAME_EXCED_RANGE before anything is touched.
constexpr size_t kMaxAnsiPath = 260;
constexpr size_t kMaxAnsiFolderPath = kMaxAnsiPath - 12;
bool fitsAnsiPath(std::string_view ansiPath, size_t limit = kMaxAnsiPath);

// The position of the last path separator in ANSI text, honouring double-byte characters of
// the machine's code page (a trail byte 0x5C is no separator); npos when there is none.
size_t lastSeparator(std::string_view ansiPath);

// A file-search mask against a name, both folded: '*' any run, '?' one character, "*.*"
// every name, and "name.*" also a name without a dot.
bool matchesMask(const std::string& foldedMask, const std::string& foldedName);

} // namespace win32
