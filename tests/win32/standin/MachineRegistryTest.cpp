// The machine's registry: what a new machine holds, the roots' protection, the trace.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the key and closes it at once, returning true only on ERROR_SUCCESS; any other code counts
// as absent.
bool keyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyA(root, path, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Each test builds a new TestMachine, so it starts from the registry of a freshly made machine.
class MachineRegistry : public ::testing::Test {
protected:
    TestMachine machine;
};

// Not among the tables that also run on Windows: there the first call would empty the
// user's own registry.
TEST_F(MachineRegistry, RootsAreNeverDeleted)
{
    // An empty subkey names the root itself, so the delete must fail and Software must remain. A
    // null root is refused outright with ERROR_INVALID_HANDLE.
    EXPECT_NE(SHDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_SUCCESS);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(SHDeleteKeyA(nullptr, "Software"), ERROR_INVALID_HANDLE);
}

TEST_F(MachineRegistry, ANewMachineHoldsWhatTheProgramsRead)
{
    HKEY key = nullptr;
    // ProgramFilesPath is stored unexpanded as REG_EXPAND_SZ, so the literal %ProgramFiles% text
    // comes back.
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
        // size is in and out: each query overwrites it with the byte count it returned, so it is
        // reset to the full buffer before every row.
        size = sizeof data;
        ASSERT_EQ(RegQueryValueExA(key, row.value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
        EXPECT_STREQ(data, row.path);
        // Every listed folder must also exist on the new machine, not only be named in the
        // registry.
        EXPECT_NE(GetFileAttributesA(data), INVALID_FILE_ATTRIBUTES);
    }
    RegCloseKey(key);
}

TEST_F(MachineRegistry, CallsAreTracedWithTheirRootAndResult)
{
    // Clearing first leaves only what the call below logs, so exactly one SHDeleteKeyA event is
    // expected.
    machine.clearTrace();
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Nothing");
    auto events = machine.trace("SHDeleteKeyA");
    ASSERT_EQ(events.size(), 1u);
    // The root is logged by its symbolic name, not as a handle value, and a missing subkey gives
    // ERROR_FILE_NOT_FOUND as the result.
    EXPECT_EQ(events[0].arg("hkey").get<std::string>(), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(events[0].arg("pszSubKey").get<std::string>(), "Software\\Nothing");
    EXPECT_EQ(events[0].value.at("result").get<std::int64_t>(), ERROR_FILE_NOT_FOUND);
}

TEST_F(MachineRegistry, TheClassesViewListsEachClassOnceAndIsNeverDeleted)
{
    // .both is made under the classes key of both roots and .tdm under HKEY_LOCAL_MACHINE only.
    // The merged HKEY_CLASSES_ROOT view must list .both once, followed by .tdm.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, "Software\\Classes\\.both", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.tdm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    std::vector<std::string> names;
    char name[64];
    DWORD nameSize = sizeof name;
    // RegEnumKeyExA rewrites nameSize with the length it returned, so the increment resets it to
    // the buffer size. Enumeration stops at the first code other than success.
    for (DWORD i = 0; RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, nameSize = sizeof name) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{".both", ".tdm"}));
    // Deleting the merged root with an empty subkey must fail and leave HKEY_LOCAL_MACHINE's
    // Software\Classes in place.
    EXPECT_NE(SHDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_SUCCESS);
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes"));
}

} // namespace
