// The machine's names, system folders, language, environment and time, with the platform's buffer
// rules checked against pre-filled buffers.
#include "support/ChildProcess.h"
#include "support/TestMachine.h"
#include "machine/Clock.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Set as the last error before a call, so that a code read afterwards can be told from one the
// call left unset.
constexpr DWORD kSentinel = 0xdeadbeef;

// Builds machine options with the given user and computer names; everything else keeps its
// default.
TestMachine::Options named(const char* user, const char* computer)
{
    TestMachine::Options options;
    options.config.userName = user;
    options.config.computerName = computer;
    return options;
}

TEST(MachineSystem, GetUserNameReportsTheSizeWithItsTerminator)
{
    TestMachine machine(named("alice", "BOX"));
    struct Row {
        const char* label;
        DWORD offered;
        BOOL succeeds;
        DWORD reported;
    };
    // The five-character name needs 6 bytes, and every row reports 6. Offers under 6 fail with
    // ERROR_INSUFFICIENT_BUFFER and leave the buffer's first byte as 'X'.
    const Row rows[] = {
        {"roomy buffer", 16, TRUE, 6},
        {"exact fit", 6, TRUE, 6},
        {"no room for the terminator", 5, FALSE, 6},
        {"empty buffer", 0, FALSE, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        DWORD size = row.offered;
        SetLastError(kSentinel);
        EXPECT_EQ(GetUserNameA(buffer, &size), row.succeeds);
        EXPECT_EQ(size, row.reported);
        if (row.succeeds) {
            EXPECT_STREQ(buffer, "alice");
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(buffer[0], 'X');
        }
    }
}

TEST(MachineSystem, AUserNameOfSixteenCharactersDoesNotFitSixteenBytes)
{
    // 16 characters plus the terminator need 17 bytes, one more than the buffer holds. The call
    // fails, reports 17, and leaves the empty string in place.
    TestMachine machine(named("sixteen-chars-xx", "BOX"));
    char buffer[16];
    buffer[0] = '\0';
    DWORD size = sizeof buffer;
    EXPECT_FALSE(GetUserNameA(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 17u);
    EXPECT_STREQ(buffer, "");
}

TEST(MachineSystem, GetComputerNameReportsTheLengthOrTheSizeNeeded)
{
    // Unlike GetUserNameA, success reports the length without the terminator (13 here). A short
    // buffer fails with ERROR_BUFFER_OVERFLOW and reports the size with it (14).
    TestMachine machine(named("u", "WORKSTATION-7"));
    char buffer[32];
    std::memset(buffer, 'X', sizeof buffer);
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    EXPECT_STREQ(buffer, "WORKSTATION-7");
    EXPECT_EQ(size, 13u); // without the terminator
    // Offering 13 leaves no room for the terminator.
    size = 13;
    SetLastError(kSentinel);
    EXPECT_FALSE(GetComputerNameA(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 14u); // with it
}

TEST(MachineSystem, FolderFunctionsFollowOneBufferRule)
{
    TestMachine machine;
    using Getter = UINT (*)(LPSTR, UINT);
    struct Row {
        const char* label;
        Getter get;
        const char* expected;
    };
    // GetTempPathA takes size before buffer, so this lambda swaps the arguments to fit the shared
    // Getter signature.
    auto temp = [](LPSTR buffer, UINT size) -> UINT { return GetTempPathA(size, buffer); };
    const Row rows[] = {
        {"Windows folder", GetWindowsDirectoryA, "C:\\Windows"},
        {"system folder", GetSystemDirectoryA, "C:\\Windows\\System32"},
        {"temporary folder, from the machine, with its backslash", temp, "C:\\Users\\user\\AppData\\Local\\Temp\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Success returns the length without the terminator; offering exactly that length returns
        // length + 1 and writes nothing. For example, C:\Windows is 10 characters: the call gives
        // 10 with MAX_PATH and 11 when offered 10.
        const UINT length = static_cast<UINT>(std::strlen(row.expected));
        char buffer[MAX_PATH];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(row.get(buffer, MAX_PATH), length);
        EXPECT_STREQ(buffer, row.expected);
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(row.get(buffer, length), length + 1); // too small: the size needed
        EXPECT_EQ(buffer[0], 'X');
    }
}

TEST(MachineSystem, TheTemporaryFolderFollowsTheMachinesEnvironment)
{
    TestMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Environment", &key), ERROR_SUCCESS);
    // Stored as REG_EXPAND_SZ, so %SystemDrive% expands from the machine's environment, and sizeof
    // includes the terminator. GetTempPathA adds the trailing backslash.
    const char value[] = "%SystemDrive%\\Scratch";
    ASSERT_EQ(RegSetValueExA(key, "TMP", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
    char buffer[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, buffer), 0u);
    EXPECT_STREQ(buffer, "C:\\Scratch\\");
}

TEST(MachineSystem, LanguageNamesComeFromTheMachinesLanguage)
{
    TestMachine::Options options;
    // The language ID is set in the machine's config; GetSystemDefaultLangID must return it and
    // VerLanguageNameA must name it.
    options.config.languageId = 0x0407;
    TestMachine machine(options);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
    char buffer[260];
    DWORD length = VerLanguageNameA(GetSystemDefaultLangID(), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "German (Germany)");
    EXPECT_EQ(length, std::strlen("German (Germany)"));
    // A buffer too small gets what fits, and the result says how much the name needs.
    char small[4];
    // The 4-byte buffer gets three characters and a terminator. The result is the full name's
    // length, which is larger than 4.
    EXPECT_GT(VerLanguageNameA(0x0409, small, sizeof small), static_cast<DWORD>(sizeof small));
    EXPECT_STREQ(small, "Eng");
}

TEST(MachineSystem, ExpandEnvironmentStringsUsesTheMachinesEnvironment)
{
    TestMachine machine;
    // A value that itself refers to others.
    char buffer[MAX_PATH];
    // The expected count is the sizeof of the literal, so the result counts the terminator as
    // well, unlike VerLanguageNameA's.
    DWORD needed = ExpandEnvironmentStringsA("%TEMP%", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\Users\\user\\AppData\\Local\\Temp");
    EXPECT_EQ(needed, sizeof "C:\\Users\\user\\AppData\\Local\\Temp");
}

TEST(MachineSystem, ExpandEnvironmentStringsIgnoresTheHostEnvironment)
{
    TestMachine machine;
    ::setenv("VANTREL_HOST_ONLY", "host", 1);
    char buffer[64];
    ExpandEnvironmentStringsA("%VANTREL_HOST_ONLY%|%TEMP%", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer).substr(0, 20), "%VANTREL_HOST_ONLY%|");
    ::unsetenv("VANTREL_HOST_ONLY");
}

TEST(MachineSystem, GetModuleFileNameGivesTheProgramsWindowsPath)
{
    TestMachine machine;
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    ASSERT_GT(length, 3u);
    // The test program lies outside the machine's drive C:, so it is seen on Z:.
    EXPECT_EQ(std::string(buffer, 3), "Z:\\");
    // hostPath maps the Z: path back to the host, where it must be the test program itself.
    EXPECT_EQ(machine.hostPath(buffer), ChildProcess::self());
    char small[8];
    SetLastError(kSentinel);
    // The 8-byte buffer gets the first 7 characters and a terminator. The call returns the buffer
    // size and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), static_cast<DWORD>(sizeof small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), std::string(buffer, 7));
}

TEST(MachineSystem, SleepIsScaledAndTraced)
{
    TestMachine machine;
    machine.clearTrace();
    // The earlier value is saved, then restored right after the Sleep, so later tests keep their
    // own time scale.
    const char* saved = std::getenv("VANTREL_TIME_SCALE");
    std::string restore = saved ? saved : "";
    // With a scale of 0 a minute passes at once; the trace still has the call as made.
    ::setenv("VANTREL_TIME_SCALE", "0", 1);
    Sleep(60000);
    saved ? ::setenv("VANTREL_TIME_SCALE", restore.c_str(), 1) : ::unsetenv("VANTREL_TIME_SCALE");
    auto events = machine.trace("Sleep");
    ASSERT_EQ(events.size(), 1u);
    // The event holds the requested 60000 ms together with the scale in force, which is logged as
    // text.
    EXPECT_EQ(events[0].arg("dwMilliseconds").get<std::int64_t>(), 60000);
    EXPECT_EQ(std::stod(events[0].arg("scale").get<std::string>()), 0.0);
}

TEST(MachineSystem, TheTimeScaleReadsOnlySensibleValues)
{
    struct Row {
        const char* text;
        double scale;
    };
    // Only a non-negative number read whole is taken, and zero counts as one. An empty,
    // non-numeric, negative or trailing-text value falls back to 1.0.
    const Row rows[] = {{"0", 0.0}, {"0.5", 0.5}, {"2", 2.0}, {"", 1.0}, {"fast", 1.0}, {"-1", 1.0}, {"1x", 1.0}};
    const char* saved = std::getenv("VANTREL_TIME_SCALE");
    std::string restore = saved ? saved : "";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ::setenv("VANTREL_TIME_SCALE", row.text, 1);
        EXPECT_EQ(machine::timeScale(), row.scale);
    }
    if (saved) {
        ::setenv("VANTREL_TIME_SCALE", restore.c_str(), 1);
    } else {
        ::unsetenv("VANTREL_TIME_SCALE");
    }
}

} // namespace
