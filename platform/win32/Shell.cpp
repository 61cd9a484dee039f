// Shell services: special folders, the path helper and "open".
#include "win32/Shell.h"

#include "machine/CodePage.h"
#include "machine/DefaultRegistry.h"
#include "machine/Environment.h"
#include "machine/FileSystem.h"
#include "machine/HostProcess.h"
#include "machine/RegistryStore.h"
#include "machine/ShellFolders.h"
#include "machine/Sharing.h"
#include "win32/ApiSupport.h"
#include "win32/ErrorMapping.h"
#include "win32/Errors.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using machine::TraceRecord;

namespace {

constexpr int kCsidlFlagMask = 0xFF00;
// ShellExecuteA's results beside the SE_ERR_ ones: started, and a program file that is none.
constexpr int kStarted = 42;
constexpr int kBadFormat = 11; // ERROR_BAD_FORMAT

// A shell folder's current location: the registry's User Shell Folders (expanded), then
// Shell Folders, then the machine's default. Relocating a folder is a registry change, as on
// the platform.
std::string folderLocation(const machine::Machine& m, const machine::ShellFolder& folder)
{
    if (!folder.valueName) {
        return folder.defaultPath;
    }
    machine::RegistryStore& store = m.registry();
    auto root = machine::RegistryStore::rootKey(folder.common ? machine::RegistryRoot::LocalMachine
                                                              : machine::RegistryRoot::CurrentUser);
    const unsigned cp = m.config().codePage;
    for (const char* keyPath : {machine::kUserShellFoldersKey, machine::kShellFoldersKey}) {
        auto key = store.openKey(root, keyPath);
        if (!key) {
            continue;
        }
        auto value = store.queryValue(*key, folder.valueName);
        if (!value || !machine::regtype::isText(value->type) || value->data.empty()) {
            continue;
        }
        // A reader of text stops at its first zero.
        std::string text = value->data.substr(0, value->data.find('\0'));
        if (value->type == machine::regtype::ExpandString) {
            machine::Environment env = machine::Environment::load(m);
            text = machine::Environment::expand(
                text, [&env](std::string_view name) { return env.get(name); }, [](unsigned char) { return false; });
        }
        return machine::utf8ToAnsi(cp, text);
    }
    return folder.defaultPath;
}

// A folder, or a link to one; a file in its place is no folder.
bool folderExists(const machine::Machine& m, const std::string& path)
{
    auto resolved = m.resolve(path);
    struct stat target = {};
    return resolved && resolved->exists && ::stat(resolved->host.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

// Creates the folder and any missing parents; the failure is the folder's own (a parent that
// could not be made leaves its path not found).
machine::Status createFolderChain(const machine::Machine& m, const std::string& path)
{
    if (folderExists(m, path)) {
        return machine::success();
    }
    size_t split = win32::lastSeparator(path);
    if (split != std::string::npos && split > 2) {
        (void)createFolderChain(m, path.substr(0, split));
    }
    auto resolved = m.resolve(path);
    if (!resolved) {
        return resolved.error();
    }
    return machine::FileSystem::createDirectory(m, *resolved);
}

bool isUrl(std::string_view target)
{
    // A scheme of two or more characters, so that "C:\..." stays a path.
    size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0]))) {
        return false;
    }
    for (char c : target.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// Splits parameters the way the platform's programs read their command line: blanks separate,
// double quotes group, a backslash before a quote escapes it.
std::vector<std::string> splitParameters(std::string_view text)
{
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false;
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            current += '"';
            ++i;
            any = true;
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) {
                args.push_back(current);
                current.clear();
                any = false;
            }
        } else {
            current += c;
            any = true;
        }
    }
    if (any) {
        args.push_back(current);
    }
    return args;
}

bool hasProgramExtension(std::string_view name)
{
    std::string folded = machine::foldCase(name);
    for (const char* ext : {".EXE", ".COM", ".BAT", ".CMD", ".SCR"}) {
        size_t n = std::strlen(ext);
        if (folded.size() >= n && folded.compare(folded.size() - n, n, ext) == 0) {
            return true;
        }
    }
    return false;
}

// Starts a program file. Its image is held from before it runs, as process creation on the
// platform maps the image before it returns: nobody can delete or write over the file the new
// process runs from, and the process holds it until it ends.
int startProgram(const machine::HostPath& target, LPCSTR lpParameters, const std::filesystem::path& workDir,
                 const std::vector<std::pair<std::string, std::string>>& env, TraceRecord& trace)
{
    const int image = ::open(target.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (image < 0) {
        return errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    }
    if (auto held = machine::host::recordImage(image); !held) {
        ::close(image);
        return held.error().is(machine::Reason::SharingViolation) ? SE_ERR_SHARE : SE_ERR_ACCESSDENIED;
    }
    auto pid = machine::host::spawnDetached(target.host, splitParameters(lpParameters ? lpParameters : ""), workDir, env, image);
    ::close(image);
    if (!pid) {
        return pid.error().code() == EACCES ? SE_ERR_ACCESSDENIED : kBadFormat;
    }
    trace.arg("pid", static_cast<std::int64_t>(*pid));
    return kStarted;
}

HINSTANCE shellResult(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
}

// What "open" does with a target; the code follows the platform (> 32 success).
int openTarget(const machine::Machine& m, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, TraceRecord& trace)
{
    std::vector<std::pair<std::string, std::string>> env = {{"VANTREL_MACHINE", m.root().string()}};
    if (isUrl(lpFile)) {
        std::filesystem::path opener = machine::host::hostOpener();
        trace.arg("opener", opener.string());
        if (opener.empty()) {
            return SE_ERR_NOASSOC;
        }
        auto pid = machine::host::spawnDetached(opener, {lpFile}, {}, env);
        return pid ? kStarted : SE_ERR_NOASSOC;
    }
    // A file in a folder that is missing is simply a file not found, as the shell reports it.
    auto target = m.resolve(lpFile);
    if (!target) {
        return SE_ERR_FNF;
    }
    if (!target->exists) {
        return SE_ERR_FNF;
    }
    trace.arg("host", target->host);
    std::filesystem::path workDir;
    if (lpDirectory && *lpDirectory) {
        auto dir = m.resolve(lpDirectory);
        if (!dir || !dir->exists) {
            return SE_ERR_PNF;
        }
        workDir = dir->host;
    }
    // The file's type decides, as the platform's associations do: a program type runs (an
    // ELF file on this host), anything else, whatever it holds, is opened by its type.
    if (!S_ISDIR(target->st.st_mode) && hasProgramExtension(target->name)) {
        if (!machine::host::isHostProgram(target->host)) {
            return kBadFormat;
        }
        return startProgram(*target, lpParameters, workDir, env, trace);
    }
    // A document or a folder: the host's opener decides, as file associations would.
    std::filesystem::path opener = machine::host::hostOpener();
    trace.arg("opener", opener.string());
    if (opener.empty()) {
        return SE_ERR_NOASSOC;
    }
    auto pid = machine::host::spawnDetached(opener, {target->host}, workDir, env);
    return pid ? kStarted : SE_ERR_NOASSOC;
}

} // namespace

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD dwFlags, LPSTR pszPath)
{
    TraceRecord trace("SHGetFolderPathA");
    trace.arg("csidl", static_cast<std::int64_t>(csidl)).arg("dwFlags", static_cast<std::int64_t>(dwFlags));
    auto done = [&trace](HRESULT hr) {
        win32::finishValue(trace, hr, false);
        return hr;
    };
    if (!pszPath) {
        return done(E_INVALIDARG);
    }
    pszPath[0] = '\0';
    auto m = win32::currentMachine();
    if (!m) {
        return done(E_FAIL);
    }
    auto folder = machine::ShellFolders::find(*m, csidl & ~kCsidlFlagMask);
    if (!folder) {
        return done(E_INVALIDARG);
    }
    std::string path = dwFlags == SHGFP_TYPE_DEFAULT ? folder->defaultPath : folderLocation(*m, *folder);
    trace.arg("path", path);
    if (path.size() >= MAX_PATH) {
        return done(E_FAIL);
    }
    // The ANSI form reports a known folder that is not there (or is a file) as S_FALSE, and a
    // folder it was asked to create but could not as the creation's error; the path is given
    // only with S_OK.
    if (!folderExists(*m, path)) {
        if (!(csidl & CSIDL_FLAG_CREATE)) {
            return done(S_FALSE);
        }
        if (auto created = createFolderChain(*m, path); !created) {
            return done(HRESULT_FROM_WIN32(win32::toWindowsError(created.error())));
        }
    }
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return done(S_OK);
}

BOOL PathRemoveFileSpecA(LPSTR pszPath)
{
    if (!pszPath || !*pszPath) {
        return FALSE;
    }
    std::string_view path = pszPath;
    size_t split = std::string_view::npos;
    unsigned cp = machine::currentCodePage();
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (machine::isLeadByte(cp, c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\') {
            split = i;
        }
    }
    size_t keep;
    bool hasDrive = path.size() >= 2 && path[1] == ':';
    if (split == std::string_view::npos) {
        keep = hasDrive ? 2 : 0; // "C:name" keeps "C:", "name" becomes empty
    } else if (split == 0) {
        keep = 1; // "\name" keeps the root "\"
    } else if (split == 1 && path[0] == '\\') {
        keep = 2; // "\\server" keeps "\\"
    } else if (split == 2 && hasDrive) {
        keep = 3; // "C:\name" keeps "C:\"
    } else {
        keep = split; // drop the separator with the name
    }
    if (keep >= path.size()) {
        return FALSE;
    }
    pszPath[keep] = '\0';
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd)
{
    TraceRecord trace("ShellExecuteA");
    trace.arg("lpOperation", lpOperation).arg("lpFile", lpFile).arg("lpParameters", lpParameters)
        .arg("lpDirectory", lpDirectory).arg("nShowCmd", static_cast<std::int64_t>(nShowCmd));
    // Nothing to open is reported as a file that is no program.
    int result = kBadFormat;
    std::string verb = lpOperation ? machine::foldCase(lpOperation) : "OPEN";
    auto m = machine::Machine::current();
    if (!m) {
        result = SE_ERR_OOM;
    } else if (verb != "OPEN" && verb != "RUNAS") {
        result = SE_ERR_NOASSOC;
    } else if (lpFile && *lpFile) {
        result = openTarget(*m, lpFile, lpParameters, lpDirectory, trace);
    }
    win32::finishValue(trace, result, result <= 32);
    return shellResult(result);
}
