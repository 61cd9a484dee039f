// The scratch place on Windows: a new folder under the temporary folder and a new key under
// HKEY_CURRENT_USER\Software, both named after this process, removed with all they hold.
#include "conformance/Scratch.h"

#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::string joined(const std::string& base, std::string_view relative)
{
    return relative.empty() ? base : base + "\\" + std::string(relative);
}

// The process id keeps concurrent test programs apart, and the atomic counter keeps scratches of
// one process apart, even across threads: prefix, process id 4120, third scratch gives
// "...-4120-3".
std::string uniqueName()
{
    static std::atomic<int> counter{0};
    return "vantrel-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

// The fixture's own set-up takes paths of any length, as the wide calls do with "\\?\".
std::wstring anyLength(const std::string& path)
{
    // The first call measures and the second converts, through the ANSI code page. The "\\?\"
    // prefix turns off path parsing, so the path must be absolute and backslash-separated.
    const int size = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
    return L"\\\\?\\" + wide;
}

void makeFolders(const std::string& path)
{
    // The search starts at index 3 to skip a drive root such as "C:\". Each ancestor is created in
    // turn and failures are ignored, since ancestors may already exist. Only the folder itself is
    // checked, and an existing one is accepted.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        CreateDirectoryW(anyLength(path.substr(0, at)).c_str(), nullptr);
    }
    if (!CreateDirectoryW(anyLength(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "cannot create folder " << path << ": error " << GetLastError();
    }
}

// Read-only files and folders inside must not stop the clean-up; nor must long paths.
void removeTree(const std::wstring& path)
{
    // Attributes are reset before each deletion because read-only entries refuse it. A folder that
    // is a reparse point is not entered, so only the link goes and not what it leads to; when
    // DeleteFileW refuses such a link, RemoveDirectoryW takes it. Errors are ignored.
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = path + L"\\" + name;
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                removeTree(child);
            } else if (!DeleteFileW(child.c_str())) {
                RemoveDirectoryW(child.c_str());
            }
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

} // namespace

struct Scratch::Place {
    std::string folder;
    std::string key;
    std::string name; // this scratch's own name, vantrel-<process>-<count>
};

// GetTempPathA's result ends in a backslash, so the name is appended directly. Folder and key
// share the name. A failure to create the key fails the test, but construction still completes.
Scratch::Scratch() : m_place(std::make_unique<Place>())
{
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, temp);
    const std::string name = uniqueName();
    m_place->name = name;
    m_place->folder = std::string(temp, length) + name;
    m_place->key = "Software\\Vantrel Tests\\" + name;
    makeFolders(m_place->folder);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_place->key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

Scratch::~Scratch()
{
    // The tree goes in long-path form; SHDeleteKeyA removes the key with every subkey and value
    // under it.
    removeTree(anyLength(m_place->folder));
    SHDeleteKeyA(HKEY_CURRENT_USER, m_place->key.c_str());
}

std::string Scratch::path(std::string_view relative) const { return joined(m_place->folder, relative); }
std::string Scratch::key(std::string_view relative) const { return joined(m_place->key, relative); }
// Appending this scratch's own name keeps places outside the scratch apart between scratches: base
// "txtfile" gives "txtfile-" followed by the name.
std::string Scratch::unique(std::string_view base) const { return std::string(base) + "-" + m_place->name; }

void Scratch::writeFile(std::string_view relative, std::string_view content) const
{
    const std::string target = path(relative);
    // The parent is made first. The scratch folder's path holds backslashes, so rfind always finds
    // one.
    makeFolders(target.substr(0, target.rfind('\\')));
    // CREATE_ALWAYS truncates an existing file, and share mode 0 holds it exclusively while it is
    // written. A short write also fails the test.
    HANDLE file = CreateFileW(anyLength(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
        written != content.size()) {
        ADD_FAILURE() << "cannot write " << target << ": error " << GetLastError();
    }
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

void Scratch::makeFolder(std::string_view relative) const { makeFolders(path(relative)); }

// The share flags let the file be read while the code under test still holds it open. The file is
// read in 4096-byte chunks until ReadFile reports zero bytes.
std::string Scratch::readFile(std::string_view relative) const
{
    const std::string source = path(relative);
    HANDLE file = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot read " << source << ": error " << GetLastError();
        return {};
    }
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        content.append(buffer, read);
    }
    CloseHandle(file);
    return content;
}

bool Scratch::exists(std::string_view relative) const
{
    // Any attribute value counts, so folders exist too.
    return GetFileAttributesA(path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Scratch::copyTestProgram(std::string_view relative) const
{
    const std::string target = path(relative);
    makeFolders(target.substr(0, target.rfind('\\')));
    // TRUE makes CopyFileA refuse an existing target, so a second copy to the same place fails the
    // test.
    if (!CopyFileA(ChildProcess::self().string().c_str(), target.c_str(), TRUE)) {
        ADD_FAILURE() << "cannot copy the test program to " << target << ": error " << GetLastError();
    }
}

ChildProcess Scratch::startHelper(const std::string& role, const std::vector<std::string>& args, std::string_view relative) const
{
    // The scratch path is the real path on Windows, so it is passed as it stands.
    return ChildProcess::helper(role, args, relative.empty() ? std::filesystem::path() : std::filesystem::path(path(relative)));
}

// A helper on Windows needs no step to join the platform, so this does nothing.
void startAsProgram() {}
