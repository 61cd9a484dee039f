// A 64-bit program's registry deletions where a 32-bit installer wrote its keys: the key or
// value in the 32-bit view goes, the key of the same name in the 64-bit view stays.
#include "RegistryView.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Below HKLM\Software, which the system keeps apart for the two views.
const char* const kVendor = "Software\\VantrelViewCheck";
const char* const kTool = "Software\\VantrelViewCheck\\Tool";
const char* const kSub = "Software\\VantrelViewCheck\\Tool\\Sub";

void Write(REGSAM view, const char* subkey, const char* name, const std::string& data)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
}

// The value's text in `view`; "absent" when the key or the value is not there.
std::string Read(REGSAM view, const char* subkey, const char* name)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE | view, &hKey) != ERROR_SUCCESS) {
        return "absent";
    }
    char data[64] = {};
    DWORD size = sizeof data - 1;
    const LSTATUS status = RegQueryValueExA(hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(hKey);
    return status == ERROR_SUCCESS ? std::string(data) : "absent";
}

void RemoveVendor(REGSAM view)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVendor, 0, KEY_ALL_ACCESS | view, &hKey) == ERROR_SUCCESS) {
        RegDeleteTreeA(hKey, nullptr);
        RegCloseKey(hKey);
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kVendor, view, 0);
    }
}

class InstallerView : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RemoveVendor(view);
            const std::string mark = view == KEY_WOW64_32KEY ? "32" : "64";
            Write(view, kTool, "Path", "C:\\Tool " + mark);
            Write(view, kSub, "View", mark);
        }
        // The views are apart here, or the case would prove nothing.
        ASSERT_EQ(Read(KEY_WOW64_32KEY, kSub, "View"), "32");
        ASSERT_EQ(Read(KEY_WOW64_64KEY, kSub, "View"), "64");
    }

    void TearDown() override
    {
        RemoveVendor(KEY_WOW64_32KEY);
        RemoveVendor(KEY_WOW64_64KEY);
    }
};

TEST_F(InstallerView, KeyGoesWithItsSubkeysFromThe32BitViewOnly)
{
    EXPECT_EQ(DeleteInstallerKey(HKEY_LOCAL_MACHINE, kTool), ERROR_SUCCESS);

    EXPECT_EQ(Read(KEY_WOW64_32KEY, kTool, "Path"), "absent");
    EXPECT_EQ(Read(KEY_WOW64_32KEY, kSub, "View"), "absent");
    EXPECT_EQ(Read(KEY_WOW64_64KEY, kTool, "Path"), "C:\\Tool 64");
    EXPECT_EQ(Read(KEY_WOW64_64KEY, kSub, "View"), "64");
}

TEST_F(InstallerView, ValueGoesFromThe32BitViewOnly)
{
    EXPECT_EQ(DeleteInstallerValue(HKEY_LOCAL_MACHINE, kTool, "Path"), ERROR_SUCCESS);

    EXPECT_EQ(Read(KEY_WOW64_32KEY, kTool, "Path"), "absent");
    EXPECT_EQ(Read(KEY_WOW64_32KEY, kSub, "View"), "32");
    EXPECT_EQ(Read(KEY_WOW64_64KEY, kTool, "Path"), "C:\\Tool 64");
}

// A key only the 64-bit program has is not the installer's: nothing is deleted.
TEST_F(InstallerView, KeyOnlyThe64BitViewHasStays)
{
    Write(KEY_WOW64_64KEY, "Software\\VantrelViewCheck\\Only64", "Path", "x");

    EXPECT_EQ(DeleteInstallerKey(HKEY_LOCAL_MACHINE, "Software\\VantrelViewCheck\\Only64"), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(Read(KEY_WOW64_64KEY, "Software\\VantrelViewCheck\\Only64", "Path"), "x");
}

}  // namespace
