// The prefix snapshots that the uninstall is judged by: each kind of change the uninstall
// could make by mistake shows as exactly one difference.
#include "PrefixSnapshot.h"
#include "SampleProduct.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Creates or truncates the file and writes the text without its terminating zero, so "alpha" makes
// the five-byte file that the expectations describe as "file 5".
void Write(const std::string& path, const char* text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
}

// Stores a REG_SZ with its terminating zero counted in the size: "one" is stored as four bytes,
// which is why the snapshot shows it as "one\x00" under type 1.
void SetValue(HKEY key, const char* name, const char* text)
{
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
}

// A subkey of HKEY_CURRENT_USER, deleted and created afresh for each change, so no change sees
// what an earlier one left.
const char kKey[] = "Software\\Vantrel Tests\\Snapshot";

// One mutation made between two snapshots, with the start of the single difference it must
// produce.
struct Change {
    const char* what;
    void (*make)(const std::string& folder, HKEY key);
    const char* expected;  // the one difference, with <F> for the folder and <K> for the key
};

// The expected texts are prefixes, compared only at the start of the difference. "changed:
// <F>\a.txt: file 5 " stops after the size, so it matches whatever follows, both for other content
// of the same size and for a new attribute.
const Change kChanges[] = {
    {"same size, other content", [](const std::string& f, HKEY) { Write(f + "\\a.txt", "ALPHA"); },
     "changed: <F>\\a.txt: file 5 "},
    {"read-only file", [](const std::string& f, HKEY) { SetFileAttributesA((f + "\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY); },
     "changed: <F>\\a.txt: file 5 "},
    {"hidden folder", [](const std::string& f, HKEY) { SetFileAttributesA((f + "\\sub").c_str(), FILE_ATTRIBUTE_HIDDEN); },
     "changed: <F>\\sub: folder ---- -> folder -H--"},
    {"file removed", [](const std::string& f, HKEY) { DeleteFileA((f + "\\a.txt").c_str()); }, "gone: <F>\\a.txt (file 5 "},
    {"empty folder removed", [](const std::string& f, HKEY) { RemoveDirectoryA((f + "\\sub").c_str()); },
     "gone: <F>\\sub (folder"},
    {"file in a folder added", [](const std::string& f, HKEY) { Write(f + "\\sub\\b.txt", ""); },
     "new: <F>\\sub\\b.txt (file 0 "},
    {"value changed", [](const std::string&, HKEY k) { SetValue(k, "Value", "two"); },
     "changed: <K>|Value: type 1: one\\x00 -> type 1: two\\x00"},
    {"value added", [](const std::string&, HKEY k) { SetValue(k, "Other", ""); }, "new: <K>|Other (type 1: \\x00)"},
    {"value removed", [](const std::string&, HKEY k) { RegDeleteValueA(k, "Value"); }, "gone: <K>|Value (type 1: one\\x00)"},
    {"empty key added",
     [](const std::string&, HKEY k) {
         // The subkey stays empty and is closed at once; only its existence shows, as "(key)".
         HKEY sub = nullptr;
         RegCreateKeyExA(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
         RegCloseKey(sub);
     },
     "new: <K>\\Sub (key)"},
};

// Replaces the first occurrence of each marker only. For example, "gone: <F>\a.txt (file 5 " with
// folder "C:\T\x" becomes "gone: C:\T\x\a.txt (file 5 ".
std::string Filled(std::string text, const std::string& folder, const std::string& key)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<F>", folder}, {"<K>", key}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

TEST(PrefixSnapshot, EachChangeShowsAsOneDifference)
{
    char temp[MAX_PATH];
    // GetTempPathA returns the path with a trailing backslash, so the folder name is appended
    // directly.
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vantrel-snapshot-test";
    const std::string keyName = std::string("HKCU\\") + kKey;
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        // Clears what the last change left, including read-only and hidden attributes, which
        // RemoveTree resets before deleting.
        RemoveTree(folder);
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
        Write(folder + "\\a.txt", "alpha");
        // Deleting the whole tree also drops "Sub" and "Other" from earlier iterations, so every
        // change starts from the single value "Value" = "one".
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        SetValue(key, "Value", "one");

        Snapshot before = SnapshotDrive(folder);
        // Drive entries start with the folder path and key entries with "HKCU\", so the merge
        // cannot drop a colliding name.
        before.merge(SnapshotKey(HKEY_CURRENT_USER, kKey, keyName));
        // The key handle stays open through the change so that the lambdas write through it; it is
        // closed only after the second snapshot.
        change.make(folder, key);
        Snapshot after = SnapshotDrive(folder);
        after.merge(SnapshotKey(HKEY_CURRENT_USER, kKey, keyName));
        RegCloseKey(key);

        const std::vector<std::string> differences = Differences(before, after);
        ASSERT_EQ(differences.size(), 1u) << ::testing::PrintToString(differences);
        // rfind at position 0 returning 0 is a starts-with test against the filled-in prefix.
        EXPECT_EQ(differences[0].rfind(Filled(change.expected, folder, keyName), 0), 0u) << differences[0];
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    RemoveTree(folder);
}

}  // namespace
