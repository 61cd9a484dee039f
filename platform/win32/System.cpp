// Process, system folders, names, languages, environment and time.
#include "win32/System.h"

#include "machine/Clock.h"
#include "machine/CodePage.h"
#include "machine/Environment.h"
#include "machine/Process.h"
#include "win32/ApiSupport.h"
#include "win32/ErrorMapping.h"
#include "win32/Errors.h"

#include <chrono>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

using machine::TraceRecord;

namespace {

// The running program's module handle: any stable non-null value serves.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00400000));

// The folder functions' rule: the length without the terminator when it fits, else the size
// needed with the terminator (buffer untouched).
UINT folderResult(TraceRecord& trace, const std::string& text, LPSTR buffer, UINT size)
{
    // Worked example for a 10-character path: a size of 11 or more takes the copy and returns 10,
    // while a size of 10 returns 11. A result at or above the given size therefore means the
    // buffer was too small.
    if (win32::copyOut(text, buffer, size)) {
        return static_cast<UINT>(win32::finishValue(trace, static_cast<std::int64_t>(text.size()), false));
    }
    return static_cast<UINT>(win32::finishValue(trace, static_cast<std::int64_t>(text.size() + 1), false));
}

// The environment is loaded afresh on each call. The ANSI name is looked up as UTF-8 and the value
// comes back in the machine's code page. An unset variable and an empty one both give an empty
// string, so GetTempPathA passes over either.
std::string environmentValue(const machine::Machine& m, std::string_view ansiName)
{
    auto value = machine::Environment::load(m).get(machine::ansiToUtf8(m.config().codePage, ansiName));
    return value ? machine::utf8ToAnsi(m.config().codePage, *value) : std::string();
}

// Pairs a language identifier with its display name. The names are held as code page 1252 text,
// which is how VerLanguageNameA reads them.
struct LanguageName {
    WORD id;
    const char* name;
};

// The names the platform gives the languages of its usual installations.
constexpr LanguageName kLanguages[] = {
    {0x0000, "Language Neutral"},
    {0x0404, "Chinese (Traditional, Taiwan)"},
    {0x0405, "Czech (Czech Republic)"},
    {0x0406, "Danish (Denmark)"},
    {0x0407, "German (Germany)"},
    {0x0408, "Greek (Greece)"},
    {0x0409, "English (United States)"},
    {0x040b, "Finnish (Finland)"},
    {0x040c, "French (France)"},
    {0x040e, "Hungarian (Hungary)"},
    {0x0410, "Italian (Italy)"},
    {0x0411, "Japanese (Japan)"},
    {0x0412, "Korean (Korea)"},
    {0x0413, "Dutch (Netherlands)"},
    {0x0414, "Norwegian, Bokm\xe5l (Norway)"},
    {0x0415, "Polish (Poland)"},
    {0x0416, "Portuguese (Brazil)"},
    {0x0419, "Russian (Russia)"},
    {0x041d, "Swedish (Sweden)"},
    {0x041f, "Turkish (Turkey)"},
    {0x0804, "Chinese (Simplified, PRC)"},
    {0x0809, "English (United Kingdom)"},
    {0x0816, "Portuguese (Portugal)"},
    {0x0c0a, "Spanish (Spain, International Sort)"},
};

} // namespace

// Only the running program itself is known. Its host executable path is mapped to a Windows path
// on the current machine.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    TraceRecord trace("GetModuleFileNameA");
    trace.arg("nSize", static_cast<std::int64_t>(nSize));
    // A null handle and kProgramModule both mean the program; every other handle fails.
    if (hModule && hModule != kProgramModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    std::string path = m->windowsPath(machine::executablePath());
    trace.arg("path", path);
    // The path is computed before the buffer checks, so the trace records it even when the call
    // fails.
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    // It fits only when strictly shorter than nSize, which leaves room for the terminator; a
    // 20-character path with nSize 21 returns 20.
    if (path.size() < nSize) {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(win32::finishValue(trace, static_cast<std::int64_t>(path.size()), false));
    }
    // Truncated, terminated, and the full size returned with the error, as the platform does
    // since Vista.
    std::memcpy(lpFilename, path.data(), nSize - 1);
    // nSize is at least 1 here because zero was rejected above. With nSize 8 and a 20-character
    // path, 7 characters are copied, the terminator goes at index 7, and the call returns 8.
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(win32::finishValue(trace, nSize, true));
}

// Only a null name, meaning the calling program, resolves. Any named module fails, the program's
// own name included.
HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName) {
        return kProgramModule;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    TraceRecord trace("GetTempPathA");
    trace.arg("nBufferLength", static_cast<std::int64_t>(nBufferLength));
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    // TMP, then TEMP, then the profile, then the Windows folder, as the platform looks.
    std::string path;
    // The first non-empty value wins, so a TMP set to an empty string falls through to TEMP.
    for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
        path = environmentValue(*m, name);
        if (!path.empty()) {
            break;
        }
    }
    if (path.empty()) {
        path = m->windowsDirectory();
    }
    // The result always ends in a separator, so "C:\TEMP" is reported as "C:\TEMP\".
    if (path.back() != '\\') {
        path += '\\';
    }
    trace.arg("path", path);
    return folderResult(trace, path, lpBuffer, nBufferLength);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    TraceRecord trace("GetWindowsDirectoryA");
    trace.arg("uSize", static_cast<std::int64_t>(uSize));
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<UINT>(win32::finishValue(trace, 0, true));
    }
    // Sizes follow folderResult's rule, the same as GetSystemDirectoryA.
    return folderResult(trace, m->windowsDirectory(), lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    TraceRecord trace("GetSystemDirectoryA");
    trace.arg("uSize", static_cast<std::int64_t>(uSize));
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<UINT>(win32::finishValue(trace, 0, true));
    }
    return folderResult(trace, m->systemDirectory(), lpBuffer, uSize);
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer)
{
    TraceRecord trace("GetUserNameA");
    auto m = win32::currentMachine();
    if (!m) {
        return win32::finishBool(trace, FALSE);
    }
    // The pointer is required because it carries the buffer size in and the reported size out.
    if (!pcbBuffer) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_PARAMETER));
    }
    trace.arg("pcbBuffer", static_cast<std::int64_t>(*pcbBuffer));
    // The configured name is kept as UTF-8 and is converted to the machine's code page before its
    // length is measured.
    std::string name = machine::utf8ToAnsi(m->config().codePage, m->config().userName);
    // Success and failure both report the size with the terminator.
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    // A name of "ADMIN" needs 6. A buffer of 5 fails and sets 6, and a buffer of 6 succeeds and
    // also sets 6.
    if (!win32::copyOut(name, lpBuffer, *pcbBuffer)) {
        *pcbBuffer = needed;
        return win32::finishBool(trace, win32::failWith(ERROR_INSUFFICIENT_BUFFER));
    }
    *pcbBuffer = needed;
    trace.arg("name", name);
    return win32::finishBool(trace, TRUE);
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize)
{
    TraceRecord trace("GetComputerNameA");
    auto m = win32::currentMachine();
    if (!m) {
        return win32::finishBool(trace, FALSE);
    }
    if (!nSize) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_PARAMETER));
    }
    trace.arg("nSize", static_cast<std::int64_t>(*nSize));
    std::string name = machine::utf8ToAnsi(m->config().codePage, m->config().computerName);
    // Success reports the length without the terminator, failure the size needed with it.
    if (!win32::copyOut(name, lpBuffer, *nSize)) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        // This failure is ERROR_BUFFER_OVERFLOW, not the insufficient-buffer error that
        // GetUserNameA uses. For "HOST", a size of 4 fails and sets 5, while a size of 5 succeeds
        // and sets 4.
        return win32::finishBool(trace, win32::failWith(ERROR_BUFFER_OVERFLOW));
    }
    *nSize = static_cast<DWORD>(name.size());
    trace.arg("name", name);
    return win32::finishBool(trace, TRUE);
}

LANGID GetSystemDefaultLangID()
{
    TraceRecord trace("GetSystemDefaultLangID");
    auto m = machine::Machine::current();
    // Without a current machine it answers 0x0409, the table's English (United States).
    LANGID id = m ? static_cast<LANGID>(m->config().languageId) : static_cast<LANGID>(0x0409);
    return static_cast<LANGID>(win32::finishValue(trace, id, false));
}

DWORD VerLanguageNameA(DWORD wLang, LPSTR szLang, DWORD cchLang)
{
    TraceRecord trace("VerLanguageNameA");
    trace.arg("wLang", static_cast<std::int64_t>(wLang)).arg("cchLang", static_cast<std::int64_t>(cchLang));
    // Starting from the table's first entry means an identifier not in the table is named
    // "Language Neutral".
    const char* name = kLanguages[0].name;
    for (const LanguageName& language : kLanguages) {
        // Only the low 16 bits of wLang are compared. The loop does not stop at a match, so the
        // last matching entry is the one kept.
        if (language.id == (wLang & 0xFFFF)) {
            name = language.name;
        }
    }
    // The name is converted from code page 1252 to the process's current code page. Characters
    // outside ASCII therefore arrive in the running code page's bytes.
    std::string text = machine::utf8ToAnsi(machine::currentCodePage(), machine::ansiToUtf8(1252, name));
    if (szLang && cchLang > 0) {
        // cchLang is above zero here, so cchLang - 1 cannot wrap. "English (United States)" (23
        // characters) with cchLang 10 copies 9 characters plus the terminator and returns 24.
        size_t copied = std::min<size_t>(text.size(), cchLang - 1);
        std::memcpy(szLang, text.data(), copied);
        szLang[copied] = '\0';
    }
    // The length without the terminator when it fits, else the size the whole name needs.
    DWORD result = text.size() < cchLang ? static_cast<DWORD>(text.size()) : static_cast<DWORD>(text.size() + 1);
    trace.arg("name", text);
    return static_cast<DWORD>(win32::finishValue(trace, result, false));
}

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize)
{
    TraceRecord trace("ExpandEnvironmentStringsA");
    trace.arg("lpSrc", lpSrc).arg("nSize", static_cast<std::int64_t>(nSize));
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    const unsigned cp = m->config().codePage;
    machine::Environment env = machine::Environment::load(*m);
    // Names are looked up as UTF-8 and values are returned in the machine's code page. The last
    // callback tells expand which bytes are lead bytes in that code page, whereas folderLocation's
    // callback answers false for every byte.
    std::string expanded = machine::Environment::expand(
        lpSrc,
        [&](std::string_view name) -> std::optional<std::string> {
            auto value = env.get(machine::ansiToUtf8(cp, name));
            return value ? std::optional<std::string>(machine::utf8ToAnsi(cp, *value)) : std::nullopt;
        },
        [cp](unsigned char c) { return machine::isLeadByte(cp, c); });
    trace.arg("expanded", expanded);
    // The size needed with the terminator, whether or not the buffer held it.
    DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    // copyOut's result is ignored because the return value is the same either way. If "%WINDIR%"
    // expands to "C:\WINDOWS", the call returns 11 whatever nSize is, and callers compare that
    // with their buffer size.
    win32::copyOut(expanded, lpDst, nSize);
    return static_cast<DWORD>(win32::finishValue(trace, needed, false));
}

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize)
{
    TraceRecord trace("GetEnvironmentVariableA");
    trace.arg("lpName", lpName);
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    auto value = machine::Environment::load(*m).get(machine::ansiToUtf8(m->config().codePage, lpName));
    // An unset variable fails with ERROR_ENVVAR_NOT_FOUND. A variable set to empty returns 0 when
    // the buffer holds the terminator, without setting an error.
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return static_cast<DWORD>(win32::finishValue(trace, 0, true));
    }
    std::string text = machine::utf8ToAnsi(m->config().codePage, *value);
    // This follows the same length-or-needed-size rule as folderResult.
    if (win32::copyOut(text, lpBuffer, nSize)) {
        return static_cast<DWORD>(win32::finishValue(trace, static_cast<std::int64_t>(text.size()), false));
    }
    return static_cast<DWORD>(win32::finishValue(trace, static_cast<std::int64_t>(text.size() + 1), false));
}

UINT GetACP()
{
    // This is the process's current code page from machine::currentCodePage, not read from a
    // machine's configuration.
    return machine::currentCodePage();
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

DWORD GetCurrentThreadId()
{
    // The kernel's thread id differs for each thread, unlike getpid.
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

DWORD GetTickCount()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The steady clock counts from an unspecified start, and the 32-bit cast wraps after about
    // 49.7 days, so only differences between calls are meaningful.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(DWORD dwMilliseconds)
{
    {
        // The trace record lives only in the inner block, so its lifetime ends before the pause
        // begins. It records the machine's current time scale beside the requested milliseconds.
        TraceRecord trace("Sleep");
        trace.arg("dwMilliseconds", static_cast<std::int64_t>(dwMilliseconds));
        trace.arg("scale", std::to_string(machine::timeScale()));
    }
    machine::pause(dwMilliseconds);
}
