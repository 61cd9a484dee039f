// The trace's "error" of a failed call is the error that call set, never one left over from
// an earlier call on the thread; a failed call that sets none logs none.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr DWORD kLeftOver = ERROR_DIR_NOT_EMPTY;  // 145, as a removed folder's failure leaves it

struct FailedCall {
    const char* call;
    std::function<void()> run;
};

TEST(TraceError, AFailedCallLogsTheErrorItSetItselfOrNone)
{
    TestMachine machine;
    machine.writeFile("C:\\Full\\kept.txt", "kept");
    const FailedCall calls[] = {
        {"DeleteFileA", [] { DeleteFileA("C:\\absent.txt"); }},
        {"RemoveDirectoryA", [] { RemoveDirectoryA("C:\\Absent"); }},
        {"GetFileAttributesA", [] { GetFileAttributesA("C:\\absent.txt"); }},
        {"CreateFileA",
         [] { CreateFileA("C:\\absent.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr); }},
        {"ShellExecuteA", [] { ShellExecuteA(nullptr, "open", "C:\\absent.html", nullptr, nullptr, SW_SHOW); }},
    };
    for (const FailedCall& c : calls) {
        SCOPED_TRACE(c.call);
        // A real earlier failure leaves its error on the thread.
        ASSERT_FALSE(RemoveDirectoryA("C:\\Full"));
        ASSERT_EQ(GetLastError(), kLeftOver);
        machine.clearTrace();

        c.run();
        const DWORD dwAfter = GetLastError();

        const std::vector<machine::TraceEvent> events = machine.trace(c.call);
        ASSERT_EQ(events.size(), 1u);
        const nlohmann::json& event = events[0].value;
        if (dwAfter == kLeftOver) {
            // The call did not touch the error: it has none of its own to log.
            EXPECT_FALSE(event.contains("error")) << events[0].line;
        } else {
            ASSERT_TRUE(event.contains("error")) << events[0].line;
            EXPECT_EQ(event.at("error").get<std::int64_t>(), static_cast<std::int64_t>(dwAfter));
        }
    }
}

TEST(TraceError, ACallThatSetsTheSameErrorAgainStillLogsIt)
{
    TestMachine machine;
    machine.writeFile("C:\\Full\\kept.txt", "kept");
    ASSERT_FALSE(RemoveDirectoryA("C:\\Full"));
    machine.clearTrace();

    ASSERT_FALSE(RemoveDirectoryA("C:\\Full"));

    const std::vector<machine::TraceEvent> events = machine.trace("RemoveDirectoryA");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].value.contains("error")) << events[0].line;
    EXPECT_EQ(events[0].value.at("error").get<std::int64_t>(), static_cast<std::int64_t>(kLeftOver));
}

}  // namespace
