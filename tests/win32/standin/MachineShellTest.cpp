// Shell services on the machine: its special folders, where they come from, and "open"
// handing programs, URLs and documents on as the host can.
#include "support/ChildProcess.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

// Helper: a started program or opener; writes its arguments and machine into C:\started.txt.
int recordStart(const std::vector<std::string>& args)
{
    // Each argument goes on a line of its own, then "machine=" and the VANTREL_MACHINE value
    // (empty when unset). A test can therefore compare the whole file against one expected string.
    std::string text;
    for (const std::string& arg : args) {
        text += arg + "\n";
    }
    const char* machineRoot = std::getenv("VANTREL_MACHINE");
    text += std::string("machine=") + (machineRoot ? machineRoot : "") + "\n";
    // CREATE_ALWAYS replaces any earlier temporary file. Failures of the write calls are not
    // checked; the helper's only result is exit code 0.
    HANDLE file = CreateFileA("C:\\started.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // Appears whole or not at all for the waiting test.
    MoveFileA("C:\\started.tmp", "C:\\started.txt");
    return 0;
}
// Registers recordStart under the name "record-start". The tests below choose it by putting that
// name in VANTREL_TEST_HELPER before the program is started.
const HelperRegistration g_recordStart("record-start", recordStart);

// Helper: a started program that runs until C:\\release exists.
int runUntilReleased(const std::vector<std::string>&)
{
    // Checks every 10 ms, giving up after 3000 rounds (about 30 seconds at a time scale of 1). The
    // program then ends even if the test never writes C:\release.
    for (int i = 0; i < 3000 && GetFileAttributesA("C:\\release") == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(10);
    }
    return 0;
}
const HelperRegistration g_runUntilReleased("run-until-released", runUntilReleased);

// Waits for a condition, never for a fixed time; gives up only after a generous bound so a
// broken start fails the test instead of hanging the suite.
bool eventually(const std::function<bool()>& condition)
{
    // 3000 tries 10 ms apart come to about 30 seconds. The call after the loop gives the condition
    // one last check at the bound.
    for (int i = 0; i < 3000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Sets an environment variable for the object's lifetime, then restores the earlier value, or
// unsets the variable if it had none. Only the name pointer is kept, so the caller's string must
// outlive the object; the literals used here do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    // Empty when the variable was unset at construction, which tells the destructor to unset it
    // rather than restore a value.
    std::optional<std::string> m_old;
};

// ShellExecuteA returns an HINSTANCE that carries a status number: above 32 means success, and
// lower values are the platform's error codes. The tests therefore compare it as an int.
int shellExecute(const char* file, const char* parameters = nullptr, const char* verb = "open")
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, file, parameters, nullptr, SW_SHOW)));
}

TEST(MachineShellFolders, EachFolderHasItsPathWithoutATrailingBackslash)
{
    TestMachine machine;
    struct Row {
        const char* label;
        int csidl;
        const char* path;
    };
    const char* programs = "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    const Row rows[] = {
        {"desktop folder", CSIDL_DESKTOPDIRECTORY, "C:\\Users\\user\\Desktop"},
        {"programs", CSIDL_PROGRAMS, programs},
        {"start menu", CSIDL_STARTMENU, "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
        {"favorites", CSIDL_FAVORITES, "C:\\Users\\user\\Favorites"},
        {"startup", CSIDL_STARTUP, "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
        {"templates", CSIDL_TEMPLATES, "C:\\Users\\user\\Templates"},
        {"roaming application data", CSIDL_APPDATA, "C:\\Users\\user\\AppData\\Roaming"},
        {"local application data", CSIDL_LOCAL_APPDATA, "C:\\Users\\user\\AppData\\Local"},
        {"program files", CSIDL_PROGRAM_FILES, "C:\\Program Files"},
        {"windows", CSIDL_WINDOWS, "C:\\Windows"},
        {"common documents", CSIDL_COMMON_DOCUMENTS, "C:\\Users\\Public\\Documents"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[MAX_PATH];
        // Filling with 'X' makes a missing terminator or a stray trailing byte show up in the
        // string compare.
        std::memset(buffer, 'X', sizeof buffer);
        // The create flag is passed on every row, so folders a new machine lacks are made and S_OK
        // holds for all. None of the expected paths ends in a backslash.
        EXPECT_EQ(SHGetFolderPathA(nullptr, row.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
        EXPECT_STREQ(buffer, row.path);
    }
}

TEST(MachineShellFolders, CreateFlagMakesAMissingFolderAndItsParents)
{
    TestMachine machine;
    // Favorites is removed on the host first, so the call without the create flag finds it
    // missing.
    std::filesystem::remove_all(machine.hostPath("C:\\Users\\user\\Favorites"));
    char buffer[MAX_PATH];
    // Without the create flag a missing folder gives S_FALSE and nothing is made. With the flag,
    // the same call gives S_OK and the path, and the folder then exists.
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_FAVORITES, nullptr, SHGFP_TYPE_CURRENT, buffer), S_FALSE);
    EXPECT_FALSE(machine.exists("C:\\Users\\user\\Favorites"));
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_FAVORITES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    EXPECT_STREQ(buffer, "C:\\Users\\user\\Favorites");
    EXPECT_TRUE(machine.exists("C:\\Users\\user\\Favorites"));
}

TEST(MachineShellFolders, ARelocatedFolderIsFoundThroughTheRegistry)
{
    TestMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", &key),
              ERROR_SUCCESS);
    // The length 5 counts the four characters of C:\P plus the terminator. The Shell Folders value
    // overrides the default location, and the create flag then makes C:\P.
    ASSERT_EQ(RegSetValueExA(key, "Programs", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\P"), 5), ERROR_SUCCESS);
    RegCloseKey(key);
    char buffer[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    EXPECT_STREQ(buffer, "C:\\P");
    EXPECT_TRUE(machine.exists("C:\\P"));
}

TEST(MachineShellFolders, AFolderThatCannotBeHadIsNoSuccess)
{
    // HRESULT_FROM_WIN32 turns the Win32 codes into HRESULTs, so they compare directly with
    // SHGetFolderPathA's result.
    const HRESULT alreadyExists = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    const HRESULT pathNotFound = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    struct Row {
        const char* label;
        const char* fileInTheWay; // a file where the folder (or one above it) should be
        const char* relocatedTo;  // the Favorites folder's registry location, or nullptr
        int flags;
        HRESULT result;
    };
    // These rows expect the following. Without the create flag, a file in the folder's place
    // counts as missing (S_FALSE). With the flag, the same file gives ERROR_ALREADY_EXISTS, and a
    // file where a parent folder belongs gives ERROR_PATH_NOT_FOUND.
    const Row rows[] = {
        {"a file in the folder's place", "C:\\Users\\user\\Favorites", nullptr, 0, S_FALSE},
        {"a file in the folder's place, create asked", "C:\\Users\\user\\Favorites", nullptr, CSIDL_FLAG_CREATE,
         alreadyExists},
        {"a file in a parent's place, create asked", "C:\\Blocked", "C:\\Blocked\\Favorites", CSIDL_FLAG_CREATE, pathNotFound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A new machine per row keeps one row's file and registry changes from reaching the next.
        TestMachine machine;
        std::filesystem::remove_all(machine.hostPath("C:\\Users\\user\\Favorites"));
        machine.writeFile(row.fileInTheWay, "a file");
        if (row.relocatedTo) {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", &key),
                      ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueExA(key, "Favorites", 0, REG_SZ, reinterpret_cast<const BYTE*>(row.relocatedTo),
                                     static_cast<DWORD>(std::strlen(row.relocatedTo) + 1)),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // The buffer starts non-empty, so the check below proves the failed call wrote an empty
        // string.
        char buffer[MAX_PATH] = "untouched?";
        const HRESULT hr = SHGetFolderPathA(nullptr, CSIDL_FAVORITES | row.flags, nullptr, SHGFP_TYPE_CURRENT, buffer);
        EXPECT_EQ(hr, row.result);
        EXPECT_NE(hr, S_OK);
        // Only S_OK gives a path.
        EXPECT_STREQ(buffer, "");
        // The file in the way must survive unchanged rather than be replaced by a folder.
        EXPECT_EQ(machine.readFile(row.fileInTheWay), "a file");
    }
}


TEST(MachineShellExecute, AProgramStartsDetachedOnTheSameMachine)
{
    TestMachine machine;
    // The test program copies itself to C:\tool.exe. VANTREL_TEST_HELPER then makes the started
    // copy run recordStart instead of the tests.
    std::filesystem::copy_file(ChildProcess::self(), machine.hostPath("C:\\tool.exe"));
    ScopedEnv role("VANTREL_TEST_HELPER", "record-start");
    // The name is upper case while the host file is tool.exe, so starting it relies on lookup in
    // any case. The parameters hold a quoted pair and shell metacharacters, which must arrive as
    // literal arguments.
    int result = shellExecute("C:\\TOOL.EXE", "one \"two words\" ;rm -rf $HOME");
    EXPECT_GT(result, 32);
    // The program starts detached and the call may return before it writes, so the test waits for
    // the file.
    ASSERT_TRUE(eventually([&] { return machine.exists("C:\\started.txt"); }));
    // Arguments arrive as they were split, never through a shell.
    EXPECT_EQ(machine.readFile("C:\\started.txt"),
              "one\ntwo words\n;rm\n-rf\n$HOME\nmachine=" + machine.machine().root().string() + "\n");
    // Exactly one event, carrying the file as the caller passed it and the same result the caller
    // got.
    auto events = machine.trace("ShellExecuteA");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].arg("lpFile").get<std::string>(), "C:\\TOOL.EXE");
    EXPECT_EQ(events[0].value.at("result").get<std::int64_t>(), result);
}

TEST(MachineShellExecute, AStartedProgramHoldsItsImageFromTheMomentTheCallReturns)
{
    TestMachine machine;
    std::filesystem::copy_file(ChildProcess::self(), machine.hostPath("C:\\tool.exe"));
    // run-until-released keeps the started program alive until the test writes C:\release.
    ScopedEnv role("VANTREL_TEST_HELPER", "run-until-released");
    // A scale of 1 makes the helper's Sleep calls wait in real time, so its 30-second bound
    // outlasts the checks.
    ScopedEnv realTime("VANTREL_TIME_SCALE", "1");
    ASSERT_GT(shellExecute("C:\\tool.exe"), 32);
    // No waiting: the image is held before the call returns.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteFileA("C:\\tool.exe"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Even with every share flag given, opening the running image for writing fails with
    // ERROR_SHARING_VIOLATION, just as deleting it fails with ERROR_ACCESS_DENIED.
    EXPECT_EQ(CreateFileA("C:\\tool.exe", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Writing C:\release ends the helper's loop. The delete is then retried until the program has
    // exited.
    machine.writeFile("C:\\release", "");
    // Once the program has ended, its image is free.
    EXPECT_TRUE(eventually([] { return DeleteFileA("C:\\tool.exe") != FALSE; }));
}

TEST(MachineShellExecute, AURLGoesToTheHostOpenerWhenThereIsOne)
{
    TestMachine machine;
    ScopedEnv role("VANTREL_TEST_HELPER", "record-start");
    {
        // Inside this block the opener is the test program running recordStart. The URL arrives as
        // its only argument, query string and ampersand intact.
        ScopedEnv opener("VANTREL_OPENER", ChildProcess::self().string());
        EXPECT_GT(shellExecute("https://example.org/thanks?a=1&b=2"), 32);
        ASSERT_TRUE(eventually([&] { return machine.exists("C:\\started.txt"); }));
        EXPECT_EQ(machine.readFile("C:\\started.txt"),
                  "https://example.org/thanks?a=1&b=2\nmachine=" + machine.machine().root().string() + "\n");
    }
    // Once the block ends, ScopedEnv has restored or removed VANTREL_OPENER, and with no opener
    // the URL fails with SE_ERR_NOASSOC.
    EXPECT_EQ(shellExecute("https://example.org/"), SE_ERR_NOASSOC); // no opener: a platform error
}

TEST(MachineShellExecute, ADocumentIsOpenedByItsTypeWhateverItHolds)
{
    TestMachine machine;
    // A program in a file of a document type: the opener gets it, nothing runs it.
    std::filesystem::copy_file(ChildProcess::self(), machine.hostPath("C:\\page.html"));
    // The owner's execute bit is added too, so only the .html type decides how the file is opened,
    // not its mode or content.
    std::filesystem::permissions(machine.hostPath("C:\\page.html"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    ScopedEnv role("VANTREL_TEST_HELPER", "record-start");
    ScopedEnv opener("VANTREL_OPENER", ChildProcess::self().string());
    // The parameters do not reach the opener: the expected file holds just the document's host
    // path, which shows the program inside was never run.
    EXPECT_GT(shellExecute("C:\\page.html", "ran-as-a-program"), 32);
    ASSERT_TRUE(eventually([&] { return machine.exists("C:\\started.txt"); }));
    EXPECT_EQ(machine.readFile("C:\\started.txt"),
              machine.hostPath("C:\\page.html").string() + "\nmachine=" + machine.machine().root().string() + "\n");
}


TEST(MachineShellExecute, FailuresAreThePlatformsSmallNumbers)
{
    TestMachine machine;
    // fake.exe has a program's name but text for content.
    machine.writeFile("C:\\fake.exe", "not a program");
    machine.writeFile("C:\\notes.txt", "text");
    struct Row {
        const char* label;
        const char* file;
        const char* verb;
        int result;
    };
    // A missing file or a missing folder gives SE_ERR_FNF. A non-program .exe and an empty name
    // give 11. A document with no opener, or a verb no handler takes, gives SE_ERR_NOASSOC.
    const Row rows[] = {
        {"missing file", "C:\\absent.exe", "open", SE_ERR_FNF},
        {"missing folder", "C:\\Absent\\x.exe", "open", SE_ERR_FNF},
        {"a program file that is not one", "C:\\fake.exe", "open", 11},
        {"a document and no opener", "C:\\notes.txt", "open", SE_ERR_NOASSOC},
        {"a verb nobody handles", "C:\\notes.txt", "print", SE_ERR_NOASSOC},
        {"no file at all", "", "open", 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(shellExecute(row.file, nullptr, row.verb), row.result);
    }
    // Each failed call still logs one event, so the event count equals the number of rows.
    EXPECT_EQ(machine.trace("ShellExecuteA").size(), std::size(rows));
}

} // namespace
