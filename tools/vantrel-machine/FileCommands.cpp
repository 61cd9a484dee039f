// create, path, ls, attrib and trace.
#include "Commands.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"
#include "machine/Trace.h"
#include "win32/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int Fail(const char* command, const std::string& message)
{
    std::fprintf(stderr, "vantrel-machine %s: %s\n", command, message.c_str());
    return 1;
}

std::shared_ptr<machine::Machine> OpenMachine(const char* command)
{
    auto m = machine::Machine::current();
    if (!m) {
        Fail(command, "no machine (see the message above)");
    }
    return m;
}

// Command-line text is UTF-8; the Windows functions take the machine's ANSI bytes.
std::string Ansi(const char* utf8)
{
    return machine::utf8ToAnsi(std::string_view(utf8));
}

std::string AttributeLetters(DWORD attributes)
{
    std::string letters = "-----";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) letters[0] = 'D';
    if (attributes & FILE_ATTRIBUTE_READONLY) letters[1] = 'R';
    if (attributes & FILE_ATTRIBUTE_HIDDEN) letters[2] = 'H';
    if (attributes & FILE_ATTRIBUTE_SYSTEM) letters[3] = 'S';
    if (attributes & FILE_ATTRIBUTE_ARCHIVE) letters[4] = 'A';
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) letters += 'L';
    return letters;
}

bool ParseNumber(const char* text, unsigned& value)
{
    char* end = nullptr;
    unsigned long number = std::strtoul(text, &end, 0);
    if (!*text || *end || number > 0xFFFFFFFFul) {
        return false;
    }
    value = static_cast<unsigned>(number);
    return true;
}

} // namespace

int RunCreateCommand(int argc, char** argv)
{
    machine::MachineConfig config;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--user" && hasValue) {
            config.userName = argv[++i];
        } else if (arg == "--computer" && hasValue) {
            config.computerName = argv[++i];
        } else if ((arg == "--codepage" || arg == "--language") && hasValue) {
            unsigned value = 0;
            if (!ParseNumber(argv[++i], value)) {
                return Fail("create", arg + " needs a number, not '" + argv[i] + "'");
            }
            (arg == "--codepage" ? config.codePage : config.languageId) = value;
        } else if (arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            return Fail("create", "unexpected argument '" + arg + "'");
        }
    }
    if (auto valid = config.validate(); !valid) {
        return Fail("create", valid.error().describe());
    }
    if (folder.empty()) {
        const char* env = std::getenv("VANTREL_MACHINE");
        folder = env && *env ? env : machine::Machine::defaultRoot().string();
    }
    auto created = machine::Machine::create(folder, config);
    if (!created) {
        return Fail("create", created.error().describe());
    }
    std::printf("created machine in %s (user %s, computer %s, code page %u)\n", (*created)->root().c_str(),
                config.userName.c_str(), config.computerName.c_str(), config.codePage);
    return 0;
}

int RunPathCommand(int argc, char** argv)
{
    bool toWindows = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--windows") == 0 || std::strcmp(argv[i], "-w") == 0) {
            toWindows = true;
        } else if (!path) {
            path = argv[i];
        } else {
            return Fail("path", "one path only");
        }
    }
    if (!path) {
        return Fail("path", "which path?");
    }
    auto m = OpenMachine("path");
    if (!m) {
        return 1;
    }
    if (toWindows || path[0] == '/') {
        std::printf("%s\n", machine::ansiToUtf8(m->windowsPath(fs::absolute(path))).c_str());
        return 0;
    }
    auto resolved = m->resolve(Ansi(path));
    if (!resolved) {
        return Fail("path", std::string(path) + ": " + resolved.error().describe());
    }
    std::printf("%s\n", resolved->host.c_str());
    return 0;
}

int RunListCommand(int argc, char** argv)
{
    if (argc > 2) {
        return Fail("ls", "one folder only");
    }
    auto m = OpenMachine("ls");
    if (!m) {
        return 1;
    }
    std::string folder = argc == 2 ? Ansi(argv[1]) : std::string("C:\\");
    std::string pattern = folder;
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Fail("ls", machine::ansiToUtf8(folder) + ": not found (error " + std::to_string(GetLastError()) + ")");
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (pattern.back() != '\\' && pattern.back() != '/') {
            pattern += '\\';
        }
        pattern += '*';
    }
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return 0; // an empty drive root
    }
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        std::printf("%-6s %12llu  %s\n", AttributeLetters(data.dwFileAttributes).c_str(), size,
                    machine::ansiToUtf8(name).c_str());
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return 0;
}

int RunAttribCommand(int argc, char** argv)
{
    DWORD set = 0;
    DWORD clear = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() == 2 && (arg[0] == '+' || arg[0] == '-')) {
            DWORD bit = 0;
            switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
            case 'R': bit = FILE_ATTRIBUTE_READONLY; break;
            case 'H': bit = FILE_ATTRIBUTE_HIDDEN; break;
            case 'S': bit = FILE_ATTRIBUTE_SYSTEM; break;
            case 'A': bit = FILE_ATTRIBUTE_ARCHIVE; break;
            default: return Fail("attrib", "unknown attribute '" + arg + "' (R, H, S or A)");
            }
            (arg[0] == '+' ? set : clear) |= bit;
        } else if (!path) {
            path = argv[i];
        } else {
            return Fail("attrib", "one path only");
        }
    }
    if (!path) {
        return Fail("attrib", "which path?");
    }
    if (set & clear) {
        return Fail("attrib", "an attribute both set and cleared");
    }
    if (!OpenMachine("attrib")) {
        return 1;
    }
    std::string ansi = Ansi(path);
    DWORD attributes = GetFileAttributesA(ansi.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Fail("attrib", std::string(path) + ": not found (error " + std::to_string(GetLastError()) + ")");
    }
    if (set || clear) {
        constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
        attributes = ((attributes & kSettable) | set) & ~clear;
        if (!SetFileAttributesA(ansi.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) {
            return Fail("attrib", std::string(path) + ": cannot change (error " + std::to_string(GetLastError()) + ")");
        }
        attributes = GetFileAttributesA(ansi.c_str());
    }
    std::printf("%s  %s\n", AttributeLetters(attributes).c_str(), path);
    return 0;
}

int RunTraceCommand(int argc, char** argv)
{
    std::string call;
    bool clear = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--call") == 0 && i + 1 < argc) {
            call = argv[++i];
        } else if (std::strcmp(argv[i], "--clear") == 0) {
            clear = true;
        } else {
            return Fail("trace", std::string("unexpected argument '") + argv[i] + "'");
        }
    }
    auto m = OpenMachine("trace");
    if (!m) {
        return 1;
    }
    if (clear) {
        std::error_code ec;
        fs::remove(m->tracePath(), ec);
        return ec ? Fail("trace", ec.message()) : 0;
    }
    for (const machine::TraceEvent& event : machine::readTrace(m->tracePath())) {
        if (call.empty() || event.call() == call) {
            std::printf("%s\n", event.line.c_str());
        }
    }
    return 0;
}
