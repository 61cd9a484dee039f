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

// Helper: args are the machine folder, the log, the program and its arguments. Runs the
// program with the machine folder read-only; prints "skip <reason>" or "status <n>".
int RunOnReadOnlyMachine(const std::vector<std::string>& args)
{
    if (const std::optional<std::string> why = kit::MountReadOnly(args.at(0))) {
        std::printf("skip %s\n", why->c_str());
        return 0;
    }
    const fs::path script = fs::path(args.at(1)).parent_path() / "script.txt";
    kit::Environment env = kit::AutomatedRun(script);
    env.emplace_back("VANTREL_MACHINE", args.at(0));
    ProgramRun run(args.at(2), std::vector<std::string>(args.begin() + 3, args.end()), env, args.at(1));
    std::printf("status %d\n", run.WaitForExit(std::chrono::seconds(60)).value_or(-1));
    return 0;
}
const HelperRegistration g_runOnReadOnlyMachine("run-on-read-only-machine", RunOnReadOnlyMachine);

// A store the user may not write: the machine's folder read-only (as a file's mode would be
// for anyone but root, who runs these tests).
TEST(ReadOnlyStore, IsRefusedByTheToolAndTheProgramsAlike)
{
    std::string pattern = (fs::temp_directory_path() / "vantrel-readonly-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path root = folder / "machine";
    ASSERT_TRUE(machine::Machine::create(root));
    const fs::path log = folder / "run.log";
    std::ofstream(folder / "script.txt") << "timeout 10\n";
    const std::optional<std::string> before = Contents(root / "registry.db");
    const std::vector<std::vector<std::string>> runs = {
        {(fs::path(VANTREL_BIN_DIR) / "vantrel-machine").string(), "reg", "query", "HKCU\\Software"},
        {(fs::path(VANTREL_BIN_DIR) / "Vantrel.exe").string()},
    };
    for (const std::vector<std::string>& run : runs) {
        SCOPED_TRACE(run[0]);
        fs::remove(log);
        std::vector<std::string> args = {root.string(), log.string()};
        args.insert(args.end(), run.begin(), run.end());
        const std::vector<std::string> report = kit::HelperReport("run-on-read-only-machine", args);
        ASSERT_EQ(report.size(), 1u);
        if (report[0].rfind("skip ", 0) == 0) {
            GTEST_SKIP() << "The read-only store test needs a read-only mount: " << report[0].substr(5);
        }
        EXPECT_NE(report[0], "status 0");
        const std::string messages = Contents(log).value_or("");
        EXPECT_NE(messages.find("the registry store " + (root / "registry.db").string() + " cannot be used"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find("cannot be written"), std::string::npos) << messages;
    }
    EXPECT_EQ(Contents(root / "registry.db"), before);
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, BrokenStore,
    ::testing::Values(BrokenStoreCase{"Missing", Damage::Missing, "is missing"},
                      BrokenStoreCase{"Empty", Damage::Empty, "is empty"},
                      BrokenStoreCase{"TruncatedToHalf", Damage::TruncatedToHalf, "is damaged"},
                      BrokenStoreCase{"NotADatabase", Damage::NotADatabase, "is damaged"}),
    [](const ::testing::TestParamInfo<BrokenStoreCase>& info) { return std::string(info.param.label); });

}  // namespace
