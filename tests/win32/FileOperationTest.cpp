// SHFileOperationA: path lists, collisions, flags, errors and the trace.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr FILEOP_FLAGS kLauncherFlags = FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;

// Builds the shell's list: each path with its zero, then one more zero.
std::string list(const std::vector<std::string>& paths)
{
    std::string out;
    for (const std::string& path : paths) {
        out += path;
        out += '\0';
    }
    out += '\0';
    return out;
}

struct Result {
    int code;
    BOOL aborted;
};

Result run(UINT func, const std::vector<std::string>& from, const std::vector<std::string>& to, FILEOP_FLAGS flags)
{
    std::string pFrom = list(from);
    std::string pTo = list(to);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = func;
    op.pFrom = pFrom.c_str();
    op.pTo = func == FO_DELETE ? nullptr : pTo.c_str();
    op.fFlags = flags;
    op.fAnyOperationsAborted = 0x5a5a;
    int code = SHFileOperationA(&op);
    return {code, op.fAnyOperationsAborted};
}

struct SinkCall {
    std::string title;
    std::string message;
};
std::vector<SinkCall> g_sinkCalls;
void recordSink(HWND, LPCSTR title, LPCSTR message)
{
    g_sinkCalls.push_back({title, message});
}

class FileOperation : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.writeFile("C:\\Kit\\Vantrel.exe", "program");
        machine.writeFile("C:\\Kit\\Uninstallerpathtn.ini", "manifest");
        g_sinkCalls.clear();
        SetFileOperationErrorSink(recordSink);
    }
    void TearDown() override { SetFileOperationErrorSink(nullptr); }
    TestMachine machine;
};

TEST_F(FileOperation, CopiesIntoAFolderNamedWithATrailingBackslash)
{
    std::filesystem::permissions(machine.hostPath("C:\\Kit\\Vantrel.exe"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    ASSERT_TRUE(SetFileAttributesA("C:\\Kit\\Vantrel.exe", FILE_ATTRIBUTE_HIDDEN));
    Result result = run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\New\\"}, kLauncherFlags);
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(machine.readFile("C:\\Stage\\New\\Vantrel.exe"), "program");
    // A copied program stays a program, and keeps its attributes.
    auto perms = std::filesystem::status(machine.hostPath("C:\\Stage\\New\\Vantrel.exe")).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(GetFileAttributesA("C:\\Stage\\New\\Vantrel.exe"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(machine.exists("C:\\Kit\\Vantrel.exe"));
}

TEST_F(FileOperation, CollisionsFollowTheFlags)
{
    struct Row {
        const char* label;
        FILEOP_FLAGS flags;
        int code;
        BOOL aborted;
        const char* existingAfter; // content of the file that was there
        const char* newName;       // where the copy went, or nullptr
    };
    const Row rows[] = {
        {"rename on collision keeps the old file", kLauncherFlags, 0, FALSE, "old", "C:\\Stage\\Vantrel (2).exe"},
        {"no confirmation replaces it", FOF_NOCONFIRMATION, 0, FALSE, "program", nullptr},
        {"nobody to ask: the file is skipped", 0, ERROR_CANCELLED, TRUE, "old", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        machine.writeFile("C:\\Stage\\Vantrel.exe", "old");
        Result result = run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\"}, row.flags);
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(result.aborted, row.aborted);
        EXPECT_EQ(machine.readFile("C:\\Stage\\Vantrel.exe"), row.existingAfter);
        if (row.newName) {
            EXPECT_EQ(machine.readFile(row.newName), "program");
        }
        std::filesystem::remove_all(machine.hostPath("C:\\Stage"));
    }
}

TEST_F(FileOperation, CollisionsIgnoreTheCaseOfNames)
{
    struct Row {
        const char* label;
        FILEOP_FLAGS flags;
        std::vector<const char*> existing; // files already in the staging folder, content "old"
        const char* copiedTo;              // where the copy lands, or nullptr when nowhere
    };
    const Row rows[] = {
        {"rename on collision, name in upper case", kLauncherFlags, {"C:\\Stage\\VANTREL.EXE"}, "C:\\Stage\\Vantrel (2).exe"},
        {"rename on collision, numbered name taken in another case", kLauncherFlags,
         {"C:\\Stage\\vantrel.exe", "C:\\Stage\\VANTREL (2).EXE"}, "C:\\Stage\\Vantrel (3).exe"},
        {"no confirmation replaces the file in its own case", FOF_NOCONFIRMATION, {"C:\\Stage\\VANTREL.EXE"}, "C:\\Stage\\VANTREL.EXE"},
        {"nobody to ask: skipped", 0, {"C:\\Stage\\VANTREL.EXE"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        for (const char* name : row.existing) {
            machine.writeFile(name, "old");
        }
        Result result = run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\"}, row.flags);
        EXPECT_EQ(result.code, row.copiedTo ? 0 : ERROR_CANCELLED);
        if (row.copiedTo) {
            EXPECT_EQ(machine.readFile(row.copiedTo), "program");
        }
        // One host file per Windows name: nothing was written beside an existing name.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(machine.hostPath("C:\\Stage"))) {
            (void)entry;
            ++files;
        }
        const bool addedOne = row.copiedTo && row.flags == kLauncherFlags;
        EXPECT_EQ(files, row.existing.size() + (addedOne ? 1 : 0));
        std::filesystem::remove_all(machine.hostPath("C:\\Stage"));
    }
}

TEST_F(FileOperation, RepeatedCollisionsCountUp)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\"}, kLauncherFlags).code, 0);
    }
    for (const char* name : {"C:\\Stage\\Vantrel.exe", "C:\\Stage\\Vantrel (2).exe", "C:\\Stage\\Vantrel (3).exe"}) {
        EXPECT_TRUE(machine.exists(name)) << name;
    }
}

TEST_F(FileOperation, AMissingSourceIsReportedToTheSinkUnlessSilenced)
{
    Result result = run(FO_COPY, {"C:\\Kit\\Absent.exe", "C:\\Kit\\Uninstallerpathtn.ini"}, {"C:\\Stage\\"}, kLauncherFlags);
    EXPECT_EQ(result.code, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(g_sinkCalls.size(), 1u);
    EXPECT_EQ(g_sinkCalls[0].title, "Error Copying File or Folder");
    EXPECT_EQ(g_sinkCalls[0].message, "Cannot copy Absent.exe: The system cannot find the file specified.");
    EXPECT_FALSE(machine.exists("C:\\Stage\\Uninstallerpathtn.ini")); // the first error ends the operation

    g_sinkCalls.clear();
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Absent.exe"}, {"C:\\Stage\\"}, kLauncherFlags | FOF_NOERRORUI).code, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(g_sinkCalls.empty());
    // The trace has every error, silenced or not.
    auto events = machine.trace("SHFileOperationA");
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) {
        ASSERT_EQ(event.value["args"]["errors"].asArray().size(), 1u);
        EXPECT_EQ(event.value["args"]["errors"].asArray()[0]["code"].asInt(), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(FileOperation, TheTraceKeepsThePathListsByteForByte)
{
    std::string pFrom = list({"C:\\Kit\\Vantrel.exe", "", "C:\\Kit\\Uninstallerpathtn.ini"});
    std::string pTo = list({"C:\\Stage\\"});
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_COPY;
    op.pFrom = pFrom.c_str();
    op.pTo = pTo.c_str();
    op.fFlags = kLauncherFlags;
    EXPECT_EQ(SHFileOperationA(&op), 0);
    auto events = machine.trace("SHFileOperationA");
    ASSERT_EQ(events.size(), 1u);
    const auto& args = events[0].value["args"];
    // The empty path ends the list: the shell reads one path and its two closing zeros.
    ASSERT_EQ(args["pFrom"].asArray().size(), 1u);
    EXPECT_EQ(args["pFrom"].asArray()[0].asString(), "C:\\Kit\\Vantrel.exe");
    EXPECT_EQ(args["pFromBytes"].asInt(), static_cast<std::int64_t>(std::strlen("C:\\Kit\\Vantrel.exe") + 2));
    EXPECT_EQ(args["pTo"].asArray()[0].asString(), "C:\\Stage\\");
    EXPECT_EQ(args["pToBytes"].asInt(), static_cast<std::int64_t>(std::strlen("C:\\Stage\\") + 2));
    EXPECT_EQ(args["fFlags"].asInt(), kLauncherFlags);
    EXPECT_FALSE(machine.exists("C:\\Stage\\Uninstallerpathtn.ini"));
}

TEST_F(FileOperation, ListsPairUpWithMultipleDestinations)
{
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe", "C:\\Kit\\Uninstallerpathtn.ini"}, {"C:\\A\\one.exe", "C:\\B\\two.ini"},
                  FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR)
                  .code,
              0);
    EXPECT_EQ(machine.readFile("C:\\A\\one.exe"), "program");
    EXPECT_EQ(machine.readFile("C:\\B\\two.ini"), "manifest");

    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe", "C:\\Kit\\Uninstallerpathtn.ini"}, {"C:\\Both"}, FOF_NOCONFIRMATION).code, 0);
    EXPECT_TRUE(machine.exists("C:\\Both\\Vantrel.exe"));
    EXPECT_TRUE(machine.exists("C:\\Both\\Uninstallerpathtn.ini"));
}

TEST_F(FileOperation, WildcardsWithFilesOnlySkipFolders)
{
    machine.makeFolder("C:\\Kit\\Folder");
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\*.*"}, {"C:\\Out\\"}, kLauncherFlags).code, 0);
    EXPECT_TRUE(machine.exists("C:\\Out\\Vantrel.exe"));
    EXPECT_TRUE(machine.exists("C:\\Out\\Uninstallerpathtn.ini"));
    EXPECT_FALSE(machine.exists("C:\\Out\\Folder"));
}

TEST_F(FileOperation, DeleteMoveAndRename)
{
    machine.writeFile("C:\\Tree\\a\\b\\c.txt", "x");
    ASSERT_TRUE(SetFileAttributesA("C:\\Tree\\a\\b\\c.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(run(FO_DELETE, {"C:\\Tree"}, {}, FOF_NOERRORUI).code, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(machine.exists("C:\\Tree\\a\\b\\c.txt"));
    EXPECT_EQ(run(FO_DELETE, {"C:\\Tree"}, {}, FOF_NOCONFIRMATION).code, 0);
    EXPECT_FALSE(machine.exists("C:\\Tree"));

    EXPECT_EQ(run(FO_MOVE, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Moved\\"}, FOF_NOCONFIRMATION).code, 0);
    EXPECT_FALSE(machine.exists("C:\\Kit\\Vantrel.exe"));
    EXPECT_EQ(machine.readFile("C:\\Moved\\Vantrel.exe"), "program");

    EXPECT_EQ(run(FO_RENAME, {"C:\\Moved\\Vantrel.exe"}, {"Renamed.exe"}, 0).code, 0);
    EXPECT_TRUE(machine.exists("C:\\Moved\\Renamed.exe"));
    machine.writeFile("C:\\Moved\\Taken.exe", "");
    EXPECT_EQ(run(FO_RENAME, {"C:\\Moved\\Renamed.exe"}, {"C:\\Moved\\Taken.exe"}, FOF_NOERRORUI).code, ERROR_ALREADY_EXISTS);
}

TEST_F(FileOperation, AFileInUseIsNotReplaced)
{
    machine.writeFile("C:\\Stage\\Vantrel.exe", "running");
    HANDLE held = CreateFileA("C:\\Stage\\Vantrel.exe", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\"}, FOF_NOCONFIRMATION | FOF_NOERRORUI).code,
              ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    EXPECT_EQ(machine.readFile("C:\\Stage\\Vantrel.exe"), "running");
}

TEST_F(FileOperation, UnusableRequestsAreRefused)
{
    struct Row {
        const char* label;
        UINT func;
        std::vector<std::string> from;
        std::vector<std::string> to;
        int code;
    };
    const Row rows[] = {
        {"operation 0", 0, {"C:\\Kit\\Vantrel.exe"}, {"C:\\X\\"}, ERROR_INVALID_PARAMETER},
        {"operation 5", 5, {"C:\\Kit\\Vantrel.exe"}, {"C:\\X\\"}, ERROR_INVALID_PARAMETER},
        {"no sources", FO_COPY, {}, {"C:\\X\\"}, 0x7C},
        {"copy without a destination", FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {}, 0x7C},
        {"copy of a file onto itself", FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Kit\\Vantrel.exe"}, 0x71},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(run(row.func, row.from, row.to, FOF_NOCONFIRMATION | FOF_NOERRORUI).code, row.code);
    }
    EXPECT_EQ(SHFileOperationA(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(machine.readFile("C:\\Kit\\Vantrel.exe"), "program");
}

} // namespace
