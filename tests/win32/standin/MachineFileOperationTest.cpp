// SHFileOperationA where the machine has no person to ask: the error sink instead of a dialog,
// the trace, flags that would ask, and requests the platform would not survive.
#include "../FileOperationList.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// None of these flags asks the user, and FOF_NOERRORUI is absent, so errors go to the sink.
constexpr FILEOP_FLAGS kLauncherFlags = FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;


// `code` is what SHFileOperationA returned; `aborted` is fAnyOperationsAborted as it was after the
// call.
struct Result {
    int code;
    BOOL aborted;
};

// The list strings stay alive as locals for the whole call because `op` holds only their pointers;
// FO_DELETE gets a null pTo.
Result run(UINT func, const std::vector<std::string>& from, const std::vector<std::string>& to, FILEOP_FLAGS flags)
{
    std::string pFrom = fileOperationList(from);
    std::string pTo = fileOperationList(to);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = func;
    op.pFrom = pFrom.c_str();
    op.pTo = func == FO_DELETE ? nullptr : pTo.c_str();
    op.fFlags = flags;
    // Pre-set to neither TRUE nor FALSE, so the value returned shows what the call left there.
    op.fAnyOperationsAborted = 0x5a5a;
    int code = SHFileOperationA(&op);
    return {code, op.fAnyOperationsAborted};
}

struct SinkCall {
    std::string title;
    std::string message;
};
// A global because the sink is a plain function pointer with no context argument; SetUp clears it
// before each test.
std::vector<SinkCall> g_sinkCalls;
void recordSink(HWND, LPCSTR title, LPCSTR message)
{
    g_sinkCalls.push_back({title, message});
}

class MachineFileOperation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts with these two files in C:\\Kit.
        machine.writeFile("C:\\Kit\\Vantrel.exe", "program");
        machine.writeFile("C:\\Kit\\Uninstallerpathtn.ini", "manifest");
        g_sinkCalls.clear();
        // Installed in SetUp and removed in TearDown, so no other test reaches this recorder.
        SetFileOperationErrorSink(recordSink);
    }
    void TearDown() override { SetFileOperationErrorSink(nullptr); }
    TestMachine machine;
};

TEST_F(MachineFileOperation, ACopiedProgramStaysAProgram)
{
    // Gives the host file owner-execute, which the copy must carry over.
    std::filesystem::permissions(machine.hostPath("C:\\Kit\\Vantrel.exe"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // The destination folder C:\\Stage\\New does not exist yet; the copy is expected to return 0
    // with the file inside it.
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\New\\"}, kLauncherFlags).code, 0);
    auto perms = std::filesystem::status(machine.hostPath("C:\\Stage\\New\\Vantrel.exe")).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

TEST_F(MachineFileOperation, WithNobodyToAskACollidingFileIsSkipped)
{
    machine.writeFile("C:\\Stage\\Vantrel.exe", "old");
    // With flags 0 and no FOF_NOCONFIRMATION, overwriting would have to ask, so the copy is
    // expected to be cancelled, marked aborted, and leave "old" in place.
    Result result = run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\"}, 0);
    EXPECT_EQ(result.code, ERROR_CANCELLED);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(machine.readFile("C:\\Stage\\Vantrel.exe"), "old");
    // The same for a name that differs in case only.
    std::filesystem::remove_all(machine.hostPath("C:\\Stage"));
    machine.writeFile("C:\\Stage\\VANTREL.EXE", "old");
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {"C:\\Stage\\"}, 0).code, ERROR_CANCELLED);
    EXPECT_EQ(machine.readFile("C:\\Stage\\VANTREL.EXE"), "old");
}

TEST_F(MachineFileOperation, AMissingSourceIsReportedToTheSinkUnlessSilenced)
{
    // One missing and one present source; only the missing one is expected to reach the sink,
    // once, and to decide the return code.
    Result result = run(FO_COPY, {"C:\\Kit\\Absent.exe", "C:\\Kit\\Uninstallerpathtn.ini"}, {"C:\\Stage\\"}, kLauncherFlags);
    EXPECT_EQ(result.code, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(g_sinkCalls.size(), 1u);
    EXPECT_EQ(g_sinkCalls[0].title, "Error Copying File or Folder");
    EXPECT_EQ(g_sinkCalls[0].message, "Cannot copy Absent.exe: The system cannot find the file specified.");

    g_sinkCalls.clear();
    // FOF_NOERRORUI keeps the sink silent but not the return code.
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Absent.exe"}, {"C:\\Stage\\"}, kLauncherFlags | FOF_NOERRORUI).code, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(g_sinkCalls.empty());
    // The trace has every error, silenced or not.
    auto events = machine.trace("SHFileOperationA");
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) {
        ASSERT_EQ(event.arg("errors").size(), 1u);
        EXPECT_EQ(event.arg("errors")[0].at("code").get<std::int64_t>(), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(MachineFileOperation, TheTraceKeepsThePathListsByteForByte)
{
    std::string pFrom = fileOperationList({"C:\\Kit\\Vantrel.exe", "", "C:\\Kit\\Uninstallerpathtn.ini"});
    std::string pTo = fileOperationList({"C:\\Stage\\"});
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_COPY;
    op.pFrom = pFrom.c_str();
    op.pTo = pTo.c_str();
    op.fFlags = kLauncherFlags;
    EXPECT_EQ(SHFileOperationA(&op), 0);
    auto events = machine.trace("SHFileOperationA");
    ASSERT_EQ(events.size(), 1u);
    const auto& args = events[0].value.at("args");
    // The empty path ends the list: the shell reads one path and its two closing zeros.
    ASSERT_EQ(args.at("pFrom").size(), 1u);
    EXPECT_EQ(args.at("pFrom")[0].get<std::string>(), "C:\\Kit\\Vantrel.exe");
    // The byte count is the path plus its two closing zeros: "C:\\Kit\\Vantrel.exe" is 18
    // characters, so 20.
    EXPECT_EQ(args.at("pFromBytes").get<std::int64_t>(), static_cast<std::int64_t>(std::strlen("C:\\Kit\\Vantrel.exe") + 2));
    EXPECT_EQ(args.at("pTo")[0].get<std::string>(), "C:\\Stage\\");
    EXPECT_EQ(args.at("pToBytes").get<std::int64_t>(), static_cast<std::int64_t>(std::strlen("C:\\Stage\\") + 2));
    EXPECT_EQ(args.at("fFlags").get<std::int64_t>(), kLauncherFlags);
}

TEST_F(MachineFileOperation, WithoutConfirmationARequestThatWouldAskIsRefused)
{
    machine.writeFile("C:\\Tree\\a\\b\\c.txt", "x");
    // A read-only file deep in the tree means deleting without FOF_NOCONFIRMATION would ask, so it
    // is refused with ERROR_ACCESS_DENIED and the tree stays; with the flag the whole tree goes.
    ASSERT_TRUE(SetFileAttributesA("C:\\Tree\\a\\b\\c.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(run(FO_DELETE, {"C:\\Tree"}, {}, FOF_NOERRORUI).code, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(machine.exists("C:\\Tree\\a\\b\\c.txt"));
    EXPECT_EQ(run(FO_DELETE, {"C:\\Tree"}, {}, FOF_NOCONFIRMATION).code, 0);
    EXPECT_FALSE(machine.exists("C:\\Tree"));

    machine.writeFile("C:\\Moved\\Renamed.exe", "");
    machine.writeFile("C:\\Moved\\Taken.exe", "");
    // Renaming onto an existing name is refused with ERROR_ALREADY_EXISTS.
    EXPECT_EQ(run(FO_RENAME, {"C:\\Moved\\Renamed.exe"}, {"C:\\Moved\\Taken.exe"}, FOF_NOERRORUI).code, ERROR_ALREADY_EXISTS);
}

TEST_F(MachineFileOperation, RequestsWithoutTheirPartsAreRefused)
{
    // A copy with an empty destination list and a null request are both refused, and the source is
    // left as it was.
    EXPECT_EQ(run(FO_COPY, {"C:\\Kit\\Vantrel.exe"}, {}, FOF_NOCONFIRMATION | FOF_NOERRORUI).code, 0x7C);
    EXPECT_EQ(SHFileOperationA(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(machine.readFile("C:\\Kit\\Vantrel.exe"), "program");
}

} // namespace
