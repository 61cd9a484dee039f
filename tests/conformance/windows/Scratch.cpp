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

std::string uniqueName()
{
    static std::atomic<int> counter{0};
    return "vantrel-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

void makeFolders(const std::string& path)
{
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    }
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "cannot create folder " << path << ": error " << GetLastError();
    }
}

// Read-only files and folders inside must not stop the clean-up.
void removeTree(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string child = path + "\\" + name;
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                removeTree(child);
            } else if (!DeleteFileA(child.c_str())) {
                RemoveDirectoryA(child.c_str());
            }
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

} // namespace

struct Scratch::Place {
    std::string folder;
    std::string key;
};

Scratch::Scratch() : m_place(std::make_unique<Place>())
{
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, temp);
    const std::string name = uniqueName();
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
    removeTree(m_place->folder);
    SHDeleteKeyA(HKEY_CURRENT_USER, m_place->key.c_str());
}

std::string Scratch::path(std::string_view relative) const { return joined(m_place->folder, relative); }
std::string Scratch::key(std::string_view relative) const { return joined(m_place->key, relative); }

void Scratch::writeFile(std::string_view relative, std::string_view content) const
{
    const std::string target = path(relative);
    makeFolders(target.substr(0, target.rfind('\\')));
    HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    return GetFileAttributesA(path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Scratch::copyTestProgram(std::string_view relative) const
{
    const std::string target = path(relative);
    makeFolders(target.substr(0, target.rfind('\\')));
    if (!CopyFileA(ChildProcess::self().string().c_str(), target.c_str(), TRUE)) {
        ADD_FAILURE() << "cannot copy the test program to " << target << ": error " << GetLastError();
    }
}

ChildProcess Scratch::startHelper(const std::string& role, const std::vector<std::string>& args, std::string_view relative) const
{
    return ChildProcess::helper(role, args, relative.empty() ? std::filesystem::path() : std::filesystem::path(path(relative)));
}

void startAsProgram() {}
