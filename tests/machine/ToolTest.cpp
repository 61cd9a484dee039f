// vantrel-machine as a person runs it: commands that work, and bad input that is refused with
// a message, a non-zero status and no change.
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"
#include "machine/MachineSnapshot.h"
#include "machine/RegistryStore.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::vector<std::string> lines;
};

// "--machine" and the machine's root are put in front of the arguments, so every command works on
// the test machine.
ToolRun tool(const TestMachine& machine, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--machine", machine.machine().root().string()});
    ChildProcess child(fs::path(VANTREL_BIN_DIR) / "vantrel-machine", args);
    ToolRun run;
    // Lines are collected until readLine gives an empty string, so a blank line ends the
    // collection; toolOutput keeps everything.
    for (std::string line = child.readLine(); !line.empty(); line = child.readLine()) {
        run.lines.push_back(line);
    }
    // The status is taken only after all output has been read.
    run.status = child.wait();
    return run;
}

// The whole of stdout and stderr, blank lines included.
struct ToolOutput {
    int status;
    std::string text;
};

ToolOutput toolOutput(const TestMachine& machine, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--machine", machine.machine().root().string()});
    // Output goes to a log file in the machine's folder.
    const fs::path log = machine.root() / "tool-output.log";
    // The old log is removed first so output from an earlier run is never read as this one's.
    fs::remove(log);
    std::optional<int> status;
    {
        ProgramRun run(fs::path(VANTREL_BIN_DIR) / "vantrel-machine", args, {}, log);
        // The run is waited on for up to 30 seconds; a run that has not ended by then yields -1.
        // The block ends the ProgramRun before the log is read.
        status = run.WaitForExit(std::chrono::seconds(30));
    }
    std::ifstream in(log);
    return {status.value_or(-1), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Tool, CreatesAMachineWithTheGivenNames)
{
    TestMachine machine;
    fs::path folder = machine.root() / "second";
    // create takes no --machine option, since the folder it makes is given as the last argument.
    ChildProcess child(fs::path(VANTREL_BIN_DIR) / "vantrel-machine",
                       {"create", "--user", "kim", "--computer", "LAB-7", "--codepage", "932", folder.string()});
    EXPECT_EQ(child.wait(), 0);
    auto config = machine::MachineConfig::load(folder / "machine.conf");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->userName, "kim");
    EXPECT_EQ(config->computerName, "LAB-7");
    EXPECT_EQ(config->codePage, 932u);
    // The user's desktop folder is made under the given user name.
    EXPECT_TRUE(fs::is_directory(folder / "drive_c/Users/kim/Desktop"));
}

TEST(Tool, MapsPathsAndChangesAttributes)
{
    TestMachine machine;
    machine.writeFile("C:\\Data\\Note.txt", "x");
    // Forward slashes and a different case still find the file.
    ToolRun path = tool(machine, {"path", "c:/data/NOTE.TXT"});
    ASSERT_EQ(path.status, 0);
    ASSERT_EQ(path.lines.size(), 1u);
    EXPECT_EQ(fs::path(path.lines[0]), machine.hostPath("C:\\Data\\Note.txt"));
    // Mapping the host path back gives the Windows path with the case the file was created with.
    ToolRun back = tool(machine, {"path", "--windows", path.lines[0]});
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_EQ(back.lines[0], "C:\\Data\\Note.txt");

    // Attributes not named stay as they were: the file's archive flag among them.
    EXPECT_EQ(tool(machine, {"attrib", "+H", "+R", "C:\\Data\\Note.txt"}).status, 0);
    // The archive flag set when the file was written is still there next to the two added flags.
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\Note.txt"),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ToolRun listing = tool(machine, {"ls", "C:\\Data"});
    ASSERT_EQ(listing.lines.size(), 1u);
    // The first five characters of the listing show the attribute letters, here read-only, hidden
    // and archive.
    EXPECT_EQ(listing.lines[0].substr(0, 5), "-RH-A");
    EXPECT_EQ(tool(machine, {"attrib", "-R", "-H", "-A", "C:\\Data\\Note.txt"}).status, 0);
    // Clearing every flag leaves FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\Note.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

TEST(Tool, SetsQueriesExportsAndImportsRegistryValues)
{
    TestMachine machine;
    EXPECT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Tool", "Path", "REG_SZ", "C:\\Tool"}).status, 0);
    // The data is given in hex: 0x2a is 42, which is checked after the import.
    EXPECT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Tool", "Count", "REG_DWORD", "0x2a"}).status, 0);
    // The query path is lower case, so key lookups ignore case.
    ToolRun query = tool(machine, {"reg", "query", "hkcu\\software\\tool"});
    ASSERT_EQ(query.status, 0);
    // Each value comes back on its own line, indented four spaces, with name, type and data
    // separated by four spaces, in the order they were set.
    EXPECT_EQ(query.lines, (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Tool", "    Path    REG_SZ    C:\\Tool",
                                                     "    Count    REG_DWORD    0x2a"}));

    fs::path file = machine.root() / "tool.reg";
    EXPECT_EQ(tool(machine, {"reg", "export", file.string(), "HKCU\\Software\\Tool"}).status, 0);
    // The key is deleted between export and import, so only the import can bring it back.
    EXPECT_EQ(tool(machine, {"reg", "delete", "HKCU\\Software\\Tool"}).status, 0);
    EXPECT_NE(tool(machine, {"reg", "query", "HKCU\\Software\\Tool"}).status, 0);
    EXPECT_EQ(tool(machine, {"reg", "import", file.string()}).status, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Tool", &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    // The value is read through the Win32 API, so the import is seen by the Windows surface too.
    EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    RegCloseKey(key);
}

TEST(Tool, BadInputIsRefusedAndChangesNothing)
{
    TestMachine machine;
    machine.writeFile("C:\\f.txt", "x");
    fs::path badReg = machine.root() / "bad.reg";
    std::ofstream(badReg) << "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"a\"=\"1\"\n\"b\"=dword:nothex\n";
    struct Row {
        const char* label;
        std::vector<std::string> args;
        int status;
    };
    // Status 2 is for wrong usage, such as unknown words or a wrong number of arguments; status 1
    // is for a well-formed command that fails, such as create over an existing machine or a bad
    // number.
    const Row rows[] = {
        {"unknown command", {"frobnicate"}, 2},
        {"unknown option", {"--verbose"}, 2},
        {"create over an existing machine", {"create"}, 1},
        {"create with an unknown code page", {"create", "--codepage", "437", (machine.root() / "x").string()}, 1},
        {"attribute letter unknown", {"attrib", "+Q", "C:\\f.txt"}, 2},
        {"attribute set and cleared", {"attrib", "+H", "-H", "C:\\f.txt"}, 2},
        {"attrib with two paths", {"attrib", "+H", "C:\\f.txt", "C:\\g.txt"}, 2},
        {"ls of two folders", {"ls", "C:\\", "C:\\Windows"}, 2},
        {"create with a code page that is no number", {"create", "--codepage", "12x", (machine.root() / "x").string()}, 2},
        {"reg without its command", {"reg"}, 2},
        {"reg set without its data", {"reg", "set", "HKCU\\Software\\New", "v", "REG_SZ"}, 2},
        {"install without a manifest", {"install"}, 2},
        {"attrib on a missing file", {"attrib", "+H", "C:\\none.txt"}, 1},
        {"reg set with an unknown type", {"reg", "set", "HKCU\\Software\\New", "v", "REG_WHAT", "1"}, 1},
        {"reg set with a bad number", {"reg", "set", "HKCU\\Software\\New", "v", "REG_DWORD", "12abc"}, 1},
        {"reg set under an unknown root", {"reg", "set", "HKEY_NOWHERE\\X", "v", "REG_SZ", "1"}, 1},
        {"reg set under a root that refuses changes", {"reg", "set", "HKEY_DYN_DATA\\X", "v", "REG_SZ", "1"}, 1},
        {"reg delete of a root", {"reg", "delete", "HKCU"}, 1},
        {"reg import of a broken file", {"reg", "import", badReg.string()}, 1},
        {"reg import of a missing file", {"reg", "import", (machine.root() / "absent.reg").string()}, 1},
    };
    // A single snapshot is taken before all the rows, so a change made by any row shows up in the
    // comparison.
    const machine::MachineSnapshot before = machine::MachineSnapshot::capture(machine.machine());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(tool(machine, row.args).status, row.status);
    }
    for (const machine::MachineChange& change :
         machine::compare(before, machine::MachineSnapshot::capture(machine.machine()))) {
        ADD_FAILURE() << machine::describe(change);
    }
    // Neither create row that names the "x" folder may leave that folder behind.
    EXPECT_FALSE(fs::exists(machine.root() / "x"));
}

TEST(Tool, DiffShowsWhatChangedSinceASnapshot)
{
    TestMachine machine;
    machine.writeFile("C:\\Data\\Kept.txt", "same");
    machine.writeFile("C:\\Data\\Gone.txt", "x");
    machine.writeFile("C:\\Data\\Edited.txt", "before");
    machine.writeFile("C:\\Data\\Hidden.txt", "x");
    ASSERT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Tool", "Kept", "REG_SZ", "1"}).status, 0);
    ASSERT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Tool", "Edited", "REG_SZ", "1"}).status, 0);
    ASSERT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Tool", "Gone", "REG_DWORD", "1"}).status, 0);
    ASSERT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Old", "@", "REG_SZ", "x"}).status, 0);
    const fs::path first = machine.root() / "first.json";
    // The snapshot records the files and registry as they are now.
    ASSERT_EQ(tool(machine, {"snapshot", first.string()}).status, 0);
    // Nothing changed yet: the machine as it is agrees with its snapshot.
    EXPECT_EQ(tool(machine, {"diff", first.string()}).lines, std::vector<std::string>{});

    ASSERT_TRUE(DeleteFileA("C:\\Data\\Gone.txt"));
    machine.writeFile("C:\\Data\\Edited.txt", "after");
    ASSERT_TRUE(SetFileAttributesA("C:\\Data\\Hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    machine.writeFile("C:\\Data\\New\\Added.txt", "x");
    ASSERT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\Tool", "Edited", "REG_SZ", "2"}).status, 0);
    ASSERT_EQ(tool(machine, {"reg", "delete", "HKCU\\Software\\Tool", "Gone"}).status, 0);
    ASSERT_EQ(tool(machine, {"reg", "delete", "HKCU\\Software\\Old"}).status, 0);
    ASSERT_EQ(tool(machine, {"reg", "set", "HKCU\\Software\\New", "v", "REG_SZ", "1"}).status, 0);
    const fs::path second = machine.root() / "second.json";
    ASSERT_EQ(tool(machine, {"snapshot", second.string()}).status, 0);

    // Each change is one line: "+" for added, "-" for removed, "~" for changed, then the kind and
    // the path, and for a changed file or value what changed, such as the attributes before and
    // after.
    const std::vector<std::string> expected = {
        "~ file C:\\Data\\Edited.txt: content",
        "- file C:\\Data\\Gone.txt",
        "~ file C:\\Data\\Hidden.txt: attributes ----A -> --H-A",
        "+ folder C:\\Data\\New",
        "+ file C:\\Data\\New\\Added.txt",
        "- key HKEY_CURRENT_USER\\Software\\Old",
        "~ value HKEY_CURRENT_USER\\Software\\Tool: Edited (data)",
        "- value HKEY_CURRENT_USER\\Software\\Tool: Gone",
        "+ key HKEY_CURRENT_USER\\Software\\New",
        "+ value HKEY_CURRENT_USER\\Software\\New: v",
    };
    // Two snapshot files are compared with each other.
    ToolRun between = tool(machine, {"diff", first.string(), second.string()});
    EXPECT_EQ(between.status, 0);
    EXPECT_EQ(between.lines, expected);
    // With one snapshot, diff compares it against the machine as it is now, which at this point
    // gives the same lines.
    EXPECT_EQ(tool(machine, {"diff", first.string()}).lines, expected);
    // A snapshot file that does not exist gives status 1.
    EXPECT_EQ(tool(machine, {"diff", (machine.root() / "absent.json").string()}).status, 1);
}

TEST(Tool, PrintsTheTraceOfOneCall)
{
    TestMachine machine;
    // The trace is cleared first, so only the two calls below are recorded.
    machine.clearTrace();
    DeleteFileA("C:\\absent.txt");
    GetFileAttributesA("C:\\Windows");
    // --call keeps only the DeleteFileA call, so there is one line, although two calls were made.
    ToolRun trace = tool(machine, {"trace", "--call", "DeleteFileA"});
    ASSERT_EQ(trace.status, 0);
    ASSERT_EQ(trace.lines.size(), 1u);
    // Each trace line holds a "call" field naming the function.
    EXPECT_NE(trace.lines[0].find("\"call\":\"DeleteFileA\""), std::string::npos);
    EXPECT_EQ(tool(machine, {"trace", "--clear"}).status, 0);
    // trace --clear empties the trace the test reads.
    EXPECT_TRUE(machine.trace().empty());
}

TEST(Tool, EveryCommandAnswersHelp)
{
    TestMachine machine;
    // The empty command checks the help of the top-level tool.
    const std::vector<std::string> commands[] = {
        {},          {"create"},         {"path"},        {"ls"},          {"attrib"},          {"trace"},
        {"reg"},     {"reg", "query"},   {"reg", "set"},  {"reg", "delete"}, {"reg", "import"}, {"reg", "export"},
        {"install"}, {"snapshot"}, {"diff"},
    };
    for (const std::vector<std::string>& command : commands) {
        std::string path = "vantrel-machine";
        for (const std::string& word : command) {
            path += " " + word;
        }
        SCOPED_TRACE(path);
        std::vector<std::string> args = command;
        args.push_back("--help");
        ToolOutput help = toolOutput(machine, args);
        EXPECT_EQ(help.status, 0);
        // Each help text must contain a usage line that starts with the full command path and a
        // space.
        EXPECT_NE(help.text.find("Usage: " + path + " "), std::string::npos) << help.text;
    }
    ToolOutput version = toolOutput(machine, {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 tests whether the text starts with the tool's name.
    EXPECT_EQ(version.text.rfind("vantrel-machine ", 0), 0u) << version.text;
}

TEST(Tool, WrongUsageIsReportedOneWayWithStatusTwo)
{
    TestMachine machine;
    struct Row {
        std::vector<std::string> args;
        std::string command; // as the message names it
    };
    const Row rows[] = {
        {{"frobnicate"}, "vantrel-machine"},
        {{"ls", "--long"}, "vantrel-machine ls"},
        {{"reg", "query"}, "vantrel-machine reg query"},
        {{"reg", "frobnicate"}, "vantrel-machine reg"},
        {{"attrib", "+Q", "C:\\f.txt"}, "vantrel-machine attrib"},
        {{"install"}, "vantrel-machine install"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutput run = toolOutput(machine, row.args);
        EXPECT_EQ(run.status, 2);
        // The message must start with the command's name and a colon.
        EXPECT_EQ(run.text.rfind(row.command + ": ", 0), 0u) << run.text;
        // The message must also point to that command's help.
        EXPECT_NE(run.text.find("\nRun '" + row.command + " --help' for usage.\n"), std::string::npos) << run.text;
    }
}

// The reference page and the completion script are written from the command definitions;
// the committed copies must be what the tool writes now.
TEST(Tool, CommittedReferenceAndCompletionMatchTheDefinitions)
{
    TestMachine machine;
    // The committed files are read from the source tree, not from the build.
    const fs::path source = VANTREL_SOURCE_DIR;
    ToolOutput page = toolOutput(machine, {"docs", "--page"});
    ASSERT_EQ(page.status, 0);
    EXPECT_EQ(page.text, fileText(source / "docs/vantrel-machine.md"))
        << "run: vantrel-machine docs --page > docs/vantrel-machine.md";
    ToolOutput completion = toolOutput(machine, {"docs", "--completion"});
    ASSERT_EQ(completion.status, 0);
    EXPECT_EQ(completion.text, fileText(source / "tools/vantrel-machine/vantrel-machine.bash"))
        << "run: vantrel-machine docs --completion > tools/vantrel-machine/vantrel-machine.bash";
    // The script must register _vantrel_machine to complete the vantrel-machine command, with file
    // names as a fallback.
    EXPECT_NE(completion.text.find("complete -o filenames -F _vantrel_machine vantrel-machine"), std::string::npos);
}

// The completion script offers the commands and options of the command being typed.
TEST(Tool, BashCompletionOffersTheWordsOfTheCommandBeingTyped)
{
    const fs::path script = fs::path(VANTREL_SOURCE_DIR) / "tools/vantrel-machine/vantrel-machine.bash";
    struct Row {
        const char* typed; // the words so far, the last one being completed
        const char* offered;
    };
    const Row rows[] = {
        {"vantrel-machine re", "reg"},
        {"vantrel-machine reg ex", "export"},
        {"vantrel-machine reg export --r", "--regedit4"},
        {"vantrel-machine --machine m create --comp", "--computer"},
        {"vantrel-machine ls --he", "--help"},
        {"vantrel-machine di", "diff"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Bash sources the script, splits the typed words into COMP_WORDS, sets COMP_CWORD to the
        // index of the last word, runs the function and prints COMPREPLY joined by spaces.
        const std::string command = "bash -c 'source \"" + script.string() + "\"; COMP_WORDS=(" + row.typed +
                                    "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vantrel_machine; echo \"${COMPREPLY[*]}\"'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = "";
        // Only the first line is read; each row expects exactly one word offered.
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        // pclose returns bash's exit status, which must be 0.
        EXPECT_EQ(::pclose(pipe), 0);
        ASSERT_TRUE(read);
        EXPECT_EQ(std::string(line), std::string(row.offered) + "\n");
    }
}

} // namespace
