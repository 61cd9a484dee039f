// Registry functions: names, handles, value buffers, subtree deletion and the roots that
// refuse changes.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

HKEY createKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}

void setString(HKEY key, const char* name, const char* text)
{
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
}

bool keyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyA(root, path, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

class Registry : public ::testing::Test {
protected:
    TestMachine machine;
};

TEST_F(Registry, NamesMatchInAnyCaseAndKeepTheirCase)
{
    HKEY key = createKey(HKEY_CURRENT_USER, "Software\\MyCompany\\Tool");
    setString(key, "InstallPath", "C:\\Tool");
    RegCloseKey(key);

    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\mycompany\\TOOL", &opened), ERROR_SUCCESS);
    char data[32] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(opened, "installpath", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, "C:\\Tool");
    char name[32] = {};
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(opened, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "InstallPath");
    RegCloseKey(opened);

    HKEY company = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "software\\MYCOMPANY", &company), ERROR_SUCCESS);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(company, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Tool");
    EXPECT_EQ(nameSize, 4u);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(company, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(company);

    // Creating again in another case opens the same key.
    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\MYCOMPANY\\tool", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);
}

TEST_F(Registry, OpenNeverCreatesAndAnEmptyNameGivesTheSameHandle)
{
    HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(kSentinel));
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Absent", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Absent"));

    HKEY same = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, HKEY_LOCAL_MACHINE);
    HKEY opened = createKey(HKEY_CURRENT_USER, "Software\\Here");
    EXPECT_EQ(RegOpenKeyA(opened, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, opened);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, QueriesReportTheSizeTheyNeed)
{
    HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Sizes");
    setString(key, "Text", "abcdef"); // 7 bytes with the terminator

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
        std::memset(buffer, 'X', sizeof buffer);
        DWORD size = row.offered;
        DWORD type = kSentinel;
        LSTATUS status = RegQueryValueExA(key, "Text", nullptr, &type, row.withBuffer ? reinterpret_cast<BYTE*>(buffer) : nullptr, &size);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(size, row.reported);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        if (row.written) {
            EXPECT_EQ(std::string(buffer, 7), std::string("abcdef\0", 7));
            EXPECT_EQ(buffer[7], 'X');
        } else {
            EXPECT_EQ(buffer[0], 'X');
        }
    }
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, ValuesOfEveryTypeComeBackAsStored)
{
    HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Types");
    struct Row {
        const char* label;
        DWORD type;
        std::string stored;   // as given to RegSetValueExA
        std::string returned; // as RegQueryValueExA gives it back
    };
    const std::string dword("\x2a\x00\x00\x00", 4);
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
        DWORD size = kSentinel;
        ASSERT_EQ(RegQueryValueExA(key, row.label, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, row.returned.size());
        // A buffer of exactly the reported size takes the value.
        char buffer[64];
        std::memset(buffer, 'X', sizeof buffer);
        DWORD type = kSentinel;
        ASSERT_EQ(RegQueryValueExA(key, row.label, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(std::string(buffer, size), row.returned);
    }
    RegCloseKey(key);
}

TEST_F(Registry, SHDeleteKeyRemovesADeepSubtreeAndNothingElse)
{
    HKEY deep = createKey(HKEY_CURRENT_USER, "Software\\Tree\\A\\B\\C\\D");
    setString(deep, "Leaf", "1");
    RegCloseKey(deep);
    HKEY side = createKey(HKEY_CURRENT_USER, "Software\\Tree\\A\\Side");
    setString(side, "V", "2");
    RegCloseKey(side);
    HKEY sibling = createKey(HKEY_CURRENT_USER, "Software\\TreeSibling");
    RegCloseKey(sibling);

    HKEY held = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Tree\\A\\B", &held), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteKeyA(HKEY_CURRENT_USER, "software\\tree\\a"), ERROR_SUCCESS);
    for (const char* gone : {"Software\\Tree\\A", "Software\\Tree\\A\\B\\C\\D", "Software\\Tree\\A\\Side"}) {
        EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, gone)) << gone;
    }
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Tree"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\TreeSibling"));
    // A handle to a key that went with the subtree says so.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(held, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(held);
    EXPECT_EQ(SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree\\A"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, SHDeleteValueTakesAnEmptySubkeyAsTheKeyItself)
{
    HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Vals");
    setString(key, "Keep", "1");
    setString(key, "Drop", "2");
    EXPECT_EQ(SHDeleteValueA(key, "", "DROP"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Drop", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "Keep", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, "Software\\Vals", "Keep"), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, "Software\\Vals", "Keep"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, "Software\\NoSuchKey", "Keep"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, RootsAreNeverDeletedAndTwoRootsRefuseChanges)
{
    EXPECT_NE(SHDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_SUCCESS);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(SHDeleteKeyA(nullptr, "Software"), ERROR_INVALID_HANDLE);

    for (HKEY root : {HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA}) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(root));
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, "X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegSetValueExA(root, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2), ERROR_ACCESS_DENIED);
        EXPECT_EQ(SHDeleteKeyA(root, "X"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(SHDeleteValueA(root, "", "V"), ERROR_ACCESS_DENIED);
        // They exist: opening the root itself works.
        EXPECT_EQ(RegOpenKeyA(root, "", &key), ERROR_SUCCESS);
    }
}

TEST_F(Registry, ANewMachineHoldsWhatTheProgramsRead)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &key), ERROR_SUCCESS);
    char data[260] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "ProgramFilesPath", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_STREQ(data, "%ProgramFiles%");
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", &key), ERROR_SUCCESS);
    struct Row {
        const char* value;
        const char* path;
    };
    const Row rows[] = {
        {"AppData", "C:\\Users\\user\\AppData\\Roaming"},
        {"Start Menu", "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
        {"Programs", "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {"Desktop", "C:\\Users\\user\\Desktop"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        size = sizeof data;
        ASSERT_EQ(RegQueryValueExA(key, row.value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
        EXPECT_STREQ(data, row.path);
        EXPECT_NE(GetFileAttributesA(data), INVALID_FILE_ATTRIBUTES);
    }
    RegCloseKey(key);
}

TEST_F(Registry, ClassesRootIsTheMergedViewOfTheMachinesAndTheUsersClasses)
{
    HKEY machineOnly = createKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.tdm");
    setString(machineOnly, "", "Machine.Document");
    RegCloseKey(machineOnly);
    HKEY both = createKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.both");
    setString(both, "", "from the machine");
    RegCloseKey(both);
    both = createKey(HKEY_CURRENT_USER, "Software\\Classes\\.both");
    setString(both, "", "from the user");
    RegCloseKey(both);

    struct Row {
        const char* label;
        const char* subKey;
        const char* defaultValue; // nullptr: the key is not in the view
    };
    const Row rows[] = {
        {"a machine class shows through", ".tdm", "Machine.Document"},
        {"the user's class wins", ".BOTH", "from the user"},
        {"a class nobody has", ".none", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(kSentinel));
        const LSTATUS opened = RegOpenKeyExA(HKEY_CLASSES_ROOT, row.subKey, 0, KEY_READ, &key);
        EXPECT_EQ(opened, row.defaultValue ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        if (opened == ERROR_SUCCESS) {
            char data[64] = {};
            DWORD size = sizeof data;
            EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
            EXPECT_STREQ(data, row.defaultValue);
            RegCloseKey(key);
        }
    }

    // The view lists each class once.
    std::vector<std::string> names;
    char name[64];
    DWORD nameSize = sizeof name;
    for (DWORD i = 0; RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, nameSize = sizeof name) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{".both", ".tdm"}));

    // Writing through the view lands in the machine's classes; deleting through it removes
    // what the view shows, and the machine's class then shows through.
    HKEY created = createKey(HKEY_CLASSES_ROOT, ".new\\shell");
    RegCloseKey(created);
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.new\\shell"));
    EXPECT_EQ(SHDeleteKeyA(HKEY_CLASSES_ROOT, ".tdm"), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.tdm"));
    EXPECT_EQ(SHDeleteKeyA(HKEY_CLASSES_ROOT, ".both"), ERROR_SUCCESS);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Classes\\.both"));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, ".both"));
    EXPECT_NE(SHDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_SUCCESS);
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes"));
}

TEST_F(Registry, CallsAreTracedWithTheirRootAndResult)
{
    machine.clearTrace();
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Nothing");
    auto events = machine.trace("SHDeleteKeyA");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value["args"]["hkey"].asString(), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(events[0].value["args"]["pszSubKey"].asString(), "Software\\Nothing");
    EXPECT_EQ(events[0].value["result"].asInt(), ERROR_FILE_NOT_FOUND);
}

} // namespace
