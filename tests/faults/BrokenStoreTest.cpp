// A machine whose registry store is missing, empty or damaged. Only `vantrel-machine create`
// makes a store: every program, and every other command of the tool, says which store is
// broken and why (the programs in a message box, the tool on standard error), ends with a
// failure status and leaves the store exactly as it was.
#include "KitProgram.h"
#include "PrivateMount.h"

#include "machine/Machine.h"
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Damage { Missing, Empty, TruncatedToHalf, NotADatabase };

struct BrokenStoreCase {
    const char* label;
    Damage damage;
    const char* reason;  // the words of the message that say why
};

void PrintTo(const BrokenStoreCase& c, std::ostream* os)
{
    *os << c.label;
}

std::optional<std::string> Contents(const fs::path& file)
{
    if (!fs::exists(file)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class BrokenStore : public ::testing::TestWithParam<BrokenStoreCase> {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-broken-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_root = m_folder / "machine";
        {
            auto created = machine::Machine::create(m_root);
            ASSERT_TRUE(created) << created.error().describe();
        }  // closed: the store is whole in registry.db alone
        m_store = m_root / "registry.db";
        const std::uintmax_t size = fs::file_size(m_store);
        switch (GetParam().damage) {
        case Damage::Missing: fs::remove(m_store); break;
        case Damage::Empty: fs::resize_file(m_store, 0); break;
        case Damage::TruncatedToHalf: fs::resize_file(m_store, size / 2); break;
        case Damage::NotADatabase: std::ofstream(m_store, std::ios::binary | std::ios::trunc) << "not a registry\n"; break;
        }
        m_before = Contents(m_store);
    }

    void TearDown() override { fs::remove_all(m_folder); }

    // Runs a program against the broken machine; its exit status and what it wrote.
    int Run(const fs::path& program, const std::vector<std::string>& args, const kit::Environment& env)
    {
        kit::Environment all = env;
        all.emplace_back("VANTREL_MACHINE", m_root.string());
        const fs::path log = m_folder / "run.log";
        fs::remove(log);
        ProgramRun run(program, args, all, log);
        const int status = run.WaitForExit(std::chrono::seconds(60)).value_or(-1);
        m_log = Contents(log).value_or("");
        return status;
    }

    // The message names the store and the reason.
    void ExpectTheStoreNamed(const std::string& message) const
    {
        EXPECT_NE(message.find(m_store.string()), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }

    fs::path m_folder;
    fs::path m_root;
    fs::path m_store;
    std::optional<std::string> m_before;
    std::string m_log;
};

TEST_P(BrokenStore, TheToolSaysSoFailsAndWritesNothing)
{
    const std::vector<std::vector<std::string>> commands = {
        {"reg", "query", "HKCU\\Software"},
        {"reg", "set", "HKCU\\Software\\Tool", "Path", "REG_SZ", "C:\\Tool"},
        {"ls", "C:\\"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        EXPECT_EQ(Run(fs::path(VANTREL_BIN_DIR) / "vantrel-machine", command, {}), 1) << m_log;
        ExpectTheStoreNamed(m_log);
        EXPECT_EQ(Contents(m_store), m_before);
    }
}

TEST_P(BrokenStore, EachProgramShowsAMessageBoxAndEnds)
{
    const fs::path script = m_folder / "script.txt";
    std::ofstream(script) << "timeout 10\n";
    for (const char* program : {"Uninstaller.exe", "Vantrel.exe"}) {
        SCOPED_TRACE(program);
        EXPECT_NE(Run(fs::path(VANTREL_BIN_DIR) / program, {}, kit::AutomatedRun(script)), 0) << m_log;
        const std::vector<std::string> boxes = kit::MessageBoxesIn(m_folder / "run.log");
        ASSERT_EQ(boxes.size(), 1u) << m_log;
        EXPECT_EQ(boxes[0].rfind(fs::path(program).stem().string() + ": The machine cannot be used: ", 0), 0u) << boxes[0];
        ExpectTheStoreNamed(boxes[0]);
        EXPECT_EQ(Contents(m_store), m_before);
    }
}

// Fills the file system of `folder` until a write fails.
void FillDisk(const fs::path& folder)
{
    std::ofstream fill(folder / "fill", std::ios::binary);
    const std::string block(64 * 1024, 'x');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
}

// Helper: args are "read-only" or "full", the machine folder, the log, the program and its
// arguments. Makes the machine's folder read-only, or puts a new machine on a small disk and
// fills it, then runs the program there. Prints "skip <reason>", or "status <n>" and then
// "store same" or "store changed".
int RunOnUnusableMachine(const std::vector<std::string>& args)
{
    const fs::path root = args.at(1);
    const bool full = args.at(0) == "full";
    std::optional<std::string> why =
        full ? kit::MountSmallDisk(root.parent_path(), "size=2m") : kit::MountReadOnly(root);
    if (!why && full) {
        if (auto created = machine::Machine::create(root); !created) {
            why = "cannot make a machine on the small disk: " + created.error().describe();
        }
        FillDisk(root.parent_path());
    }
    if (why) {
        std::printf("skip %s\n", why->c_str());
        return 0;
    }
    const std::optional<std::string> before = Contents(root / "registry.db");
    const fs::path script = fs::path(args.at(2)).parent_path() / "script.txt";
    kit::Environment env = kit::AutomatedRun(script);
    env.emplace_back("VANTREL_MACHINE", root.string());
    ProgramRun run(args.at(3), std::vector<std::string>(args.begin() + 4, args.end()), env, args.at(2));
    std::printf("status %d\n", run.WaitForExit(std::chrono::seconds(60)).value_or(-1));
    std::printf("store %s\n", Contents(root / "registry.db") == before ? "same" : "changed");
    return 0;
}
const HelperRegistration g_runOnUnusableMachine("run-on-unusable-machine", RunOnUnusableMachine);

struct UnusableCase {
    const char* label;
    const char* mode;
    const char* reason;
};

void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.label;
}

// A store that is whole but cannot be used: one the user may not write (the machine's folder
// read-only, as a file's mode would make it for anyone but root, who runs these tests), and
// one on a full disk. Neither is taken for damaged.
class UnusableStore : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableStore, IsRefusedByTheToolAndTheProgramsWithItsReason)
{
    const UnusableCase& c = GetParam();
    std::string pattern = (fs::temp_directory_path() / "vantrel-unusable-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path root = folder / "disk" / "machine";
    fs::create_directories(root.parent_path());
    if (std::string(c.mode) == "read-only") {
        ASSERT_TRUE(machine::Machine::create(root));
    }
    const fs::path log = folder / "run.log";
    std::ofstream(folder / "script.txt") << "timeout 10\n";
    const std::vector<std::vector<std::string>> runs = {
        {(fs::path(VANTREL_BIN_DIR) / "vantrel-machine").string(), "reg", "query", "HKCU\\Software"},
        {(fs::path(VANTREL_BIN_DIR) / "Vantrel.exe").string()},
    };
    for (const std::vector<std::string>& run : runs) {
        SCOPED_TRACE(run[0]);
        fs::remove(log);
        std::vector<std::string> args = {c.mode, root.string(), log.string()};
        args.insert(args.end(), run.begin(), run.end());
        const std::vector<std::string> report = kit::HelperReport("run-on-unusable-machine", args);
        ASSERT_FALSE(report.empty());
        if (report[0].rfind("skip ", 0) == 0) {
            fs::remove_all(folder);
            GTEST_SKIP() << "The test needs a private mount: " << report[0].substr(5);
        }
        ASSERT_EQ(report.size(), 2u);
        EXPECT_NE(report[0], "status 0");
        EXPECT_EQ(report[1], "store same");
        const std::string messages = Contents(log).value_or("");
        EXPECT_NE(messages.find("the registry store " + (root / "registry.db").string() + " cannot be used"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Mounts, UnusableStore,
                         ::testing::Values(UnusableCase{"ReadOnly", "read-only", "cannot be written"},
                                           UnusableCase{"FullDisk", "full", "the disk it lies on is full"}),
                         [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Stores, BrokenStore,
    ::testing::Values(BrokenStoreCase{"Missing", Damage::Missing, "is missing"},
                      BrokenStoreCase{"Empty", Damage::Empty, "is empty"},
                      BrokenStoreCase{"TruncatedToHalf", Damage::TruncatedToHalf, "is damaged"},
                      BrokenStoreCase{"NotADatabase", Damage::NotADatabase, "is damaged"}),
    [](const ::testing::TestParamInfo<BrokenStoreCase>& info) { return std::string(info.param.label); });

}  // namespace
