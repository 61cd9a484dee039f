// Registry functions: names, handles, value buffers, subtree deletion and the roots that
// refuse changes. Keys live in the scratch key below HKEY_CURRENT_USER.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set before a call or preset in an output, so a value that stays unchanged shows the call did not
// write it.
constexpr DWORD kSentinel = 0xdeadbeef;

// Creates the key or opens it if it exists; on failure the expectation fails and the nullptr
// preset is returned. Whether the key was new is not reported.
HKEY createKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}

// The size passed includes the terminator: "C:\\Tool" is 7 characters, so 8 bytes are stored.
void setString(HKEY key, const char* name, const char* text)
{
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
}

// Any failure to open counts as absent; a handle that does open is closed again before returning.
bool keyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyA(root, path, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The member overloads prefix the path with scratch.key and work under HKEY_CURRENT_USER; tests
// that need another root call the global versions through ::.
class Registry : public ::testing::Test {
protected:
    HKEY createKey(const std::string& relative) { return ::createKey(HKEY_CURRENT_USER, scratch.key(relative).c_str()); }
    bool keyExists(const std::string& relative) { return ::keyExists(HKEY_CURRENT_USER, scratch.key(relative).c_str()); }
    Scratch scratch;
};

TEST_F(Registry, NamesMatchInAnyCaseAndKeepTheirCase)
{
    // Created in one case, then opened and queried below in others.
    HKEY key = createKey("MyCompany\\Tool");
    setString(key, "InstallPath", "C:\\Tool");
    RegCloseKey(key);

    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, scratch.key("mycompany\\TOOL").c_str(), &opened), ERROR_SUCCESS);
    char data[32] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(opened, "installpath", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, "C:\\Tool");
    char name[32] = {};
    DWORD nameSize = sizeof name;
    // Enumeration gives the name in the case it was stored in, not the case used in the query.
    EXPECT_EQ(RegEnumValueA(opened, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "InstallPath");
    RegCloseKey(opened);

    HKEY company = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, scratch.key("MYCOMPANY").c_str(), &company), ERROR_SUCCESS);
    // nameSize is reset before each call because each call overwrites it with the length it wrote.
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(company, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Tool");
    // The length returned leaves out the terminator: "Tool" gives 4.
    EXPECT_EQ(nameSize, 4u);
    nameSize = sizeof name;
    // Index 1 is past the only subkey, so enumeration reports no more items.
    EXPECT_EQ(RegEnumKeyExA(company, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(company);

    // Creating again in another case opens the same key.
    DWORD disposition = 0;
    HKEY again = nullptr;
    // Options are 0 here, and the disposition shows the key was opened, not made a second time.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratch.key("MYCOMPANY\\tool").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);
}

TEST_F(Registry, OpenNeverCreatesAndAnEmptyNameGivesTheSameHandle)
{
    HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(kSentinel));
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, scratch.key("Absent").c_str(), &key), ERROR_FILE_NOT_FOUND);
    // The failed open created nothing.
    EXPECT_FALSE(keyExists("Absent"));

    HKEY same = nullptr;
    // An empty subkey name on a root gives back the root handle itself.
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, HKEY_LOCAL_MACHINE);
    HKEY opened = createKey("Here");
    // A null subkey on an open key gives back the same handle value; since the second close fails
    // with ERROR_INVALID_HANDLE, one close ended both.
    EXPECT_EQ(RegOpenKeyA(opened, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, opened);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, QueriesReportTheSizeTheyNeed)
{
    HKEY key = createKey("Sizes");
    setString(key, "Text", "abcdef"); // 7 bytes with the terminator

    // offered is the size passed in, reported the size the call leaves in it, and written whether
    // the value is expected in the buffer.
    struct Row {
        const char* label;
        bool withBuffer;
        DWORD offered;
        LSTATUS status;
        DWORD reported;
        bool written;
    };
    const Row rows[] = {
        {"no buffer: size only", false, 0, ERROR_SUCCESS, 7, false},
        {"buffer one byte short", true, 6, ERROR_MORE_DATA, 7, false},
        {"buffer exactly big enough", true, 7, ERROR_SUCCESS, 7, true},
        {"buffer larger than needed", true, 64, ERROR_SUCCESS, 7, true},
        {"zero-size buffer", true, 0, ERROR_MORE_DATA, 7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[64];
        // Filled with 'X' so every byte the call did not write stays visible.
        std::memset(buffer, 'X', sizeof buffer);
        DWORD size = row.offered;
        DWORD type = kSentinel;
        // Rows without a buffer pass null data, which asks only for the size; the size then comes
        // back as 7 with ERROR_SUCCESS.
        LSTATUS status = RegQueryValueExA(key, "Text", nullptr, &type, row.withBuffer ? reinterpret_cast<BYTE*>(buffer) : nullptr, &size);
        // Eight bytes are recorded: the 7-byte value and the byte just past it.
        if (!recordCase(row.label, status, size, type, std::string(buffer, 8))) {
            continue;
        }
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(size, row.reported);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // When written, exactly the 7 bytes "abcdef\0" are there and byte 7 is still 'X'; a short
        // buffer, e.g. 6 or 0 bytes offered, gets ERROR_MORE_DATA with its first byte untouched.
        if (row.written) {
            EXPECT_EQ(std::string(buffer, 7), std::string("abcdef\0", 7));
            EXPECT_EQ(buffer[7], 'X');
        } else {
            EXPECT_EQ(buffer[0], 'X');
        }
    }
    DWORD size = 4;
    // Asking for a value that does not exist fails even when only the size is asked for.
    EXPECT_EQ(RegQueryValueExA(key, "Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, ValuesOfEveryTypeComeBackAsStored)
{
    HKEY key = createKey("Types");
    struct Row {
        const char* label;
        DWORD type;
        std::string stored;   // as given to RegSetValueExA
        std::string returned; // as RegQueryValueExA gives it back
    };
    // Four raw bytes, stored and read back as a REG_DWORD.
    const std::string dword("\x2a\x00\x00\x00", 4);
    // Each row stores under its own label as the value name; strings given without a terminator
    // come back without one, so the reported size always equals the stored size, e.g. 4 for
    // "text".
    const Row rows[] = {
        {"string with terminator", REG_SZ, std::string("text\0", 5), std::string("text\0", 5)},
        {"string without terminator", REG_SZ, "text", "text"},
        {"eight bytes of text without terminator", REG_SZ, "C:\\Tools", "C:\\Tools"},
        {"string with an embedded zero", REG_SZ, std::string("ab\0cd\0", 6), std::string("ab\0cd\0", 6)},
        {"string with two terminators", REG_SZ, std::string("ab\0\0", 4), std::string("ab\0\0", 4)},
        {"string of no bytes", REG_SZ, "", ""},
        {"expandable string", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9), std::string("%TEMP%\\x\0", 9)},
        {"multi-string", REG_MULTI_SZ, std::string("a\0bc\0\0", 6), std::string("a\0bc\0\0", 6)},
        {"multi-string without the closing zero", REG_MULTI_SZ, std::string("a\0bc\0", 5), std::string("a\0bc\0", 5)},
        {"double word", REG_DWORD, dword, dword},
        {"binary with zero bytes", REG_BINARY, std::string("\x00\x01\x00\xff", 4), std::string("\x00\x01\x00\xff", 4)},
        {"empty string", REG_SZ, std::string("\0", 1), std::string("\0", 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(RegSetValueExA(key, row.label, 0, row.type, reinterpret_cast<const BYTE*>(row.stored.data()),
                                 static_cast<DWORD>(row.stored.size())),
                  ERROR_SUCCESS);
        // Filled by the size-only query and then passed unchanged to the second query, so the
        // buffer offered is exactly the size reported.
        DWORD size = kSentinel;
        const LSTATUS sized = RegQueryValueExA(key, row.label, nullptr, nullptr, nullptr, &size);
        const DWORD reported = size;
        // A buffer of exactly the reported size takes the value.
        char buffer[64];
        std::memset(buffer, 'X', sizeof buffer);
        DWORD type = kSentinel;
        const LSTATUS status = RegQueryValueExA(key, row.label, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        // The value is kept only when the second query succeeded and its size fits the 64-byte
        // buffer; otherwise it is empty.
        const std::string value(buffer, status == ERROR_SUCCESS && size <= sizeof buffer ? size : 0);
        if (!recordCase(row.label, sized, reported, status, type, value)) {
            continue;
        }
        ASSERT_EQ(sized, ERROR_SUCCESS);
        EXPECT_EQ(reported, row.returned.size());
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(value, row.returned);
    }
    RegCloseKey(key);
}

TEST_F(Registry, SHDeleteKeyRemovesADeepSubtreeAndNothingElse)
{
    // Builds Tree\A with a four-deep branch and a side branch, plus TreeSibling, whose name starts
    // with "Tree" but is not under it.
    HKEY deep = createKey("Tree\\A\\B\\C\\D");
    setString(deep, "Leaf", "1");
    RegCloseKey(deep);
    HKEY side = createKey("Tree\\A\\Side");
    setString(side, "V", "2");
    RegCloseKey(side);
    HKEY sibling = createKey("TreeSibling");
    RegCloseKey(sibling);

    HKEY held = nullptr;
    // Opened before the deletion, inside the subtree that goes away.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, scratch.key("Tree\\A\\B").c_str(), &held), ERROR_SUCCESS);
    // The path is given in lower case and still removes Tree\A with everything below it.
    EXPECT_EQ(SHDeleteKeyA(HKEY_CURRENT_USER, scratch.key("tree\\a").c_str()), ERROR_SUCCESS);
    for (const char* gone : {"Tree\\A", "Tree\\A\\B\\C\\D", "Tree\\A\\Side"}) {
        EXPECT_FALSE(keyExists(gone)) << gone;
    }
    // The parent of the deleted key and a sibling sharing its prefix must both survive.
    EXPECT_TRUE(keyExists("Tree"));
    EXPECT_TRUE(keyExists("TreeSibling"));
    // A handle to a key that went with the subtree says so.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(held, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(held);
    // Deleting again finds nothing, since the first call took the whole subtree.
    EXPECT_EQ(SHDeleteKeyA(HKEY_CURRENT_USER, scratch.key("Tree\\A").c_str()), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, SHDeleteValueTakesAnEmptySubkeyAsTheKeyItself)
{
    HKEY key = createKey("Vals");
    setString(key, "Keep", "1");
    setString(key, "Drop", "2");
    // An empty subkey acts on key itself, and the value name matches "Drop" in another case.
    EXPECT_EQ(SHDeleteValueA(key, "", "DROP"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Drop", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "Keep", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // The same value deleted by path from the root: once it succeeds, then reports it missing, as
    // does a path to a key that does not exist.
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, scratch.key("Vals").c_str(), "Keep"), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, scratch.key("Vals").c_str(), "Keep"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, scratch.key("NoSuchKey").c_str(), "Keep"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, TwoRootsRefuseChanges)
{
    // Each root is tried with a create, a value write, a key delete and a value delete, all of
    // which must be refused.
    for (HKEY root : {HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA}) {
        const std::string name = root == HKEY_PERFORMANCE_DATA ? "performance data" : "dynamic data";
        SCOPED_TRACE(name);
        HKEY key = nullptr;
        // key is reused by the open further down; the create is expected to leave it unchanged.
        const LSTATUS created = RegCreateKeyExA(root, "X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        const LSTATUS set = RegSetValueExA(root, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2);
        const LSTATUS deletedKey = SHDeleteKeyA(root, "X");
        const LSTATUS deletedValue = SHDeleteValueA(root, "", "V");
        // They exist: opening the root itself works.
        const LSTATUS opened = RegOpenKeyA(root, "", &key);
        if (!recordCase(name, created, set, deletedKey, deletedValue, opened)) {
            continue;
        }
        EXPECT_EQ(created, ERROR_ACCESS_DENIED);
        EXPECT_EQ(set, ERROR_ACCESS_DENIED);
        EXPECT_EQ(deletedKey, ERROR_ACCESS_DENIED);
        EXPECT_EQ(deletedValue, ERROR_ACCESS_DENIED);
        EXPECT_EQ(opened, ERROR_SUCCESS);
    }
}

TEST_F(Registry, ClassesRootIsTheMergedViewOfTheMachinesAndTheUsersClasses)
{
    // Each of the three class names comes from scratch.unique with its own suffix.
    const std::string machineOnly = scratch.unique(".tdm");
    const std::string both = scratch.unique(".both");
    const std::string created = scratch.unique(".new");
    // Path of a class under Software\Classes in either root.
    auto classes = [](const std::string& name) { return "Software\\Classes\\" + name; };
    // ::createKey, not the fixture's, because these keys must sit at fixed paths in
    // HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, not under the scratch key.
    HKEY key = ::createKey(HKEY_LOCAL_MACHINE, classes(machineOnly).c_str());
    setString(key, "", "Machine.Document");
    RegCloseKey(key);
    key = ::createKey(HKEY_LOCAL_MACHINE, classes(both).c_str());
    setString(key, "", "from the machine");
    RegCloseKey(key);
    key = ::createKey(HKEY_CURRENT_USER, classes(both).c_str());
    setString(key, "", "from the user");
    RegCloseKey(key);

    struct Row {
        const char* label;
        std::string subKey;
        const char* defaultValue; // nullptr: the key is not in the view
    };
    // The class present in both roots is looked up in upper case, so the merged view must also
    // match names in any case.
    std::string upper = both;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // A row with no default value expects the open to fail with ERROR_FILE_NOT_FOUND and data to
    // stay empty.
    const Row rows[] = {
        {"a machine class shows through", machineOnly, "Machine.Document"},
        {"the user's class wins", upper, "from the user"},
        {"a class nobody has", scratch.unique(".none"), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        HKEY opened = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(kSentinel));
        const LSTATUS status = RegOpenKeyExA(HKEY_CLASSES_ROOT, row.subKey.c_str(), 0, KEY_READ, &opened);
        char data[64] = {};
        DWORD size = sizeof data;
        if (status == ERROR_SUCCESS) {
            // Reads the default value into data; the status is ignored, and a failed read leaves
            // data zero-filled.
            RegQueryValueExA(opened, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
            RegCloseKey(opened);
        }
        if (recordCase(row.label, status, data)) {
            EXPECT_EQ(status, row.defaultValue ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
            EXPECT_STREQ(data, row.defaultValue ? row.defaultValue : "");
        }
    }

    // Writing through the view lands in the machine's classes; deleting through it removes
    // what the view shows, and the machine's class then shows through.
    RegCloseKey(::createKey(HKEY_CLASSES_ROOT, (created + "\\shell").c_str()));
    // A key created through HKEY_CLASSES_ROOT must exist under the machine's Software\Classes.
    const bool landed = ::keyExists(HKEY_LOCAL_MACHINE, classes(created + "\\shell").c_str());
    const LSTATUS deletedMachine = SHDeleteKeyA(HKEY_CLASSES_ROOT, machineOnly.c_str());
    const bool machineGone = !::keyExists(HKEY_LOCAL_MACHINE, classes(machineOnly).c_str());
    // The user's copy of "both" hides the machine's, so deleting through the view must remove the
    // user's copy.
    const LSTATUS deletedBoth = SHDeleteKeyA(HKEY_CLASSES_ROOT, both.c_str());
    const bool userGone = !::keyExists(HKEY_CURRENT_USER, classes(both).c_str());
    // With the user's copy gone, the machine's copy of "both" shows through the view again.
    const bool machineShows = ::keyExists(HKEY_CLASSES_ROOT, both.c_str());
    // Runs before recordCase, so the keys written to both roots are removed whether or not the
    // expectations run.
    for (const std::string& name : {machineOnly, both, created}) {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, classes(name).c_str());
        SHDeleteKeyA(HKEY_CURRENT_USER, classes(name).c_str());
    }
    if (recordCase("writes and deletions through the view", landed, deletedMachine, machineGone, deletedBoth, userGone, machineShows)) {
        EXPECT_TRUE(landed);
        EXPECT_EQ(deletedMachine, ERROR_SUCCESS);
        EXPECT_TRUE(machineGone);
        EXPECT_EQ(deletedBoth, ERROR_SUCCESS);
        EXPECT_TRUE(userGone);
        EXPECT_TRUE(machineShows);
    }
}

} // namespace
