// A machine whose registry store is missing, empty or damaged. Only `vantrel-machine create`
// makes a store: every program, and every other command of the tool, says which store is
// broken and why (the programs in a message box, the tool on standard error), ends with a
// failure status and leaves the store exactly as it was.
#include "KitProgram.h"

#include "machine/Machine.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(
    Stores, BrokenStore,
    ::testing::Values(BrokenStoreCase{"Missing", Damage::Missing, "is missing"},
                      BrokenStoreCase{"Empty", Damage::Empty, "is empty"},
                      BrokenStoreCase{"TruncatedToHalf", Damage::TruncatedToHalf, "is damaged"},
                      BrokenStoreCase{"NotADatabase", Damage::NotADatabase, "is damaged"}),
    [](const ::testing::TestParamInfo<BrokenStoreCase>& info) { return std::string(info.param.label); });

}  // namespace
