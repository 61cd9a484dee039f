/*
 * Builds and tears down the installed state of a sample product from its manifest file. Read
 * parses the manifest's header lines and its [files], [shrt] and [regst] sections into a
 * SampleManifest. InstallSampleProduct writes the files, creates shell links and imports the
 * registry entries through reg.exe. RemoveSampleProductLeftovers deletes the same places again.
 * Both use ShortcutPath so that they agree on where each link lies, and they report failures
 * through gtest's ADD_FAILURE and EXPECT instead of stopping.
 */
#include "SampleProduct.h"

#include "WinePrograms.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The per-user key whose values give each shell folder's path; ShellFolder reads them only as
// REG_SZ.
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Everything before the last backslash: "C:\a\b.txt" gives "C:\a". A path without a backslash
// comes back whole, because substr up to npos keeps everything.
std::string ParentFolder(const std::string& path)
{
    return path.substr(0, path.find_last_of('\\'));
}

// Everything after the last backslash. With none, npos + 1 wraps to 0 and the whole path is
// returned.
std::string FileName(const std::string& path)
{
    return path.substr(path.find_last_of('\\') + 1);
}

// Recursively creates the missing parents first. It stops at a root of three characters or fewer,
// such as "C:\", or at any path that already exists. ERROR_ALREADY_EXISTS is accepted in case the
// folder appears between the check and the creation.
void MakeFolders(const std::string& folder)
{
    if (folder.size() <= 3 || GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    MakeFolders(ParentFolder(folder));
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "cannot create " << folder << ": error " << GetLastError();
    }
}

// Succeeds only when every byte was written. The name hides the Win32 function inside this
// namespace, so the system call is spelled ::WriteFile.
void WriteFile(const std::string& path, const std::string& content)
{
    MakeFolders(ParentFolder(path));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                    written == content.size();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (!ok) {
        ADD_FAILURE() << "cannot write " << path << ": error " << GetLastError();
    }
}

void CopyInto(const std::string& source, const std::string& target)
{
    MakeFolders(ParentFolder(target));
    // FALSE lets the copy overwrite a target that already exists.
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy " << source << " to " << target << ": error " << GetLastError();
    }
}

// A real shell link to `target`, written through the shell's own link object.
void CreateShortcut(const std::string& link, const std::string& target)
{
    MakeFolders(ParentFolder(link));
    IShellLinkA* shellLink = nullptr;
    // Needs COM initialised on the calling thread, which InstallSampleProduct does around its
    // loop. Each later step runs only when `result` still holds success, so the first failing
    // HRESULT is the one reported.
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&shellLink));
    IPersistFile* file = nullptr;
    if (SUCCEEDED(result)) {
        shellLink->SetPath(target.c_str());
        shellLink->SetWorkingDirectory(ParentFolder(target).c_str());
        result = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    }
    if (SUCCEEDED(result)) {
        wchar_t wide[MAX_PATH];
        // IPersistFile::Save takes a wide path, so the link is converted from the ANSI code page
        // into a MAX_PATH buffer.
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        result = file->Save(wide, TRUE);
    }
    // Released in reverse order of acquisition, and only the interfaces actually obtained.
    if (file) {
        file->Release();
    }
    if (shellLink) {
        shellLink->Release();
    }
    if (FAILED(result)) {
        ADD_FAILURE() << "cannot create the shortcut " << link << ": HRESULT " << std::hex << result;
    }
}

// Splits on '|': "HKEY_CURRENT_USER|Software\A|Recent" gives three fields. getline drops a
// trailing empty field, so "a|b|" gives two fields and an empty line gives none.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '|')) {
        fields.push_back(field);
    }
    return fields;
}


}  // namespace

SampleManifest SampleManifest::Read(const std::string& path)
{
    SampleManifest manifest;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    if (lines.size() < 6) {
        ADD_FAILURE() << "cannot read the manifest " << path;
        return manifest;
    }
    manifest.productName = lines[0];
    manifest.installFolder = lines[1];
    manifest.followUpTarget = lines[5];
    std::string section;
    for (std::size_t i = 6; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A section header needs more than two characters, so "[]" is kept as a content line of
        // the current section.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line;
            // The line after "[/regst]" names the program group; it is also skipped as content,
            // since the section is no longer one that is collected.
            if (line == "[/regst]" && i + 1 < lines.size()) {
                manifest.programGroup = lines[i + 1];
            }
        } else if (section == "[files]") {
            manifest.files.push_back(line);
        } else if (section == "[shrt]") {
            const std::size_t bar = line.find('|');
            // "Desktop|Notes" gives ("Desktop", "Notes"); a line without a bar gives an empty
            // name.
            manifest.shortcuts.emplace_back(line.substr(0, bar), bar == std::string::npos ? "" : line.substr(bar + 1));
        } else if (section == "[regst]") {
            manifest.registry.push_back(line);
        }
    }
    return manifest;
}

std::string ShellFolder(const std::string& valueName)
{
    char value[MAX_PATH] = "";
    // The size is in bytes and includes the terminator. A missing value, another type or a value
    // too long for MAX_PATH all give "".
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kShellFoldersKey, valueName.c_str(), RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return "";
    }
    return value;
}

std::string ShortcutPath(const SampleManifest& manifest, const std::string& location, const std::string& name)
{
    const std::string file = "\\" + name + ".lnk";
    if (location == "Desktop") {
        return ShellFolder("Desktop") + file;
    }
    if (location == "Program Group") {
        // The program group may hold a backslash, making the link lie in a nested folder under
        // Programs.
        return ShellFolder("Programs") + "\\" + manifest.programGroup + file;
    }
    if (location == "Quick Launch") {
        return ShellFolder("AppData") + "\\Microsoft\\Internet Explorer\\Quick Launch" + file;
    }
    if (location == "Start Menu") {
        return ShellFolder("Start Menu") + file;
    }
    return "";
}

std::string StagingFolder()
{
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    // Only `length` characters are used, so the unwritten rest of the buffer is never read. For
    // example, "C:\Temp\" gives "C:\Temp\$ddinstall".
    return std::string(temp, length) + "$ddinstall";
}

void RemoveTree(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // Attributes are reset first so that read-only and hidden entries can be deleted.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    // Children are collected and the search closed before any of them is deleted, so the
    // enumeration never sees entries vanish under it.
    std::vector<std::string> children;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (name != "." && name != "..") {
                children.push_back(path + "\\" + name);
            }
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    for (const std::string& child : children) {
        RemoveTree(child);
    }
    RemoveDirectoryA(path.c_str());
}

// "C:\Tool" becomes "C:\\Tool" and a quote becomes \", as a .reg string needs.
std::string RegFileString(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

bool ImportRegistry(const std::string& regFileText, bool view32)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "vantrel-e2e-import.reg";
    // The REGEDIT4 header is prefixed here, so callers pass only key sections; an empty text
    // imports the header alone.
    WriteFile(file, "REGEDIT4\r\n\r\n" + regFileText);
    const std::optional<DWORD> status =
        RunCommand("reg.exe import \"" + file + "\"" + (view32 ? " /reg:32" : " /reg:64"));
    DeleteFileA(file.c_str());
    // An empty optional, where no exit code was obtained, compares unequal to 0 and gives false.
    return status == 0u;
}

void InstallSampleProduct(const SampleManifest& manifest, const std::string& manifestFile, const std::string& kitFolder)
{
    // Files: the kit's three are the real ones, the product's have a text of their own.
    for (const std::string& entry : manifest.files) {
        // An entry ending in a backslash is a folder and is created without a file.
        if (!entry.empty() && entry.back() == '\\') {
            MakeFolders(entry.substr(0, entry.size() - 1));
            continue;
        }
        const std::string name = FileName(entry);
        // The kit's two executables and the manifest itself are copied whole. Every other file
        // gets one line naming the product and the file, so no two files share a content.
        if (name == "Uninstaller.exe" || name == "Vantrel.exe") {
            CopyInto(kitFolder + "\\" + name, entry);
        } else if (name == "Uninstallerpathtn.ini") {
            CopyInto(manifestFile, entry);
        } else {
            WriteFile(entry, manifest.productName + ": " + name + "\r\n");
        }
    }
    // What an installer also leaves: a read-only file and a hidden one.
    SetFileAttributesA((manifest.installFolder + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((manifest.installFolder + "\\settings.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const auto& [location, name] : manifest.shortcuts) {
        const std::string link = ShortcutPath(manifest, location, name);
        if (!link.empty()) {
            // Every shortcut points at notes.exe in the install folder, whichever location it lies
            // in.
            CreateShortcut(link, manifest.installFolder + "\\notes.exe");
        }
    }
    CoUninitialize();

    // A value entry gets its value beside another that stays; a key entry gets a value and a
    // subkey, so that its removal has to take a whole tree.
    std::string userKeys;
    // Machine keys import in the 32-bit view and all other roots in the 64-bit view, so the
    // sections collect in two texts with one reg.exe run each.
    std::string machineKeys;
    for (const std::string& line : manifest.registry) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() < 2) {
            continue;
        }
        // For "HKEY_CURRENT_USER|Software\A|Recent" this writes "[HKEY_CURRENT_USER\Software\A]"
        // with "Recent" set to the install folder's last.tnb. A line without a third field instead
        // gets "Installed" and a "Layout" subkey.
        const std::string key = "[" + fields[0] + "\\" + fields[1] + "]\r\n";
        std::string text;
        if (fields.size() >= 3 && !fields[2].empty()) {
            text = key + "\"" + RegFileString(fields[2]) + "\"=\"" + RegFileString(manifest.installFolder + "\\last.tnb") + "\"\r\n\r\n";
        } else {
            text = key + "\"Installed\"=dword:00000001\r\n\r\n" + "[" + fields[0] + "\\" + fields[1] +
                   "\\Layout]\r\n\"Width\"=dword:00000320\r\n\r\n";
        }
        (fields[0] == "HKEY_LOCAL_MACHINE" ? machineKeys : userKeys) += text;
    }
    EXPECT_TRUE(ImportRegistry(userKeys, false)) << userKeys;
    EXPECT_TRUE(ImportRegistry(machineKeys, true)) << machineKeys;
}

void RemoveSampleProductLeftovers(const SampleManifest& manifest)
{
    RemoveTree(StagingFolder());
    // Takes the install folder's parent as well as the install folder.
    RemoveTree(ParentFolder(manifest.installFolder));
    for (const auto& [location, name] : manifest.shortcuts) {
        const std::string link = ShortcutPath(manifest, location, name);
        if (!link.empty()) {
            RemoveTree(link);
        }
    }
    if (!manifest.programGroup.empty()) {
        // Only the group's first folder is taken: "Company\Product" gives "Company", whose whole
        // tree is removed.
        const std::string group = manifest.programGroup.substr(0, manifest.programGroup.find('\\'));
        RemoveTree(ShellFolder("Programs") + "\\" + group);
    }
    for (const std::string& line : manifest.registry) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() < 2) {
            continue;
        }
        // Any root other than HKEY_LOCAL_MACHINE is treated as the current user. Machine keys are
        // opened in the 32-bit view, where InstallSampleProduct imported them.
        const HKEY root = fields[0] == "HKEY_LOCAL_MACHINE" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        const REGSAM view = root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, fields[1].c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
            // The key's contents are deleted through the open handle. The key itself is then
            // deleted by name in the same view, and only when it could be opened.
            RegDeleteTreeA(key, nullptr);
            RegCloseKey(key);
            RegDeleteKeyExA(root, fields[1].c_str(), view, 0);
        }
    }
}
