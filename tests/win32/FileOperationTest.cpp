// SHFileOperationA: path lists, collisions, flags and errors. Every call that could fail here
// carries FOF_NOERRORUI: on the platform an error otherwise waits for a person at a dialog.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "FileOperationList.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Copies that make missing target folders silently, never prompt, and take a numbered name when
// the target exists. With wildcards they touch only files.
constexpr FILEOP_FLAGS kLauncherFlags = FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;


// The return code of SHFileOperationA and the aborted flag it wrote back.
struct Result {
    int code;
    BOOL aborted;
};

// Before every test the scratch folder's Kit holds two files with known contents. Tests copy from
// these and compare the copies' contents against "program" and "manifest".
class FileOperation : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.writeFile("Kit\\Vantrel.exe", "program");
        scratch.writeFile("Kit\\Uninstallerpathtn.ini", "manifest");
    }

    // Runs one operation on names in the scratch folder (an empty name stays empty).
    Result run(UINT func, const std::vector<std::string>& from, const std::vector<std::string>& to, FILEOP_FLAGS flags)
    {
        // An empty name stays empty, so its entry in the list is a lone zero. That lone zero and
        // the one after the previous path form a double zero.
        auto paths = [this](const std::vector<std::string>& names) {
            std::vector<std::string> out;
            for (const std::string& name : names) {
                out.push_back(name.empty() ? name : scratch.path(name));
            }
            return out;
        };
        // The op structure keeps only pointers into these strings, so they must live until
        // SHFileOperationA returns.
        std::string pFrom = fileOperationList(paths(from));
        std::string pTo = fileOperationList(paths(to));
        SHFILEOPSTRUCTA op = {};
        op.wFunc = func;
        op.pFrom = pFrom.c_str();
        // A delete takes no destination list.
        op.pTo = func == FO_DELETE ? nullptr : pTo.c_str();
        op.fFlags = flags;
        // Preset to a value that is neither TRUE nor FALSE, so a call that never writes the flag
        // shows up in the result.
        op.fAnyOperationsAborted = 0x5a5a;
        int code = SHFileOperationA(&op);
        return {code, op.fAnyOperationsAborted};
    }

    // Reads only existing files; a missing one becomes the marker "(none)", which can be compared
    // like any content.
    std::string contentOf(const std::string& name) { return scratch.exists(name) ? scratch.readFile(name) : "(none)"; }

    Scratch scratch;
};

// The trailing backslash makes "Stage\New\" a folder target. The copy lands there under the
// source's own name, and the two missing folders are made without a prompt.
TEST_F(FileOperation, CopiesIntoAFolderNamedWithATrailingBackslash)
{
    ASSERT_TRUE(SetFileAttributesA(scratch.path("Kit\\Vantrel.exe").c_str(), FILE_ATTRIBUTE_HIDDEN));
    Result result = run(FO_COPY, {"Kit\\Vantrel.exe"}, {"Stage\\New\\"}, kLauncherFlags);
    const DWORD attributes = GetFileAttributesA(scratch.path("Stage\\New\\Vantrel.exe").c_str());
    const std::string copied = contentOf("Stage\\New\\Vantrel.exe");
    // The expectations run only when recordCase returns true.
    if (recordCase("copy", result.code, result.aborted, copied, attributes & ~FILE_ATTRIBUTE_ARCHIVE, scratch.exists("Kit\\Vantrel.exe"))) {
        EXPECT_EQ(result.code, 0);
        EXPECT_FALSE(result.aborted);
        EXPECT_EQ(copied, "program");
        // A copy keeps its attributes (the archive bit aside, which a new file may get).
        EXPECT_EQ(attributes & ~FILE_ATTRIBUTE_ARCHIVE, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
        EXPECT_TRUE(scratch.exists("Kit\\Vantrel.exe"));
    }
}

// Each row first puts an "old" Vantrel.exe in Stage, then copies the kit's file onto that name
// with the row's flags.
TEST_F(FileOperation, CollisionsFollowTheFlags)
{
    struct Row {
        const char* label;
        FILEOP_FLAGS flags;
        int code;
        const char* existingAfter; // content of the file that was there
        const char* newName;       // where the copy went, or nullptr
    };
    const Row rows[] = {
        {"rename on collision keeps the old file", kLauncherFlags, 0, "old", "Stage\\Vantrel (2).exe"},
        {"no confirmation replaces it", FOF_NOCONFIRMATION, 0, "program", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        scratch.writeFile("Stage\\Vantrel.exe", "old");
        Result result = run(FO_COPY, {"Kit\\Vantrel.exe"}, {"Stage\\"}, row.flags);
        const std::string existing = contentOf("Stage\\Vantrel.exe");
        const std::string renamed = contentOf("Stage\\Vantrel (2).exe");
        // Stage is deleted before the possible `continue`, so the next row starts with no
        // leftovers whatever this row found.
        run(FO_DELETE, {"Stage"}, {}, FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT);
        if (!recordCase(row.label, result.code, result.aborted, existing, renamed)) {
            continue;
        }
        EXPECT_EQ(result.code, row.code);
        EXPECT_FALSE(result.aborted);
        EXPECT_EQ(existing, row.existingAfter);
        // newName serves only as a switch: non-null means the "(2)" name must hold the copy.
        EXPECT_EQ(renamed, row.newName ? "program" : "(none)");
    }
}

// Every name in a folder of the scratch folder, as a search lists them.
std::string namesIn(const Scratch& scratch, const char* folder)
{
    std::string names;
    WIN32_FIND_DATAA data;
    // The pattern "folder\*" lists every entry, "." and ".." included. Each kept name ends with
    // '|', so the number of '|' counts the entries. A folder that cannot be searched gives an
    // empty string.
    HANDLE search = FindFirstFileA((scratch.path(folder) + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") {
            names += name + "|";
        }
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

// Existing names differ from the copy's name only in case and still count as taken. In the second
// row, vantrel.exe and VANTREL (2).EXE are both present, so the copy goes to "Vantrel (3).exe" and
// the folder ends with three files.
TEST_F(FileOperation, CollisionsIgnoreTheCaseOfNames)
{
    struct Row {
        const char* label;
        FILEOP_FLAGS flags;
        std::vector<const char*> existing; // files already in the staging folder, content "old"
        const char* copiedTo;              // where the copy lands
        size_t files;                      // files in the folder afterwards
    };
    const Row rows[] = {
        {"rename on collision, name in upper case", kLauncherFlags, {"Stage\\VANTREL.EXE"}, "Stage\\Vantrel (2).exe", 2},
        {"rename on collision, numbered name taken in another case", kLauncherFlags,
         {"Stage\\vantrel.exe", "Stage\\VANTREL (2).EXE"}, "Stage\\Vantrel (3).exe", 3},
        {"no confirmation replaces the file in its own case", FOF_NOCONFIRMATION, {"Stage\\VANTREL.EXE"}, "Stage\\VANTREL.EXE", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        for (const char* name : row.existing) {
            scratch.writeFile(name, "old");
        }
        Result result = run(FO_COPY, {"Kit\\Vantrel.exe"}, {"Stage\\"}, row.flags);
        const std::string copied = contentOf(row.copiedTo);
        // One file per name: nothing was written beside an existing name.
        const std::string names = namesIn(scratch, "Stage");
        // Stage is removed only after its listing was taken, so each row starts from an empty
        // Stage.
        run(FO_DELETE, {"Stage"}, {}, FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT);
        if (recordCase(row.label, result.code, copied, names)) {
            EXPECT_EQ(result.code, 0);
            EXPECT_EQ(copied, "program");
            // Counting the separators gives the number of entries, which shows no second file
            // appeared under a name that differs only in case.
            EXPECT_EQ(static_cast<size_t>(std::count(names.begin(), names.end(), '|')), row.files) << names;
        }
    }
}

// Stage starts missing, so the first copy keeps the plain name, the second takes "(2)" and the
// third "(3)". Each code is followed by a space, so three successes read "0 0 0 ".
TEST_F(FileOperation, RepeatedCollisionsCountUp)
{
    std::string codes;
    for (int i = 0; i < 3; ++i) {
        codes += std::to_string(run(FO_COPY, {"Kit\\Vantrel.exe"}, {"Stage\\"}, kLauncherFlags).code) + " ";
    }
    std::string present;
    for (const char* name : {"Stage\\Vantrel.exe", "Stage\\Vantrel (2).exe", "Stage\\Vantrel (3).exe"}) {
        present += scratch.exists(name) ? "1" : "0";
    }
    if (recordCase("three copies", codes, present)) {
        EXPECT_EQ(codes, "0 0 0 ");
        EXPECT_EQ(present, "111");
    }
}

TEST_F(FileOperation, AMissingSourceEndsTheOperation)
{
    // The missing file is listed first, so the second source would be copied only if the operation
    // went on after the error.
    Result result = run(FO_COPY, {"Kit\\Absent.exe", "Kit\\Uninstallerpathtn.ini"}, {"Stage\\"}, kLauncherFlags | FOF_NOERRORUI);
    const bool secondCopied = scratch.exists("Stage\\Uninstallerpathtn.ini");
    if (recordCase("missing first source", result.code, secondCopied)) {
        EXPECT_EQ(result.code, ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(secondCopied); // the first error ends the operation
    }
}

TEST_F(FileOperation, AnEmptyPathEndsTheList)
{
    // The list becomes "path\0\0path\0\0". The shell reads up to the first double zero, so the
    // third path is never seen.
    Result result = run(FO_COPY, {"Kit\\Vantrel.exe", "", "Kit\\Uninstallerpathtn.ini"}, {"Stage\\"}, kLauncherFlags);
    const bool first = scratch.exists("Stage\\Vantrel.exe");
    const bool last = scratch.exists("Stage\\Uninstallerpathtn.ini");
    if (recordCase("path, empty path, path", result.code, first, last)) {
        EXPECT_EQ(result.code, 0);
        EXPECT_TRUE(first);
        EXPECT_FALSE(last);
    }
}

TEST_F(FileOperation, ListsPairUpWithMultipleDestinations)
{
    // With FOF_MULTIDESTFILES the n-th destination is the full new name of the n-th source, here
    // in two folders that do not exist yet.
    const int paired = run(FO_COPY, {"Kit\\Vantrel.exe", "Kit\\Uninstallerpathtn.ini"}, {"A\\one.exe", "B\\two.ini"},
                           FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI)
                           .code;
    if (recordCase("pairs", paired, contentOf("A\\one.exe"), contentOf("B\\two.ini"))) {
        EXPECT_EQ(paired, 0);
        EXPECT_EQ(contentOf("A\\one.exe"), "program");
        EXPECT_EQ(contentOf("B\\two.ini"), "manifest");
    }

    // Without that flag a single destination is one folder for every source; "Both" is created for
    // it.
    const int both = run(FO_COPY, {"Kit\\Vantrel.exe", "Kit\\Uninstallerpathtn.ini"}, {"Both"},
                         FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI)
                         .code;
    if (recordCase("one folder for all", both, scratch.exists("Both\\Vantrel.exe"), scratch.exists("Both\\Uninstallerpathtn.ini"))) {
        EXPECT_EQ(both, 0);
        EXPECT_TRUE(scratch.exists("Both\\Vantrel.exe"));
        EXPECT_TRUE(scratch.exists("Both\\Uninstallerpathtn.ini"));
    }
}

TEST_F(FileOperation, WildcardsWithFilesOnlySkipFolders)
{
    scratch.makeFolder("Kit\\Folder");
    // "Kit\*.*" matches both files and Folder. FOF_FILESONLY keeps the wildcard to files, so
    // Folder is not copied.
    const int code = run(FO_COPY, {"Kit\\*.*"}, {"Out\\"}, kLauncherFlags).code;
    if (recordCase("files only", code, scratch.exists("Out\\Vantrel.exe"), scratch.exists("Out\\Uninstallerpathtn.ini"),
               scratch.exists("Out\\Folder"))) {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(scratch.exists("Out\\Vantrel.exe"));
        EXPECT_TRUE(scratch.exists("Out\\Uninstallerpathtn.ini"));
        EXPECT_FALSE(scratch.exists("Out\\Folder"));
    }
}

// The three steps share state: the move takes Kit\Vantrel.exe, and the rename then acts on the
// moved file. Their order cannot change.
TEST_F(FileOperation, DeleteMoveAndRename)
{
    const FILEOP_FLAGS quiet = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    scratch.writeFile("Tree\\a\\b\\c.txt", "x");
    // A quiet delete takes the whole tree, nested folders included, without a prompt.
    const int deleted = run(FO_DELETE, {"Tree"}, {}, quiet).code;
    if (recordCase("delete a tree", deleted, scratch.exists("Tree"))) {
        EXPECT_EQ(deleted, 0);
        EXPECT_FALSE(scratch.exists("Tree"));
    }

    const int moved = run(FO_MOVE, {"Kit\\Vantrel.exe"}, {"Moved\\"}, quiet).code;
    if (recordCase("move into a new folder", moved, scratch.exists("Kit\\Vantrel.exe"), contentOf("Moved\\Vantrel.exe"))) {
        EXPECT_EQ(moved, 0);
        EXPECT_FALSE(scratch.exists("Kit\\Vantrel.exe"));
        EXPECT_EQ(contentOf("Moved\\Vantrel.exe"), "program");
    }

    const int renamed = run(FO_RENAME, {"Moved\\Vantrel.exe"}, {"Moved\\Renamed.exe"}, quiet).code;
    if (recordCase("rename", renamed, scratch.exists("Moved\\Renamed.exe"))) {
        EXPECT_EQ(renamed, 0);
        EXPECT_TRUE(scratch.exists("Moved\\Renamed.exe"));
    }
}

TEST_F(FileOperation, AFileInUseIsNotReplaced)
{
    scratch.writeFile("Stage\\Vantrel.exe", "running");
    // Share mode 0 lets no other open of the file succeed while this handle lives.
    HANDLE held = CreateFileA(scratch.path("Stage\\Vantrel.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int code = run(FO_COPY, {"Kit\\Vantrel.exe"}, {"Stage\\"}, FOF_NOCONFIRMATION | FOF_NOERRORUI).code;
    // The handle is closed before the content is read, so the read itself is not refused.
    CloseHandle(held);
    const std::string content = contentOf("Stage\\Vantrel.exe");
    if (recordCase("copy over a held file", code, content)) {
        EXPECT_EQ(code, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(content, "running");
    }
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
    // Operations 0 and 5 lie outside FO_MOVE to FO_RENAME (1 to 4). "no sources" passes a list
    // holding only its final zero.
    const Row rows[] = {
        {"operation 0", 0, {"Kit\\Vantrel.exe"}, {"X\\"}, ERROR_INVALID_PARAMETER},
        {"operation 5", 5, {"Kit\\Vantrel.exe"}, {"X\\"}, ERROR_INVALID_PARAMETER},
        {"no sources", FO_COPY, {}, {"X\\"}, ERROR_ACCESS_DENIED},
        {"copy of a file onto itself", FO_COPY, {"Kit\\Vantrel.exe"}, {"Kit\\Vantrel.exe"}, 0x71},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const int code = run(row.func, row.from, row.to, FOF_NOCONFIRMATION | FOF_NOERRORUI).code;
        if (recordCase(row.label, code)) {
            EXPECT_EQ(code, row.code);
        }
    }
    // After every row the source still holds its content, so the copy onto itself did not truncate
    // it.
    EXPECT_EQ(scratch.readFile("Kit\\Vantrel.exe"), "program");
}

} // namespace
