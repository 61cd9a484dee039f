/*
 * Takes text snapshots of a folder tree and of registry trees, as maps from an entry's full name
 * to a one-line description, and lists how two of them differ. A file is described by its size, a
 * content digest and attribute letters, and a folder by letters only. Registry keys get entries
 * named by key path, and their values entries named "<key path>|<value name>". A test takes a
 * snapshot before an action and one after, then reads from Differences what the action added,
 * removed or changed.
 */
#include "PrefixSnapshot.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

std::string Hex(std::uint64_t value)
{
    char text[17];
    // Sixteen zero-padded hex digits plus the terminating null fit the 17 bytes.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// FNV-1a: enough to see that content changed; nothing here guards against a forger.
void Digest(std::uint64_t& state, const unsigned char* data, std::size_t size)
{
    // `state` carries across calls, so a file digested chunk by chunk gives the same value as one
    // call over all of it.
    for (std::size_t i = 0; i < size; ++i) {
        state = (state ^ data[i]) * 0x100000001b3ULL;
    }
}

constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ULL;

std::string FileDigest(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened is described as "unreadable" instead of failing, so a locked
    // file still appears in the snapshot.
    if (file == INVALID_HANDLE_VALUE) {
        return "unreadable";
    }
    std::uint64_t state = kDigestStart;
    // Static, so the megabyte does not sit on the stack.
    static unsigned char buffer[1 << 20];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        Digest(state, buffer, read);
    }
    CloseHandle(file);
    return Hex(state);
}

// The attributes a person sees and the uninstall touches; the rest say nothing here.
std::string AttributeLetters(DWORD attributes)
{
    std::string letters;
    // A read-only file with the archive bit gives "R--A".
    letters += (attributes & FILE_ATTRIBUTE_READONLY) ? 'R' : '-';
    letters += (attributes & FILE_ATTRIBUTE_HIDDEN) ? 'H' : '-';
    letters += (attributes & FILE_ATTRIBUTE_SYSTEM) ? 'S' : '-';
    letters += (attributes & FILE_ATTRIBUTE_ARCHIVE) ? 'A' : '-';
    return letters;
}

std::string Describe(const std::string& path, const WIN32_FIND_DATAA& data)
{
    const std::string attributes = AttributeLetters(data.dwFileAttributes);
    // A folder gets no size or digest. A link to a file is opened through the link, so its
    // target's content is digested.
    const std::string link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? "link to " : "";
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return link + "folder " + attributes;
    }
    // A file entry reads like "file 1024 <16 hex digits> ---A".
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return link + "file " + std::to_string(size) + " " + FileDigest(path) + " " + attributes;
}

// Links to folders are entered: a fresh prefix links the profile's Desktop and Documents to
// the host's home folder, where the desktop's shortcuts then lie. The depth bounds a link
// that leads back above itself.
constexpr int kDeepestFolder = 40;

void WalkFolder(const std::string& folder, int depth, Snapshot& entries)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> folders;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "\\" + name;
        entries[path] = Describe(path, data);
        // Folders at depth 40 are still recorded but not entered, so the deepest folder walked
        // lies 40 levels below the root.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && depth < kDeepestFolder) {
            folders.push_back(path);
        }
    } while (FindNextFileA(search, &data));
    FindClose(search);
    // Entered after the search is closed, so that only one search is open at a time.
    for (const std::string& path : folders) {
        WalkFolder(path, depth + 1, entries);
    }
}

std::string DescribeValue(DWORD type, const std::string& data)
{
    std::string shown;
    for (unsigned char c : data) {
        // Backslash is escaped as well, so bytes that happen to spell "\x41" stay apart from an
        // escaped byte; a line feed shows as "\x0a".
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        }
    }
    // Long values keep their first 160 shown characters, which may cut an escape, then the byte
    // count and a digest of the raw data, so a change past the cut still shows as a difference.
    if (shown.size() > 160) {
        std::uint64_t state = kDigestStart;
        Digest(state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        shown = shown.substr(0, 160) + "... (" + std::to_string(data.size()) + " bytes, " + Hex(state) + ")";
    }
    return "type " + std::to_string(type) + ": " + shown;
}

void WalkKey(HKEY parent, const std::string& subkey, const std::string& name, Snapshot& entries)
{
    HKEY key = nullptr;
    // KEY_WOW64_64KEY asks for the 64-bit view even from a 32-bit process. A key that cannot be
    // opened still gets an entry, so its appearing or vanishing shows up.
    if (RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        entries[name] = "key (cannot be opened)";
        return;
    }
    entries[name] = "key";
    std::vector<char> valueName(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG result = RegEnumValueA(key, index, valueName.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        // ERROR_MORE_DATA leaves the needed size in dataLength. The buffer grows to that plus one,
        // the lengths the failed call overwrote are reset, and the same index is read again. Any
        // other failure, the end of the values included, ends the loop.
        if (result == ERROR_MORE_DATA) {
            data.resize(dataLength + 1);
            nameLength = static_cast<DWORD>(valueName.size());
            dataLength = static_cast<DWORD>(data.size());
            result = RegEnumValueA(key, index, valueName.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        }
        if (result != ERROR_SUCCESS) {
            break;
        }
        entries[name + "|" + std::string(valueName.data(), nameLength)] =
            DescribeValue(type, std::string(reinterpret_cast<const char*>(data.data()), dataLength));
    }
    // Subkey names are collected before any is entered. A name that does not fit the buffer, like
    // the end of the list, stops the enumeration.
    std::vector<std::string> children;
    char childName[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof childName;
        if (RegEnumKeyExA(key, index, childName, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        children.emplace_back(childName, length);
    }
    for (const std::string& child : children) {
        // Each child is opened relative to this open key, which stays open for the whole descent.
        // The entry name grows by one part at each level, as in "HKLM\\Software\\A".
        WalkKey(key, child, name + "\\" + child, entries);
    }
    RegCloseKey(key);
}

}  // namespace

Snapshot SnapshotDrive(const std::string& root)
{
    Snapshot entries;
    WalkFolder(root, 0, entries);
    return entries;
}

// One entry in the same form a snapshot uses, or "" when nothing is there, so it can be compared
// directly with a snapshot's description. A path without wildcards matches only that entry.
std::string DescribeEntry(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return "";
    }
    FindClose(search);
    return Describe(path, data);
}

Snapshot SnapshotRegistry()
{
    Snapshot entries;
    // An empty subkey opens the root itself, so these two walks cover all of HKLM and HKU.
    WalkKey(HKEY_LOCAL_MACHINE, "", "HKLM", entries);
    WalkKey(HKEY_USERS, "", "HKU", entries);
    return entries;
}

Snapshot SnapshotKey(HKEY root, const std::string& subkey, const std::string& name)
{
    Snapshot entries;
    WalkKey(root, subkey, name, entries);
    return entries;
}

// Entries gone from `actual` or changed come first, in the order of `expected`, then the new ones;
// entries with equal descriptions give nothing. Expected {A: x} and actual {A: y, B: z} give
// "changed: A: x -> y" and then "new: B (z)".
std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& actual)
{
    std::vector<std::string> lines;
    for (const auto& [name, description] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            lines.push_back("gone: " + name + " (" + description + ")");
        } else if (found->second != description) {
            lines.push_back("changed: " + name + ": " + description + " -> " + found->second);
        }
    }
    for (const auto& [name, description] : actual) {
        if (expected.find(name) == expected.end()) {
            lines.push_back("new: " + name + " (" + description + ")");
        }
    }
    return lines;
}
