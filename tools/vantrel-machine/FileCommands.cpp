// create, path, ls, attrib and trace.
#include "Commands.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"
#include "machine/MachineSnapshot.h"
#include "machine/TraceReader.h"
#include "win32/Windows.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Returns null when there is no current machine, after reporting it through Fail; every caller
// checks for null and returns 1 itself.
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

// A 32-bit number in C notation (decimal, 0x hex or 0 octal), as --codepage and --language
// take them.
std::string CheckNumber(const std::string& text)
{
    // Returns an empty string for a good number and a message otherwise, which is the form the
    // --codepage and --language checks expect. Base 0 reads "0x0409" as 1033 and "010" as 8. A
    // leading minus is refused on its own because strtoul accepts "-1" and negates it. errno
    // catches out-of-range input, and the 0xFFFFFFFF bound matters where unsigned long is 64 bits.
    char* end = nullptr;
    errno = 0;
    unsigned long number = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end || errno || number > 0xFFFFFFFFul || text[0] == '-') {
        return "needs a number, not '" + text + "'";
    }
    return {};
}

// Does no checking of its own; it relies on CheckNumber having already accepted the same text, so
// trailing junk or overflow cannot reach here.
unsigned ToNumber(const std::string& text)
{
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 0));
}

// Every field left empty keeps the MachineConfig default; codePage and language stay text until
// RunCreate converts them.
struct CreateArgs {
    std::string user;
    std::string computer;
    std::string codePage;
    std::string language;
    std::string folder;
};

// Checks the configuration before choosing a folder, so a bad code page fails without touching the
// disk. The folder is DIR if given, otherwise VANTREL_MACHINE when it is set and non-empty,
// otherwise the default root.
int RunCreate(const CreateArgs& args)
{
    machine::MachineConfig config;
    if (!args.user.empty()) config.userName = args.user;
    if (!args.computer.empty()) config.computerName = args.computer;
    if (!args.codePage.empty()) config.codePage = ToNumber(args.codePage);
    if (!args.language.empty()) config.languageId = ToNumber(args.language);
    if (auto valid = config.validate(); !valid) {
        return Fail("create", valid.error().describe());
    }
    std::string folder = args.folder;
    if (folder.empty()) {
        const char* env = std::getenv("VANTREL_MACHINE");
        folder = env && *env ? env : machine::Machine::defaultRoot().string();
    }
    auto created = machine::Machine::create(folder, config);
    if (!created) {
        return Fail("create", created.error().describe());
    }
    // Prints the config after defaults were applied, so options that were not given still show
    // their values.
    std::printf("created machine in %s (user %s, computer %s, code page %u)\n", (*created)->root().c_str(),
                config.userName.c_str(), config.computerName.c_str(), config.codePage);
    return 0;
}

// Translates in both directions. A path starting with '/' is always taken as a host path, even
// without --windows. It is made absolute, mapped to its Windows form, and printed as UTF-8. Any
// other path is converted to ANSI and resolved to the host path behind it.
int RunPath(const std::string& path, bool toWindows)
{
    auto m = OpenMachine("path");
    if (!m) {
        return 1;
    }
    if (toWindows || path[0] == '/') {
        std::printf("%s\n", machine::ansiToUtf8(m->windowsPath(fs::absolute(path))).c_str());
        return 0;
    }
    auto resolved = m->resolve(Ansi(path.c_str()));
    if (!resolved) {
        return Fail("path", path + ": " + resolved.error().describe());
    }
    std::printf("%s\n", resolved->host.c_str());
    return 0;
}

int RunList(const std::string& windowsFolder)
{
    auto m = OpenMachine("ls");
    if (!m) {
        return 1;
    }
    std::string folder = windowsFolder.empty() ? std::string("C:\\") : Ansi(windowsFolder.c_str());
    std::string pattern = folder;
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Fail("ls", machine::ansiToUtf8(folder) + ": not found (error " + std::to_string(GetLastError()) + ")");
    }
    // For a folder, the search pattern becomes its contents, so "C:\Data" becomes "C:\Data\*" and
    // "C:\" becomes "C:\*". For a file, the pattern is the file itself, so one line is printed.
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
        // Skipped so that only real entries are listed.
        if (name == "." || name == "..") {
            continue;
        }
        // Joins the two 32-bit halves; for example, high 1 and low 5 give 4294967301 bytes.
        unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        std::printf("%-6s %12llu  %s\n", machine::attributeLetters(data.dwFileAttributes).c_str(), size,
                    machine::ansiToUtf8(name).c_str());
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return 0;
}

// The words of attrib: changes such as +R or -H, then one path. They look like options to a
// parser, so the command takes them as they come and reads them here. A wrong word is a
// usage error.
int RunAttrib(const std::vector<std::string>& words)
{
    DWORD set = 0;
    DWORD clear = 0;
    const std::string* path = nullptr;
    for (const std::string& word : words) {
        // A two-character word starting with + or - is a change, and its letter is
        // case-insensitive, so "+r" works. The sign chooses whether the bit goes into set or
        // clear, and repeating the same change is harmless.
        if (word.size() == 2 && (word[0] == '+' || word[0] == '-')) {
            DWORD bit = 0;
            switch (std::toupper(static_cast<unsigned char>(word[1]))) {
            case 'R': bit = FILE_ATTRIBUTE_READONLY; break;
            case 'H': bit = FILE_ATTRIBUTE_HIDDEN; break;
            case 'S': bit = FILE_ATTRIBUTE_SYSTEM; break;
            case 'A': bit = FILE_ATTRIBUTE_ARCHIVE; break;
            default: return UsageError("attrib", "unknown attribute '" + word + "' (R, H, S or A)");
            }
            (word[0] == '+' ? set : clear) |= bit;
        } else if (!path && !word.starts_with("--")) {
            // Only the first plain word becomes the path; a second plain word, or any word
            // starting with --, reaches the error below.
            path = &word;
        } else {
            return UsageError("attrib", "unexpected argument '" + word + "'");
        }
    }
    if (!path) {
        return UsageError("attrib", "which path?");
    }
    // Catches words that contradict each other, such as +R together with -R.
    if (set & clear) {
        return UsageError("attrib", "an attribute both set and cleared");
    }
    // The machine is opened only after the words have passed, so usage errors are reported even
    // when no machine exists.
    if (!OpenMachine("attrib")) {
        return 1;
    }
    std::string ansi = Ansi(path->c_str());
    DWORD attributes = GetFileAttributesA(ansi.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Fail("attrib", *path + ": not found (error " + std::to_string(GetLastError()) + ")");
    }
    if (set || clear) {
        constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
        // Only R, H, S and A are carried over, which drops bits such as the directory flag. For
        // example, READONLY|ARCHIVE with +H -A becomes READONLY|HIDDEN. A result of zero is
        // written as FILE_ATTRIBUTE_NORMAL, the value that means no attributes.
        attributes = ((attributes & kSettable) | set) & ~clear;
        if (!SetFileAttributesA(ansi.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) {
            return Fail("attrib", *path + ": cannot change (error " + std::to_string(GetLastError()) + ")");
        }
        // Reads the attributes back, so the printed letters show what the file system actually
        // holds.
        attributes = GetFileAttributesA(ansi.c_str());
    }
    std::printf("%s  %s\n", machine::attributeLetters(attributes).c_str(), path->c_str());
    return 0;
}

// With --clear, the trace file is deleted. A trace that does not exist is not an error, because
// fs::remove reports that case without setting ec. Otherwise every event is printed, or only those
// whose call name equals --call exactly.
int RunTrace(const std::string& call, bool clear)
{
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

} // namespace

// Binds each subcommand's options to a heap object that is shared with the lambda registered in
// the table. Parsing fills those objects, and the table later runs the lambda, which reads them.
// Both the options and the lambda therefore need the object to live past this function.
void AddFileCommands(CLI::App& tool, CommandTable& table)
{
    auto create = std::make_shared<CreateArgs>();
    CLI::App* createCommand = tool.add_subcommand("create", "Make a new machine (DIR, else the machine chosen as usual).");
    createCommand->add_option("--user", create->user, "the user name (default user)")->type_name("NAME");
    createCommand->add_option("--computer", create->computer, "the computer name (default VANTREL-PC)")->type_name("NAME");
    createCommand->add_option("--codepage", create->codePage, "the ANSI code page, 1250 to 1258 or 932 (default 1252)")
        ->type_name("N")
        ->check(CheckNumber);
    createCommand->add_option("--language", create->language, "the system language id (default 0x0409)")
        ->type_name("ID")
        ->check(CheckNumber);
    createCommand->add_option("DIR", create->folder, "the new machine's folder");
    table.add(createCommand, [create] { return RunCreate(*create); });

    auto path = std::make_shared<std::pair<std::string, bool>>();
    CLI::App* pathCommand =
        tool.add_subcommand("path", "Print the host path of a Windows path, or with --windows the Windows path of a host path.");
    pathCommand->add_flag("-w,--windows", path->second, "PATH is a host path (a path starting with / always is)");
    pathCommand->add_option("PATH", path->first, "a Windows path of the machine, or a host path")->required();
    table.add(pathCommand, [path] { return RunPath(path->first, path->second); });

    auto folder = std::make_shared<std::string>();
    CLI::App* listCommand = tool.add_subcommand("ls", "List a folder (default C:\\) or one file: attributes, size, name.");
    listCommand->add_option("WINDOWS-PATH", *folder, "the folder or file");
    table.add(listCommand, [folder] { return RunList(*folder); });

    CLI::App* attribCommand = tool.add_subcommand("attrib", "Show or change the attributes of a file or folder.");
    // Words such as -R or +H would be rejected as unknown options, so they are kept as extras and
    // handed to RunAttrib in order through remaining().
    attribCommand->allow_extras();
    attribCommand->footer("Arguments: [+R|-R|+H|-H|+S|-S|+A|-A ...] WINDOWS-PATH\n"
                          "  +X sets and -X clears read-only (R), hidden (H), system (S) or archive (A);\n"
                          "  attributes not named stay as they are.");
    table.add(attribCommand, [attribCommand] { return RunAttrib(attribCommand->remaining()); });

    auto trace = std::make_shared<std::pair<std::string, bool>>();
    CLI::App* traceCommand = tool.add_subcommand("trace", "Print the machine's trace, one JSON line per call.");
    traceCommand->add_option("--call", trace->first, "only the calls of this function")->type_name("NAME");
    traceCommand->add_flag("--clear", trace->second, "empty the trace instead");
    table.add(traceCommand, [trace] { return RunTrace(trace->first, trace->second); });
}

