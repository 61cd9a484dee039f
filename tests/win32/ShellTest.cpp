// Shell services: special folders, the path helper and the failures of "open".
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Narrows the HINSTANCE that ShellExecuteA returns, through INT_PTR, to an int, so the table below
// can compare it with SE_ERR_ and ERROR_ codes; there is no owner window, parameters or working
// directory.
int shellExecute(const std::string& file, const char* verb = "open")
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, file.c_str(), nullptr, nullptr, SW_SHOW)));
}

TEST(ShellFolders, EachFolderHasAnExistingPathWithoutATrailingBackslash)
{
    Scratch scratch;
    struct Row {
        const char* label;
        int csidl;
    };
    const Row rows[] = {
        {"desktop folder", CSIDL_DESKTOPDIRECTORY}, {"programs", CSIDL_PROGRAMS},
        {"start menu", CSIDL_STARTMENU},            {"favorites", CSIDL_FAVORITES},
        {"startup", CSIDL_STARTUP},                 {"templates", CSIDL_TEMPLATES},
        {"roaming application data", CSIDL_APPDATA}, {"local application data", CSIDL_LOCAL_APPDATA},
        {"program files", CSIDL_PROGRAM_FILES},     {"windows", CSIDL_WINDOWS},
        {"common documents", CSIDL_COMMON_DOCUMENTS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[MAX_PATH];
        // The 'X' fill makes leftover bytes visible; the buffer is read as a string only when the
        // call returned S_OK.
        std::memset(buffer, 'X', sizeof buffer);
        // CSIDL_FLAG_CREATE asks for a missing folder to be made, which is why every row then
        // expects an existing directory.
        const HRESULT result = SHGetFolderPathA(nullptr, row.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer);
        // On failure the path stays empty, so `folder` comes out false and the recorded prefix is
        // "".
        const std::string path = result == S_OK ? buffer : "";
        const bool trailing = !path.empty() && path.back() == '\\';
        const DWORD attributes = GetFileAttributesA(path.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        // Only the first three characters of the path are recorded, not the whole path; the
        // expectations run only when recordCase returns true.
        if (!recordCase(row.label, result, path.substr(0, 3), trailing, folder)) {
            continue;
        }
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(path.substr(0, 3), "C:\\");
        EXPECT_FALSE(trailing);
        EXPECT_TRUE(folder);
    }
}

TEST(ShellFolders, AnUnknownFolderFailsWithAnEmptyBuffer)
{
    Scratch scratch;
    // The buffer starts with visible text so the expectation can tell that the failing call
    // cleared it to "".
    char buffer[MAX_PATH] = "untouched?";
    const HRESULT result = SHGetFolderPathA(nullptr, 0x7777, nullptr, SHGFP_TYPE_CURRENT, buffer);
    if (recordCase("folder 0x7777", result, buffer)) {
        EXPECT_EQ(result, E_INVALIDARG);
        EXPECT_STREQ(buffer, "");
    }
}

TEST(PathFileSpec, DropsTheLastComponentAsThePlatformDoes)
{
    Scratch scratch;
    struct Row {
        const char* input;
        const char* output;
        BOOL changed;
    };
    // A trailing separator alone counts as the last component ("C:\\dir\\" gives "C:\\dir" and
    // TRUE), a bare root is kept with FALSE, and a name with no separator empties the buffer but
    // still reports TRUE.
    const Row rows[] = {
        {"C:\\dir\\file.exe", "C:\\dir", TRUE},
        {"C:\\file.exe", "C:\\", TRUE},
        {"C:\\", "C:\\", FALSE},
        {"C:\\dir\\", "C:\\dir", TRUE},
        {"\\file", "\\", TRUE},
        {"\\", "\\", FALSE},
        {"file", "", TRUE},
        {"C:file", "C:", TRUE},
        {"Z:\\a\\b\\c", "Z:\\a\\b", TRUE},
        {"", "", FALSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        char buffer[MAX_PATH];
        // Every input is far shorter than MAX_PATH, so the copy fits.
        std::strcpy(buffer, row.input);
        // Works in place on `buffer`; the BOOL says whether anything was removed.
        const BOOL changed = PathRemoveFileSpecA(buffer);
        if (!recordCase(row.input, changed, buffer)) {
            continue;
        }
        EXPECT_EQ(changed, row.changed);
        EXPECT_STREQ(buffer, row.output);
    }
}

TEST(ShellOpen, FailuresAreThePlatformsSmallNumbers)
{
    Scratch scratch;
    // fake.exe exists but holds text, so opening it gets past the file lookup and is expected to
    // fail on the program format instead.
    scratch.writeFile("fake.exe", "not a program");
    struct Row {
        const char* label;
        std::string file;
        int result;
    };
    // A missing folder gives the same SE_ERR_FNF as a missing file, and an empty name gives the
    // same ERROR_BAD_FORMAT as the fake program.
    const Row rows[] = {
        {"missing file", scratch.path("absent.exe"), SE_ERR_FNF},
        {"missing folder", scratch.path("Absent\\x.exe"), SE_ERR_FNF},
        {"a program file that is not one", scratch.path("fake.exe"), ERROR_BAD_FORMAT},
        {"no file at all", "", ERROR_BAD_FORMAT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const int result = shellExecute(row.file);
        if (recordCase(row.label, result)) {
            EXPECT_EQ(result, row.result);
        }
    }
}

} // namespace
