// The machine folder: layout, machine.conf, choice of the current machine, path mapping and
// the trace.
#include "support/TestMachine.h"
#include "machine/CodePage.h"
#include "machine/PathResolver.h"
#include "machine/Trace.h"
#include "machine/TraceReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A new machine builds the folder tree under drive_c for the configured user name and writes
// machine.conf, taking the given user name and defaults for everything else.
TEST(Machine, ANewMachineHasTheDefaultLayoutAndConfiguration)
{
    TestMachine::Options options;
    options.config.userName = "ana";
    TestMachine machine(options);
    const fs::path drive = machine.machine().root() / "drive_c";
    for (const char* folder : {"Program Files/Common Files", "Windows/System32", "Users/ana/Desktop", "Users/ana/Favorites",
                               "Users/ana/Templates", "Users/ana/AppData/Roaming", "Users/ana/AppData/Local/Temp",
                               "Users/ana/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup",
                               "Users/ana/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch", "Users/Public/Documents"}) {
        EXPECT_TRUE(fs::is_directory(drive / folder)) << folder;
    }
    // The configuration is read back from the file on disk, which checks that what was written
    // parses, not just the in-memory copy.
    auto loaded = machine::MachineConfig::load(machine.machine().root() / "machine.conf");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->userName, "ana");
    EXPECT_EQ(loaded->computerName, "VANTREL-PC");
    EXPECT_EQ(loaded->codePage, 1252u);
    EXPECT_EQ(loaded->languageId, 0x0409u);
}

TEST(Machine, AnExistingMachineIsNeverMadeAgain)
{
    TestMachine machine;
    machine::MachineConfig other;
    other.userName = "someone-else";
    // create on a root that already holds a machine fails with EEXIST, and reopening shows that
    // the stored user name is still the default "user", not the one passed in.
    auto again = machine::Machine::create(machine.machine().root(), other);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code(), EEXIST);
    auto reopened = machine::Machine::open(machine.machine().root());
    ASSERT_TRUE(reopened);
    EXPECT_EQ((*reopened)->config().userName, "user");
}

TEST(Machine, ABrokenConfigurationIsRefusedWithItsReason)
{
    struct Row {
        const char* label;
        const char* text;
        const char* reason;
    };
    // Each row is the whole text of machine.conf, and the reason only has to appear somewhere in
    // describe().
    const Row rows[] = {
        {"code page not a number", "codepage=abc\n", "not a number"},
        {"code page not supported", "codepage=437\n", "not supported"},
        {"user name with a separator", "user=a\\b\n", "invalid user name"},
        {"line without a value", "user\n", "without '='"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The folder name carries the process ID so that test processes running at the same time
        // do not share it, and it is removed after each row so that the next row starts empty.
        fs::path folder = fs::temp_directory_path() / ("vantrel-conf-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "machine.conf") << row.text;
        auto opened = machine::Machine::open(folder);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().describe().find(row.reason), std::string::npos) << opened.error().describe();
        EXPECT_FALSE(fs::exists(folder / "drive_c")); // nothing made for a machine that cannot work
        fs::remove_all(folder);
    }
}

TEST(Machine, TheDefaultMachineLivesInTheXdgDataHome)
{
    // The getenv results are copied into strings before setenv runs, because the returned pointers
    // may not stay valid after the environment changes; EXPECT failures do not return early, so
    // the restore lines always run.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    std::string restoreXdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    std::string restoreHome = savedHome ? savedHome : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    // With XDG_DATA_HOME set, the root is that folder plus vantrel/machine; without it,
    // HOME/.local/share is used instead.
    EXPECT_EQ(machine::Machine::defaultRoot(), fs::path("/data/home/vantrel/machine"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(machine::Machine::defaultRoot(), fs::path("/home/someone/.local/share/vantrel/machine"));
    savedXdg ? ::setenv("XDG_DATA_HOME", restoreXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    savedHome ? ::setenv("HOME", restoreHome.c_str(), 1) : ::unsetenv("HOME");
}

// Environment variables changed for the length of a test.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope, and the destructor restores the saved value
    // or unsets the variable if there was none. m_name is kept as a pointer, so the name must
    // outlive the object (string literals here), and copying is deleted so that the restore
    // happens only once.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* saved = std::getenv(name);
        m_saved = saved ? std::optional<std::string>(saved) : std::nullopt;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_saved ? ::setenv(m_name, m_saved->c_str(), 1) : ::unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

// The default machine is made on first use only where nothing is yet; once made, a broken
// store in it is reported like any other machine's, never replaced.
TEST(Machine, TheDefaultMachineIsMadeWhereNothingIsAndNeverMadeAgain)
{
    // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed and
    // then read back as the folder path.
    std::string pattern = (fs::temp_directory_path() / "vantrel-xdg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path xdg = pattern;
    {
        ScopedEnv data("XDG_DATA_HOME", xdg.c_str());
        // Both variables are restored in reverse order at the closing brace, before the temporary
        // folder is removed.
        ScopedEnv named("VANTREL_MACHINE", nullptr);
        // Drops any machine that earlier tests left as current, so that openCurrent looks for a
        // machine again under the new XDG_DATA_HOME.
        machine::Machine::forgetCurrent();
        {
            auto made = machine::Machine::openCurrent();
            ASSERT_TRUE(made) << made.error().describe();
            EXPECT_EQ((*made)->root(), xdg / "vantrel" / "machine");
        }
        machine::Machine::forgetCurrent();  // closes the store

        const fs::path store = xdg / "vantrel" / "machine" / "registry.db";
        // The store is truncated to zero bytes; openCurrent must fail with the store's path and
        // "is empty" in the message, and must leave the file at zero bytes rather than make a new
        // one.
        fs::resize_file(store, 0);
        auto broken = machine::Machine::openCurrent();
        ASSERT_FALSE(broken);
        EXPECT_NE(broken.error().describe().find(store.string() + " is empty"), std::string::npos)
            << broken.error().describe();
        EXPECT_EQ(fs::file_size(store), 0u);
        machine::Machine::forgetCurrent();
    }
    fs::remove_all(xdg);
}

TEST(Machine, WindowsAndHostPathsMapBothWays)
{
    TestMachine machine;
    const fs::path drive = machine.machine().root() / "drive_c";
    struct Row {
        const char* label;
        fs::path host;
        const char* windows;
    };
    // Host paths outside drive_c map under Z:, whose root is the host root; paths are compared
    // after lexical normalisation, so a trailing separator on the drive root does not matter.
    const Row rows[] = {
        {"drive root", drive, "C:\\"},
        {"inside C:", drive / "Windows/System32", "C:\\Windows\\System32"},
        {"host root", "/", "Z:\\"},
        {"outside the machine", "/usr/bin", "Z:\\usr\\bin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(machine.windowsPath(row.host), row.windows);
        auto resolved = machine.machine().resolve(row.windows);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(fs::path(resolved->host).lexically_normal(), row.host.lexically_normal());
    }
}

TEST(Machine, RelativePathsStayInsideTheMachine)
{
    TestMachine machine;
    // The test runs from a host folder outside drive C:, so relative names start at C:\.
    auto resolved = machine.machine().resolve("Windows\\System32");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(fs::path(resolved->host), machine.machine().root() / "drive_c/Windows/System32");
    // A leading backslash with no drive letter starts at the root of drive C:.
    auto rooted = machine.machine().resolve("\\Windows");
    ASSERT_TRUE(rooted);
    EXPECT_EQ(fs::path(rooted->host), machine.machine().root() / "drive_c/Windows");
}

TEST(PathParse, ComponentsFollowThePlatformsRules)
{
    struct Row {
        const char* label;
        const char* path;
        char drive;
        std::vector<std::string> components;
        bool trailing;
    };
    // The base folder passed in is C:\Users. "b" and "C:b" both start from it, while "Z:b" starts
    // at the root of Z: because the base is on another drive. ".." never climbs above the root,
    // trailing dots and blanks are removed from each component ("a. ." becomes "a", "b.." becomes
    // "b"), and leading blanks stay.
    const Row rows[] = {
        {"absolute", "C:\\a\\b", 'C', {"a", "b"}, false},
        {"lower-case drive", "z:/a", 'Z', {"a"}, false},
        {"rooted on the current drive", "\\a", 'C', {"a"}, false},
        {"relative to the current folder", "b", 'C', {"Users", "b"}, false},
        {"drive-relative on the current drive", "C:b", 'C', {"Users", "b"}, false},
        {"drive-relative on another drive", "Z:b", 'Z', {"b"}, false},
        {"dot-dot climbs", "C:\\a\\..\\b", 'C', {"b"}, false},
        {"dot-dot stops at the root", "C:\\..\\..", 'C', {}, false},
        {"trailing separator", "C:\\a\\", 'C', {"a"}, true},
        {"trailing dots and blanks", "C:\\a. .\\b..", 'C', {"a", "b"}, false},
        {"leading blanks kept", "C:\\ Group", 'C', {" Group"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto parsed = machine::PathResolver::parse(row.path, "C:\\Users");
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->drive, row.drive);
        EXPECT_EQ(parsed->components, row.components);
        EXPECT_EQ(parsed->trailingSeparator, row.trailing);
    }
    // Each of these characters inside a name makes the parse fail, and so does a path that starts
    // with two backslashes.
    for (const char* bad : {"C:\\a<b", "C:\\a|b", "C:\\a\"b", "C:\\a:b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(machine::PathResolver::parse(bad, "C:\\"));
    }
    EXPECT_FALSE(machine::PathResolver::parse("\\\\server\\share", "C:\\"));
}

// Lines written before the trace went through a JSON library still read, and a line written
// now has the very same form: only time, pid and tid differ. A line cut short (a process
// killed mid-write) is skipped.
TEST(Trace, KeepsItsFormatAcrossTheJsonLibrary)
{
    TestMachine machine;
    const std::filesystem::path old = std::filesystem::path(VANTREL_SOURCE_DIR) / "tests/machine/data/trace-before-library.jsonl";
    // Reading a missing argument key gives null rather than throwing, as the "absent" check shows.
    const std::vector<machine::TraceEvent> events = machine::readTrace(old);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].call(), "SHFileOperationA");
    EXPECT_EQ(events[0].arg("pFrom").at(0).get<std::string>(), "C:\\Kit\\Vantrel.exe");
    EXPECT_TRUE(events[0].arg("lpszProgressTitle").is_null());
    EXPECT_EQ(events[0].arg("note").get<std::string>(), "tab\there \x01 caf\xc3\xa9 \"q\"");
    EXPECT_TRUE(events[0].arg("absent").is_null());
    EXPECT_EQ(events[1].value.at("result").get<std::string>(), "C:\\Users\\user\\AppData\\Local\\Temp\\");

    machine.clearTrace();
    {
        // The record sits in its own braces so that it ends before machine.trace() reads the file;
        // the test needs its line to be written by then.
        machine::TraceRecord record("SHFileOperationA");
        record.arg("wFunc", std::int64_t{2})
            .arg("pFrom", nlohmann::ordered_json::array({"C:\\Kit\\Vantrel.exe"}))
            .arg("lpszProgressTitle", static_cast<const char*>(nullptr))
            .arg("note", "tab\there \x01 caf\xe9 \"q\"");
        record.result(std::int64_t{0}).error(5);
    }
    const std::vector<machine::TraceEvent> now = machine.trace();
    ASSERT_EQ(now.size(), 1u);
    // The old line with this process's time, pid and tid put in.
    std::string expected = events[0].line;
    const auto replaceNumber = [&](const std::string& key, const std::string& value) {
        // Skips the key, its two quotes and the colon (key length plus 3) and replaces everything
        // up to the next comma; for "pid":123, the span is 123. The key must therefore not be the
        // last one in the object.
        const std::size_t start = expected.find("\"" + key + "\":") + key.size() + 3;
        const std::size_t end = expected.find(',', start);
        expected.replace(start, end - start, value);
    };
    replaceNumber("time", now[0].value.at("time").dump());
    replaceNumber("pid", now[0].value.at("pid").dump());
    replaceNumber("tid", now[0].value.at("tid").dump());
    // The comparison is byte for byte, so key order, escaping and number format must all be the
    // same as in the old line.
    EXPECT_EQ(now[0].line, expected);
}

TEST(Trace, EachCallIsOneJsonLineInOrder)
{
    TestMachine machine;
    // Clears the trace so that only the two records written below are read back.
    machine.clearTrace();
    {
        machine::TraceRecord record("FirstCall");
        record.arg("text", "C:\\caf\xe9 \"quoted\"\n").arg("number", std::int64_t(-7)).arg("none", static_cast<const char*>(nullptr));
        record.result(std::int64_t(1)).error(5);
    }
    {
        // A record with no arguments and no result still writes a line of its own.
        machine::TraceRecord second("SecondCall");
    }
    auto events = machine.trace();
    ASSERT_EQ(events.size(), 2u);
    const auto& first = events[0].value;
    EXPECT_EQ(first.at("call").get<std::string>(), "FirstCall");
    EXPECT_EQ(first.at("args").at("text").get<std::string>(), "C:\\caf\xc3\xa9 \"quoted\"\n"); // ANSI 0xE9 became UTF-8
    EXPECT_EQ(first.at("args").at("number").get<std::int64_t>(), -7);
    EXPECT_TRUE(first.at("args").at("none").is_null());
    EXPECT_EQ(first.at("result").get<std::int64_t>(), 1);
    EXPECT_EQ(first.at("error").get<std::int64_t>(), 5);
    EXPECT_EQ(first.at("pid").get<std::int64_t>(), ::getpid());
    EXPECT_TRUE(first.at("time").is_string());
    EXPECT_EQ(events[1].call(), "SecondCall");
}

TEST(Trace, NothingIsWrittenWhileTracingIsOff)
{
    // The second option, false here, turns tracing off: records report that they are disabled, and
    // the trace file is never created.
    TestMachine machine(TestMachine::Options{{}, false});
    {
        machine::TraceRecord record("Silent");
        EXPECT_FALSE(record.enabled());
    }
    EXPECT_FALSE(fs::exists(machine.machine().tracePath()));
}

} // namespace
