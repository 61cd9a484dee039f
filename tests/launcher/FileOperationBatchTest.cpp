// CFileOperationBatch: which batches reach the shell, the list buffers the shell reads (from the
// trace), the three results, and out of memory.
#include "FailingAllocation.h"
#include "FileOperationBatch.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The batch under test never asks the person anything and shows no error window.
constexpr FILEOP_FLAGS kQuietFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

// Sentinels show which results Run wrote.
constexpr BOOL kUnwrittenFlag = 0x5a5a;
constexpr int kUnwrittenResult = -12345;

constexpr char kA[] = "C:\\Kit\\a.txt";
constexpr char kB[] = "C:\\Kit\\bb.txt";
constexpr char kC[] = "C:\\Kit\\ccc.txt";
constexpr char kOut[] = "C:\\Out";
constexpr char kOut2[] = "C:\\Out2";

// bStarted, nShellResult and bAborted start at sentinels, so a test can tell which of Run's
// out-parameters were written. bReturned starts FALSE.
struct RunResults {
    BOOL bReturned = FALSE;
    BOOL bStarted = kUnwrittenFlag;
    int nShellResult = kUnwrittenResult;
    BOOL bAborted = kUnwrittenFlag;
};

// Passes the addresses of all three out-parameters, so Run always has somewhere to write each
// result.
RunResults RunBatch(CFileOperationBatch& batch)
{
    RunResults r;
    r.bReturned = batch.Run(&r.bStarted, &r.nShellResult, &r.bAborted);
    return r;
}

// A failing ASSERT here only leaves this helper, so a caller keeps going with whatever paths were
// appended before it.
void AppendAll(CFileOperationBatch& batch, const std::vector<std::string>& sources,
               const std::vector<std::string>& targets)
{
    for (const std::string& path : sources) {
        ASSERT_TRUE(batch.AppendSource(path.c_str()));
    }
    for (const std::string& path : targets) {
        ASSERT_TRUE(batch.AppendTarget(path.c_str()));
    }
}

// The bytes the shell read from one list, rebuilt from the trace: each path with its zero
// byte, then the closing zero. Nothing when the pointer was null.
std::optional<std::string> TracedList(const nlohmann::json& args, const std::string& name)
{
    // at throws when the trace has no entry of that name, so a list that was never traced fails
    // loudly instead of reading as empty.
    const nlohmann::json& paths = args.at(name);
    // A null JSON value stands for a null list pointer, which only a delete's destination list may
    // have in the table below.
    if (paths.is_null()) {
        return std::nullopt;
    }
    std::string bytes;
    for (const nlohmann::json& path : paths) {
        bytes += path.get<std::string>();
        bytes += '\0';
    }
    // The closing zero ends the list. For example, {"C:\\Out"} rebuilds as "C:\\Out\0\0", which is
    // 8 bytes: 6 characters and 2 zeros.
    bytes += '\0';
    // The trace also records how many bytes the shell was handed, and the rebuilt length must
    // match it, so a list cut short or overrun shows up even if the paths look right.
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), args.at(name + "Bytes").get<std::int64_t>()) << name;
    return bytes;
}

// Each test starts on a machine holding three source files and two empty destination folders. The
// trace is cleared after they are made, so their creation calls never count as shell calls.
class FileOperationBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.writeFile(kA, "a");
        machine.writeFile(kB, "bb");
        machine.writeFile(kC, "ccc");
        machine.makeFolder(kOut);
        machine.makeFolder(kOut2);
        machine.clearTrace();
    }

    std::vector<machine::TraceEvent> ShellCalls() const { return machine.trace("SHFileOperationA"); }

    TestMachine machine;
};

// bConfigure false leaves Configure uncalled. bMultiDest says whether FOF_MULTIDESTFILES must be
// added to the configured flags.
struct BatchCase {
    const char* label;
    bool bConfigure;
    UINT wFunc;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    bool bReachesShell;
    // What the shell reads when it is called; pTo nothing for a null pointer.
    std::string expectFrom;
    std::optional<std::string> expectTo;
    bool bMultiDest;
};

// Each path carries its own terminating zero, and the cases add one more zero to close a list.
const std::string A0 = kA + "\0"s;
const std::string B0 = kB + "\0"s;
const std::string C0 = kC + "\0"s;
const std::string Out0 = kOut + "\0"s;
const std::string Out20 = kOut2 + "\0"s;

// The table's cases show that a batch reaches the shell only when it was configured, when its code
// is FO_MOVE through FO_RENAME, and when it has sources. Except for a delete, it also needs either
// one destination or as many destinations as sources. Three sources with two destinations is
// therefore refused. Whenever more than one destination was appended, even for a delete, the flag
// is added.
const BatchCase kBatchCases[] = {
    {"copy, one source, one folder", true, FO_COPY, {kA}, {kOut}, true, A0 + "\0"s, Out0 + "\0"s, false},
    {"copy, three sources, one folder", true, FO_COPY, {kA, kB, kC}, {kOut}, true, A0 + B0 + C0 + "\0"s,
     Out0 + "\0"s, false},
    {"copy, three sources, two destinations", true, FO_COPY, {kA, kB, kC}, {kOut, kOut2}, false, "", {}, false},
    {"copy, three sources, three destinations", true, FO_COPY, {kA, kB, kC},
     {"C:\\Out\\1.txt", "C:\\Out\\2.txt", "C:\\Out\\3.txt"}, true, A0 + B0 + C0 + "\0"s,
     "C:\\Out\\1.txt\0C:\\Out\\2.txt\0C:\\Out\\3.txt\0\0"s, true},
    {"move, two sources, two destinations", true, FO_MOVE, {kA, kB}, {"C:\\Out\\x", "C:\\Out2\\y"}, true,
     A0 + B0 + "\0"s, "C:\\Out\\x\0C:\\Out2\\y\0\0"s, true},
    {"rename, one source, one new name", true, FO_RENAME, {kA}, {"C:\\Kit\\z.txt"}, true, A0 + "\0"s,
     "C:\\Kit\\z.txt\0\0"s, false},
    {"delete without destinations", true, FO_DELETE, {kA, kB}, {}, true, A0 + B0 + "\0"s, std::nullopt, false},
    // For a delete the destinations are neither checked nor handed over; only the flag follows them.
    {"delete with destinations", true, FO_DELETE, {kA}, {kOut, kOut2}, true, A0 + "\0"s, std::nullopt, true},
    {"move without destinations", true, FO_MOVE, {kA}, {}, false, "", {}, false},
    {"copy without destinations", true, FO_COPY, {kA}, {}, false, "", {}, false},
    {"rename without destinations", true, FO_RENAME, {kA}, {}, false, "", {}, false},
    {"never configured", false, FO_COPY, {kA}, {kOut}, false, "", {}, false},
    {"operation code 0", true, 0, {kA}, {kOut}, false, "", {}, false},
    {"operation code 5", true, 5, {kA}, {kOut}, false, "", {}, false},
    {"move without sources", true, FO_MOVE, {}, {kOut}, false, "", {}, false},
    {"copy without sources", true, FO_COPY, {}, {kOut}, false, "", {}, false},
    {"delete without sources", true, FO_DELETE, {}, {}, false, "", {}, false},
    {"rename without sources", true, FO_RENAME, {}, {kOut}, false, "", {}, false},
    // An empty path is a single zero byte, which closes the list for the shell.
    {"empty path among the sources", true, FO_COPY, {kA, "", kB}, {kOut}, true, A0 + "\0"s, Out0 + "\0"s, false},
    {"empty path among the destinations", true, FO_COPY, {kA, kB}, {"", kOut}, true, A0 + B0 + "\0"s, "\0"s,
     true},
};

TEST_F(FileOperationBatchTest, TableOfBatchesRefusedOrHandedToTheShell)
{
    // Each case uses a fresh batch and a cleared trace, so one case's shell call cannot be counted
    // against another.
    for (const BatchCase& c : kBatchCases) {
        SCOPED_TRACE(c.label);
        machine.clearTrace();
        CFileOperationBatch batch;
        if (c.bConfigure) {
            batch.Configure(c.wFunc, nullptr, kQuietFlags);
        }
        AppendAll(batch, c.sources, c.targets);
        const RunResults r = RunBatch(batch);
        const std::vector<machine::TraceEvent> calls = ShellCalls();

        // A refused batch still writes FALSE to bStarted, but it leaves the shell result and the
        // aborted flag at their sentinels and calls no shell at all.
        if (!c.bReachesShell) {
            EXPECT_FALSE(r.bReturned);
            EXPECT_EQ(r.bStarted, FALSE);
            EXPECT_EQ(r.nShellResult, kUnwrittenResult);
            EXPECT_EQ(r.bAborted, kUnwrittenFlag);
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // The shell gets the configured code and flags, a zero owner handle because the owner
        // passed was null, and an empty progress title.
        ASSERT_EQ(calls.size(), 1u);
        const nlohmann::json& args = calls[0].value.at("args");
        EXPECT_EQ(args.at("wFunc").get<std::int64_t>(), c.wFunc);
        EXPECT_EQ(args.at("fFlags").get<std::int64_t>(), kQuietFlags | (c.bMultiDest ? FOF_MULTIDESTFILES : 0));
        EXPECT_EQ(args.at("hwnd").get<std::int64_t>(), 0);
        EXPECT_EQ(args.at("lpszProgressTitle").get<std::string>(), "");
        EXPECT_EQ(TracedList(args, "pFrom"), c.expectFrom);
        EXPECT_EQ(TracedList(args, "pTo"), c.expectTo);

        EXPECT_EQ(r.bStarted, TRUE);
        // Run passes the shell's own result through unchanged, and it returns TRUE only when that
        // result is 0.
        EXPECT_EQ(r.nShellResult, calls[0].value.at("result").get<std::int64_t>());
        EXPECT_EQ(r.bReturned, r.nShellResult == 0 ? TRUE : FALSE);
        // Only written, not a particular value: the shell decides whether the operation was
        // aborted.
        EXPECT_NE(r.bAborted, kUnwrittenFlag);
    }
}

// Copying two files into one folder puts each file there under its own name, with its content
// intact.
TEST_F(FileOperationBatchTest, SuccessfulCopyReturnsTrue)
{
    CFileOperationBatch batch;
    batch.Configure(FO_COPY, nullptr, kQuietFlags);
    AppendAll(batch, {kA, kB}, {kOut});
    const RunResults r = RunBatch(batch);
    EXPECT_TRUE(r.bReturned);
    EXPECT_EQ(r.bStarted, TRUE);
    EXPECT_EQ(r.nShellResult, 0);
    EXPECT_EQ(r.bAborted, FALSE);
    EXPECT_EQ(machine.readFile("C:\\Out\\a.txt"), "a");
    EXPECT_EQ(machine.readFile("C:\\Out\\bb.txt"), "bb");
}

// A source that does not exist lets the shell start and fail. Run reports FALSE with the shell's
// nonzero code, not the sentinel.
TEST_F(FileOperationBatchTest, ShellFailureReturnsFalseWithTheShellsCode)
{
    CFileOperationBatch batch;
    batch.Configure(FO_COPY, nullptr, kQuietFlags);
    AppendAll(batch, {"C:\\Kit\\missing.txt"}, {kOut});
    const RunResults r = RunBatch(batch);
    EXPECT_FALSE(r.bReturned);
    EXPECT_EQ(r.bStarted, TRUE);
    EXPECT_NE(r.nShellResult, 0);
    EXPECT_NE(r.nShellResult, kUnwrittenResult);
}

// Null result pointers are accepted: the operation runs and the return value alone carries success
// or failure.
TEST_F(FileOperationBatchTest, RunWithoutResultPointersStillRunsTheOperation)
{
    CFileOperationBatch good;
    good.Configure(FO_COPY, nullptr, kQuietFlags);
    AppendAll(good, {kA}, {kOut});
    EXPECT_TRUE(good.Run(nullptr, nullptr, nullptr));
    EXPECT_TRUE(machine.exists("C:\\Out\\a.txt"));

    CFileOperationBatch failing;
    failing.Configure(FO_COPY, nullptr, kQuietFlags);
    AppendAll(failing, {"C:\\Kit\\missing.txt"}, {kOut});
    EXPECT_FALSE(failing.Run(nullptr, nullptr, nullptr));
    // Two shell calls show that the failing batch, too, reached the shell. The trace was last
    // cleared in SetUp, so both runs are counted.
    EXPECT_EQ(ShellCalls().size(), 2u);
}

// The owner window's handle is handed to the shell as hwnd, as the trace records.
TEST_F(FileOperationBatchTest, OwnerWindowHandleReachesTheShell)
{
    CWnd owner;
    owner.m_hWnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4321));
    CFileOperationBatch batch;
    batch.Configure(FO_COPY, &owner, kQuietFlags);
    AppendAll(batch, {kA}, {kOut});
    batch.Run(nullptr, nullptr, nullptr);
    owner.m_hWnd = nullptr;
    const std::vector<machine::TraceEvent> calls = ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arg("hwnd").get<std::int64_t>(), 0x4321);
}

// A batch keeps its lists after Run, so appending kB and running again hands the shell a.txt and
// bb.txt together. The second run's return value is not checked; the test only needs bb.txt to
// have arrived.
TEST_F(FileOperationBatchTest, EveryRunReadsTheListsAsTheyAreThen)
{
    CFileOperationBatch batch;
    batch.Configure(FO_COPY, nullptr, kQuietFlags);
    AppendAll(batch, {kA}, {kOut});
    EXPECT_TRUE(batch.Run(nullptr, nullptr, nullptr));
    AppendAll(batch, {kB}, {});
    batch.Run(nullptr, nullptr, nullptr);

    const std::vector<machine::TraceEvent> calls = ShellCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(TracedList(calls[0].value.at("args"), "pFrom"), A0 + "\0"s);
    EXPECT_EQ(TracedList(calls[1].value.at("args"), "pFrom"), A0 + B0 + "\0"s);
    EXPECT_TRUE(machine.exists("C:\\Out\\bb.txt"));
}

// FOF_MULTIDESTFILES is only ever added to the batch's flags: a second run keeps it, whether
// the first run added it for several destinations or the caller configured it.
TEST_F(FileOperationBatchTest, SecondRunKeepsTheMultipleDestinationsFlag)
{
    // The first case has two destinations, so Run itself adds the flag. The second case has one
    // destination and the flag set by the caller.
    const struct {
        const char* label;
        FILEOP_FLAGS configured;
        std::vector<std::string> sources;
        std::vector<std::string> targets;
    } cases[] = {
        {"added by the first run", kQuietFlags, {kA, kB}, {"C:\\Out\\1.txt", "C:\\Out2\\2.txt"}},
        {"given by the caller, one destination", kQuietFlags | FOF_MULTIDESTFILES, {kA}, {"C:\\Out\\1.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        machine.clearTrace();
        CFileOperationBatch batch;
        batch.Configure(FO_COPY, nullptr, c.configured);
        AppendAll(batch, c.sources, c.targets);
        batch.Run(nullptr, nullptr, nullptr);
        batch.Run(nullptr, nullptr, nullptr);

        const std::vector<machine::TraceEvent> calls = ShellCalls();
        // Both runs must carry the flag. Had the second run rebuilt the flags from the destination
        // count, the caller's case would lose it.
        ASSERT_EQ(calls.size(), 2u);
        for (const machine::TraceEvent& call : calls) {
            EXPECT_EQ(call.arg("fFlags").get<std::int64_t>(), kQuietFlags | FOF_MULTIDESTFILES);
        }
    }
}

// Out of memory: what was thrown, caught while allocations still fail, and looked at after.
struct Thrown {
    // Records which kind of exception escaped, so the checks can run after allocation works again.
    bool bMemoryException = false;
    bool bOther = false;
};

// Catches MFC's memory exception by pointer and releases it with Delete, as MFC exceptions are
// thrown. Anything else thrown only sets bOther.
template <class F>
Thrown Catch(F&& f)
{
    Thrown thrown;
    try {
        f();
    } catch (CMemoryException* e) {
        thrown.bMemoryException = true;
        e->Delete();
    } catch (...) {
        thrown.bOther = true;
    }
    return thrown;
}

TEST_F(FileOperationBatchTest, OutOfMemoryWhileAppendingReachesTheCallerAsMemoryException)
{
    // Long enough not to fit in a string's own storage.
    const std::string path(200, 'p');
    // Runs once for AppendSource and once for AppendTarget, each on a fresh, unconfigured batch.
    for (const bool bSource : {true, false}) {
        SCOPED_TRACE(bSource ? "AppendSource" : "AppendTarget");
        CFileOperationBatch batch;
        Thrown thrown;
        {
            // With no allocations allowed, the first heap allocation made while storing the path
            // is refused. The results are checked only after this scope ends, because gtest's own
            // reporting needs memory.
            FailingAllocation failing;
            thrown = Catch([&] { bSource ? batch.AppendSource(path.c_str()) : batch.AppendTarget(path.c_str()); });
        }
        EXPECT_TRUE(thrown.bMemoryException);
        EXPECT_FALSE(thrown.bOther);
    }
}

// nAllowed 0 refuses the source buffer. nAllowed 1 lets the source buffer through and refuses the
// target buffer.
TEST_F(FileOperationBatchTest, OutOfMemoryForAListBufferStopsBeforeTheShell)
{
    // Run allocates the source buffer first, then the target buffer.
    for (const int nAllowed : {0, 1}) {
        SCOPED_TRACE(nAllowed == 0 ? "source buffer" : "target buffer");
        machine.clearTrace();
        CFileOperationBatch batch;
        batch.Configure(FO_COPY, nullptr, kQuietFlags);
        AppendAll(batch, {kA}, {kOut});
        RunResults r;
        Thrown thrown;
        int nRefused = 0;
        {
            FailingAllocation failing(nAllowed);
            thrown = Catch([&] { batch.Run(&r.bStarted, &r.nShellResult, &r.bAborted); });
            nRefused = failing.refused();
        }
        // Exactly one refusal shows that Run gave up at the first failed allocation instead of
        // retrying or allocating on.
        EXPECT_EQ(nRefused, 1);
        EXPECT_TRUE(thrown.bMemoryException);
        EXPECT_FALSE(thrown.bOther);
        // bStarted reads FALSE rather than its sentinel, so Run writes it before it allocates. The
        // shell result keeps its sentinel.
        EXPECT_EQ(r.bStarted, FALSE);
        EXPECT_EQ(r.nShellResult, kUnwrittenResult);
        EXPECT_TRUE(ShellCalls().empty());
    }
}

}  // namespace
