/*
 * Installs a product onto the machine from its uninstall manifest in two phases. MakePlan reads
 * the header, file, shortcut and registry sections into an InstallPlan and checks every path and
 * file/folder clash before anything is written. CarryOut then checks free space on each host file
 * system and writes folders, files, shortcuts and kit copies inside a registry transaction.
 * InstallJournal records what each write creates or replaces, so Undo can put the machine back
 * when any step fails. Every failure is an InstallError, and InstallProduct prints it and returns
 * 1, whether it is reached through the install subcommand or through RunInstallCommand.
 */
#include "Install.h"

#include "ManifestRules.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"
#include "machine/RegistryStore.h"
#include "win32/Windows.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ShellFolderValue reads the AppData and Start Menu values from this key under HKEY_CURRENT_USER.
const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// With --kit, each of these must be a regular file in the kit folder; they are copied into the
// install folder along with the manifest.
const char* const kKitPrograms[] = {"Uninstaller.exe", "Vantrel.exe"};
const char* const kManifestName = "Uninstallerpathtn.ini";

struct RegistryItem {
    // Always one of the five roots accepted by PlanRegistryEntry.
    HKEY hRoot;
    std::string subkey;
    std::string valueName;  // empty: the key alone
};

// What an install writes, worked out completely before the first write.
struct InstallPlan {
    // The manifest's second line as written; it is the destination for kit copies and appears in
    // the summary.
    std::string installFolder;
    // Folder paths keyed by their case-folded form, so that one folder is created once.
    std::map<std::string, std::string> folders;
    // File-section entries that do not end in a backslash; each one receives FileContent text.
    std::vector<std::string> files;
    // Full .lnk paths, built from the shortcut's location folder and name.
    std::vector<std::string> shortcuts;
    std::vector<RegistryItem> registry;
    // The source is either the Windows form of a host kit file or the manifest path itself.
    std::vector<std::pair<std::string, std::string>> kitCopies;  // from, to
};

struct InstallError {
    std::string message;
};

// Uppercases only ASCII bytes and leaves bytes of 0x80 and above unchanged, so "c:\Prog" and
// "C:\PROG" share a key while code-page characters are left as they are.
std::string Folded(const std::string& path)
{
    std::string folded = path;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char ch) { return ch < 0x80 ? static_cast<char>(std::toupper(ch)) : ch; });
    return folded;
}

bool EndsWithBackslash(const CString& strPath)
{
    // False for an empty path; otherwise true only when the last backslash found is the final
    // character.
    return !strPath.IsEmpty() && ReverseFindManifestChar(strPath, '\\') == strPath.GetLength() - 1;
}

std::string Str(const CString& text)
{
    // Copies by length, so every byte up to GetLength is kept.
    return std::string(static_cast<LPCSTR>(text), text.GetLength());
}

// Every path the manifest names must be a full path on one of the machine's own drives: an
// install never writes to the host through Z:.
void CheckMachinePath(const machine::Machine& m, const std::string& path, const std::string& what)
{
    // MAX_PATH counts the terminating NUL, so 260 characters or more are refused.
    if (path.size() >= MAX_PATH) {
        throw InstallError{what + " is longer than 259 characters: " + path};
    }
    // Requires the "X:\" form, so relative paths, "C:foo" and UNC names are all refused.
    const bool bFull = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                       path[1] == ':' && path[2] == '\\';
    if (!bFull) {
        throw InstallError{what + " is not a full path with a drive: " + path};
    }
    // Z: is the host's own root; every other drive lies inside the machine folder.
    const char chDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (chDrive == 'Z') {
        throw InstallError{what + " lies outside the machine: " + path};
    }
    // An empty drive path means the machine has no such drive.
    if (m.drivePath(chDrive).empty()) {
        throw InstallError{what + " is on a drive the machine does not have: " + path};
    }
}

// The folder and every folder above it, down to (not including) the drive.
void AddFolderChain(InstallPlan& plan, CString strFolder)
{
    // Trailing backslashes are stripped first. For example, "C:\A\B\" adds "C:\A\B", is cut to
    // "C:\A", adds that, is cut to "C:", and stops because no backslash is left.
    while (EndsWithBackslash(strFolder)) {
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    }
    for (;;) {
        const int nCut = ReverseFindManifestChar(strFolder, '\\');
        if (nCut < 0) {
            return;  // only the drive is left
        }
        const std::string folder = Str(strFolder);
        plan.folders.emplace(Folded(folder), folder);
        strFolder = strFolder.Left(nCut);
    }
}

void AddParentFolders(InstallPlan& plan, const CString& strPath)
{
    // For "C:\A\f.txt" this adds C:\A. For "C:\f.txt" the cut leaves "C:", which adds nothing.
    const int nCut = ReverseFindManifestChar(strPath, '\\');
    if (nCut > 0) {
        AddFolderChain(plan, strPath.Left(nCut));
    }
}

CString ShellFolderValue(LPCSTR pszValueName)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, kShellFoldersKey, &hKey) != ERROR_SUCCESS) {
        return CString();
    }
    char szValue[MAX_PATH] = "";
    // One byte short of the zero-filled buffer, so the last byte always stays a terminator. A
    // missing key or value gives an empty string.
    DWORD cbValue = sizeof(szValue) - 1;
    const LSTATUS lStatus =
        RegQueryValueExA(hKey, pszValueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(szValue), &cbValue);
    RegCloseKey(hKey);
    return lStatus == ERROR_SUCCESS ? CString(szValue) : CString();
}

CString SpecialFolder(int nFolder)
{
    char szFolder[MAX_PATH] = "";
    // CSIDL_FLAG_CREATE asks for the folder to be created if it is missing.
    SHGetFolderPathA(nullptr, nFolder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, szFolder);
    return szFolder;
}

// Where a shortcut entry's .lnk file lies, by the same table the wizard removes it from.
CString ShortcutFolder(const CString& strLocation, const CString& strGroupName, const CString& strLine)
{
    CString strFolder;
    if (strLocation == "Desktop") {
        strFolder = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    } else if (strLocation == "Program Group") {
        strFolder = SpecialFolder(CSIDL_PROGRAMS) + "\\" + strGroupName;
    } else if (strLocation == "Quick Launch") {
        const CString strAppData = ShellFolderValue("AppData");
        if (!strAppData.IsEmpty()) {
            strFolder = strAppData + "\\Microsoft\\Internet Explorer\\Quick Launch";
        }
    } else if (strLocation == "Start Menu") {
        strFolder = ShellFolderValue("Start Menu");
    } else {
        throw InstallError{"shortcut entry \"" + Str(strLine) +
                           "\": the location must be Desktop, Program Group, Quick Launch or Start Menu"};
    }
    if (strFolder.IsEmpty()) {
        throw InstallError{"shortcut entry \"" + Str(strLine) + "\": the machine has no folder for " +
                           Str(strLocation)};
    }
    return strFolder;
}

RegistryItem PlanRegistryEntry(const CString& strLine)
{
    // Root names are compared with ==. An entry with a subkey but no value name plans the key
    // alone, and an entry naming only a root is refused.
    const RegistryEntryFields fields = SplitRegistryEntry(strLine);
    static const std::pair<const char*, HKEY> kWritableRoots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_USERS", HKEY_USERS},
        {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    for (const auto& [pszName, hRoot] : kWritableRoots) {
        if (fields.root == pszName) {
            if (fields.subkey.IsEmpty() && fields.valueName.IsEmpty()) {
                throw InstallError{"registry entry \"" + Str(strLine) + "\" names a whole root key"};
            }
            return RegistryItem{hRoot, Str(fields.subkey), Str(fields.valueName)};
        }
    }
    throw InstallError{"registry entry \"" + Str(strLine) +
                       "\": the root must be one of HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                       "HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG"};
}

// The lines of a section that are entries; a repeated opening marker names nothing.
bool IsMarker(const CString& strLine)
{
    return strLine == kFilesOpen || strLine == kShortcutsOpen || strLine == kRegistryOpen;
}

// Reads the manifest in a fixed order: header, files, program group and shortcuts, then registry.
// One collect lambda fills the shared entries vector, which is cleared between sections. Every
// check is made here, so a plan that comes back can be carried out without validation errors of
// its own.
InstallPlan MakePlan(const machine::Machine& m, const std::string& manifestHost, LPCSTR pszManifest,
                     const std::string& kitHost)
{
    InstallPlan plan;
    CString strHeader[2];
    if (!ReadManifestHeader(pszManifest, 2, strHeader)) {
        throw InstallError{"cannot open the manifest " + manifestHost};
    }
    plan.installFolder = Str(strHeader[1]);
    if (IsDamagedLine(strHeader[1])) {
        throw InstallError{"the install folder (line 2) is damaged (a NUL byte, or longer than any path)"};
    }
    CheckMachinePath(m, plan.installFolder, "the install folder (line 2)");
    // The install folder and each folder above it are added, so they are created even if no entry
    // lies in them.
    AddFolderChain(plan, strHeader[1]);

    std::vector<CString> entries;
    const auto collect = [&](const CString& strLine) {
        // A damaged line anywhere aborts the whole plan; its first 80 whole characters are shown
        // in the message. Empty lines and repeated opening markers are dropped.
        if (IsDamagedLine(strLine)) {
            throw InstallError{"the manifest has a damaged line (a NUL byte, or longer than any path): \"" +
                               Str(LeftWholeCharacters(strLine, 80)) + "...\""};
        }
        if (!strLine.IsEmpty() && !IsMarker(strLine)) {
            entries.push_back(strLine);
        }
    };
    // The file section needs no action at its end, so the second callback is empty.
    ScanFileSection(pszManifest, collect, [] {});
    for (const CString& strEntry : entries) {
        CheckMachinePath(m, Str(strEntry), "the file section entry");
        // An entry ending in a backslash names a folder; anything else is a file whose parent
        // folders are planned too.
        if (EndsWithBackslash(strEntry)) {
            AddFolderChain(plan, strEntry);
        } else {
            plan.files.push_back(Str(strEntry));
            AddParentFolders(plan, strEntry);
        }
    }

    CString strGroupName;
    ReadProgramGroupLine(pszManifest, strGroupName);
    // Trailing white space is trimmed from the group name before it becomes part of a Program
    // Group path.
    strGroupName = TrimTrailingWhiteSpace(strGroupName);
    entries.clear();
    ScanShortcutSection(pszManifest, collect);
    for (const CString& strEntry : entries) {
        CString strLocation;
        CString strName;
        SplitShortcutEntry(strEntry, strLocation, strName);
        const CString strFolder = ShortcutFolder(strLocation, strGroupName, strEntry);
        // For example, location Desktop with name "App" gives "<desktop folder>\App.lnk"; that
        // full path is then checked like any other.
        const CString strPath = strFolder + "\\" + strName + ".lnk";
        CheckMachinePath(m, Str(strPath), "the shortcut");
        plan.shortcuts.push_back(Str(strPath));
        AddFolderChain(plan, strFolder);
    }

    entries.clear();
    ScanRegistrySection(pszManifest, collect);
    for (const CString& strEntry : entries) {
        plan.registry.push_back(PlanRegistryEntry(strEntry));
    }

    if (!kitHost.empty()) {
        for (const char* pszProgram : kKitPrograms) {
            const fs::path from = fs::path(kitHost) / pszProgram;
            if (!fs::is_regular_file(from)) {
                throw InstallError{"the kit folder has no " + std::string(pszProgram) + ": " + from.string()};
            }
            // The source is given as the Windows path of the host file, so CopyFileA on the
            // machine can read it.
            plan.kitCopies.emplace_back(m.windowsPath(fs::absolute(from)), plan.installFolder + "\\" + pszProgram);
        }
        // The manifest is copied under kManifestName, whatever its own name is.
        plan.kitCopies.emplace_back(pszManifest, plan.installFolder + "\\" + kManifestName);
    }

    // A name cannot be a file and a folder at once, neither in the plan nor on the machine.
    std::vector<std::string> targets = plan.files;
    targets.insert(targets.end(), plan.shortcuts.begin(), plan.shortcuts.end());
    for (const auto& copy : plan.kitCopies) {
        targets.push_back(copy.second);
    }
    for (const std::string& file : targets) {
        // For example, a file "C:\A" clashes with a planned folder "c:\a\", because both fold to
        // "C:\A".
        if (plan.folders.count(Folded(file)) != 0) {
            throw InstallError{file + " is listed both as a file and as a folder"};
        }
        const DWORD dwAttributes = GetFileAttributesA(file.c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            throw InstallError{file + " is a folder on the machine"};
        }
    }
    for (const auto& [folded, folder] : plan.folders) {
        const DWORD dwAttributes = GetFileAttributesA(folder.c_str());
        // The reverse clash: a planned folder whose name is an existing file on the machine.
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            throw InstallError{folder + " is a file on the machine"};
        }
    }
    return plan;
}

void WriteFileContent(const std::string& path, const std::string& content)
{
    // CREATE_ALWAYS truncates any existing file; the journal must save its content before this
    // call.
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        throw InstallError{"cannot write " + path + " (error " + std::to_string(GetLastError()) + ")"};
    }
    DWORD cbWritten = 0;
    const BOOL bWritten = WriteFile(hFile, content.data(), static_cast<DWORD>(content.size()), &cbWritten, nullptr);
    CloseHandle(hFile);
    if (!bWritten) {
        throw InstallError{"cannot write " + path + " (error " + std::to_string(GetLastError()) + ")"};
    }
}

// What an install has changed so far, so that a failure anywhere puts the machine back as it
// was: new files and folders go, files that were overwritten get their old content back.
class InstallJournal {
public:
    // Keeps a reference, so the machine must outlive the journal.
    explicit InstallJournal(const machine::Machine& m) : m_machine(m) {}

    void BeforeCreatingFolder(const std::string& folder)
    {
        // Records only folders that do not exist yet; WriteFiles calls this before each
        // CreateDirectoryA, so folders that already existed are left alone by Undo.
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
            m_newFolders.push_back(folder);
        }
    }

    void BeforeWritingFile(const std::string& path)
    {
        // An existing file is read in full through its host path before it is overwritten. A path
        // that does not resolve, or does not exist, is recorded as a new file.
        const auto host = m_machine.resolve(path);
        if (host && host->exists) {
            std::ifstream in(host->host, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            m_replaced.emplace_back(host->host, content.str());
        } else {
            m_newFiles.push_back(path);
        }
    }

    void Undo() const
    {
        // Files go first so that the new folders are empty when RemoveDirectoryA, which removes
        // only empty folders, reaches them. Folders are removed in reverse order, deepest first.
        for (const std::string& file : m_newFiles) {
            DeleteFileA(file.c_str());
        }
        for (const auto& [host, content] : m_replaced) {
            std::ofstream(host, std::ios::binary | std::ios::trunc) << content;
        }
        for (auto folder = m_newFolders.rbegin(); folder != m_newFolders.rend(); ++folder) {
            RemoveDirectoryA(folder->c_str());
        }
    }

private:
    const machine::Machine& m_machine;
    std::vector<std::string> m_newFolders;  // parents first
    std::vector<std::string> m_newFiles;
    std::vector<std::pair<std::string, std::string>> m_replaced;  // host path, old content
};

std::string FileContent(const std::string& path)
{
    return "Installed from the uninstall manifest: " + path + "\r\n";
}

std::string ShortcutContent(const std::string& path)
{
    return "Shortcut installed from the uninstall manifest: " + path + "\r\n";
}

// The free space an install needs, per file system, checked before the first write: every
// file and new folder takes whole blocks, and the registry store grows by a few pages per
// entry (with its journal).
void CheckRoom(const machine::Machine& m, const InstallPlan& plan)
{
    // One entry per host device, holding the first existing path seen on it, the bytes needed, the
    // bytes free and the block size.
    struct Room {
        std::string where;
        std::uintmax_t needed = 0;
        std::uintmax_t available = 0;
        std::uintmax_t block = 4096;
    };
    std::map<dev_t, Room> rooms;
    const auto need = [&](const fs::path& hostPath, std::uintmax_t bytes) {
        fs::path existing = hostPath;
        std::error_code ec;
        // Walks up to the nearest existing ancestor, because new files and folders cannot be
        // passed to stat. The loop stops at a root, whose parent is itself.
        while (!fs::exists(existing, ec) && existing.has_parent_path() && existing != existing.parent_path()) {
            existing = existing.parent_path();
        }
        struct stat st = {};
        struct statvfs vfs = {};
        if (::stat(existing.c_str(), &st) != 0 || ::statvfs(existing.c_str(), &vfs) != 0) {
            // Left uncounted; the later write will report the failure.
            return;  // the write itself will say what is wrong
        }
        Room& room = rooms[st.st_dev];
        // The first path seen on a device sets its block size (4096 when f_frsize is zero) and its
        // free space, f_bavail blocks.
        if (room.where.empty()) {
            room.where = existing.string();
            room.block = vfs.f_frsize > 0 ? vfs.f_frsize : 4096;
            room.available = static_cast<std::uintmax_t>(vfs.f_bavail) * room.block;
        }
        // Rounds up to whole blocks: 70 bytes with 4096-byte blocks take 4096, and a folder's 1
        // byte takes one block.
        room.needed += (bytes + room.block - 1) / room.block * room.block;
    };
    // Where a path will lie on the host; folders not made yet are named as written, which is
    // enough to find the file system they will be on.
    const auto hostOf = [&](const std::string& windowsPath) -> fs::path {
        if (const auto resolved = m.resolve(windowsPath); resolved) {
            return resolved->host;
        }
        // The part after "X:\" is converted from the machine's code page to UTF-8 and joined to
        // the drive's host folder.
        std::string relative = machine::ansiToUtf8(m.config().codePage, windowsPath.substr(3));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return m.drivePath(windowsPath[0]) / relative;
    };
    for (const auto& entry : plan.folders) {
        // Only folders that do not exist yet take space.
        if (GetFileAttributesA(entry.second.c_str()) == INVALID_FILE_ATTRIBUTES) {
            need(hostOf(entry.second), 1);
        }
    }
    for (const std::string& file : plan.files) {
        need(hostOf(file), FileContent(file).size());
    }
    for (const std::string& shortcut : plan.shortcuts) {
        need(hostOf(shortcut), ShortcutContent(shortcut).size());
    }
    for (const auto& [from, to] : plan.kitCopies) {
        std::error_code ec;
        // A kit copy reserves the size of its source file.
        need(hostOf(to), fs::file_size(hostOf(from), ec));
    }
    constexpr std::uintmax_t kRegistryBytesPerEntry = 3 * 4096;
    // One extra entry covers the store's journal; for example, 2 registry entries reserve (2 + 1)
    // × 12288 = 36864 bytes.
    need(m.root() / "registry.db", (plan.registry.size() + 1) * kRegistryBytesPerEntry);
    for (const auto& [device, room] : rooms) {
        if (room.needed > room.available) {
            // The message gives both figures in KiB for the file system that is short.
            throw InstallError{"not enough room on the disk of " + room.where + ": the install needs about " +
                               std::to_string(room.needed / 1024) + " KiB, " + std::to_string(room.available / 1024) +
                               " KiB are free"};
        }
    }
}

void WriteFiles(const InstallPlan& plan, InstallJournal& journal)
{
    // A parent's name is shorter than its children's, so creating by length goes top down.
    std::vector<std::string> folders;
    for (const auto& entry : plan.folders) {
        folders.push_back(entry.second);
    }
    // For example, "C:\A" (4 characters) comes before "C:\A\B" (6). stable_sort keeps the map's
    // order among names of equal length.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    for (const std::string& folder : folders) {
        journal.BeforeCreatingFolder(folder);
        // Folders that already exist are part of the plan, so ERROR_ALREADY_EXISTS is not a
        // failure.
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            throw InstallError{"cannot create the folder " + folder + " (error " + std::to_string(GetLastError()) + ")"};
        }
    }
    for (const std::string& file : plan.files) {
        journal.BeforeWritingFile(file);
        WriteFileContent(file, FileContent(file));
    }
    for (const std::string& shortcut : plan.shortcuts) {
        journal.BeforeWritingFile(shortcut);
        WriteFileContent(shortcut, ShortcutContent(shortcut));
    }
    for (const auto& [from, to] : plan.kitCopies) {
        journal.BeforeWritingFile(to);
        // FALSE lets the copy replace an existing file, whose old content the journal has already
        // saved.
        if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            throw InstallError{"cannot copy " + from + " to " + to + " (error " + std::to_string(GetLastError()) + ")"};
        }
    }
}

void WriteRegistry(const InstallPlan& plan)
{
    // RegCreateKeyExA opens the key if it already exists. When the item has a value name, the
    // value is set to the REG_SZ string "installed"; its size, 10 bytes, includes the terminator.
    for (const RegistryItem& item : plan.registry) {
        HKEY hKey = nullptr;
        LSTATUS lStatus = RegCreateKeyExA(item.hRoot, item.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
        if (lStatus == ERROR_SUCCESS && !item.valueName.empty()) {
            const std::string data = "installed";
            lStatus = RegSetValueExA(hKey, item.valueName.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
        }
        // The key is closed even when setting the value failed, before the error is thrown.
        if (hKey != nullptr) {
            RegCloseKey(hKey);
        }
        if (lStatus != ERROR_SUCCESS) {
            throw InstallError{"cannot write the registry key " + item.subkey + " (error " + std::to_string(lStatus) + ")"};
        }
    }
}

// Everything lands, or nothing: the registry entries are one transaction that commits only
// after every file is written, and the files are undone when anything fails.
void CarryOut(const machine::Machine& m, const InstallPlan& plan)
{
    // The space check runs before anything is written, so running out of room leaves the machine
    // untouched.
    CheckRoom(m, plan);
    InstallJournal journal(m);
    std::optional<InstallError> failure;
    const machine::Status committed = m.registry().transaction([&]() -> machine::Status {
        // An InstallError inside the transaction is turned into a failing status so the registry
        // does not commit. The error is kept so its own message can be rethrown after the files
        // are undone.
        try {
            WriteFiles(plan, journal);
            WriteRegistry(plan);
            return machine::success();
        } catch (const InstallError& error) {
            failure = error;
            return machine::Error(EIO, error.message);
        }
    });
    if (!committed) {
        journal.Undo();
        // If every write succeeded but the commit itself failed, failure is empty and the registry
        // error is reported instead.
        throw failure ? *failure : InstallError{"cannot write the registry: " + committed.error().describe()};
    }
}

// The manifest and kit folder are host paths, as given on the command line.
struct InstallArgs {
    std::string manifest;
    std::string kit;
};

// Shared by the install subcommand and RunInstallCommand, so both accept the same arguments.
void DefineInstallOptions(CLI::App& command, InstallArgs& args)
{
    command.description("Install a product on the machine from its uninstall manifest, as the product's "
                        "installer would have.");
    command.add_option("MANIFEST", args.manifest, "the uninstall manifest (a host path)")->required();
    command.add_option("--kit", args.kit, "also copy Uninstaller.exe and Vantrel.exe from this folder, and the "
                                          "manifest, into the install folder")
        ->type_name("DIR");
}

// The host paths are checked first, then the machine. The manifest is then switched to its Windows
// path, because the manifest readers and the kit copy of the manifest work with that path.
int InstallProduct(const InstallArgs& args)
{
    const std::string& manifestHost = args.manifest;
    const std::string& kitHost = args.kit;
    try {
        if (!fs::is_regular_file(manifestHost)) {
            throw InstallError{"no manifest at " + manifestHost};
        }
        if (!kitHost.empty() && !fs::is_directory(kitHost)) {
            throw InstallError{"no kit folder at " + kitHost};
        }
        const auto m = machine::Machine::current();
        if (!m) {
            throw InstallError{"no machine to install into"};
        }
        const std::string manifest = m->windowsPath(fs::absolute(manifestHost));
        const InstallPlan plan = MakePlan(*m, manifestHost, manifest.c_str(), kitHost);
        CarryOut(*m, plan);
        std::printf("installed %zu files, %zu shortcuts and %zu registry entries into %s\n", plan.files.size(),
                    plan.shortcuts.size(), plan.registry.size(), plan.installFolder.c_str());
        return 0;
    } catch (const InstallError& error) {
        // Each failure ends up here as one line on stderr, with exit code 1.
        std::fprintf(stderr, "vantrel-machine install: %s\n", error.message.c_str());
        return 1;
    }
}

}  // namespace

void AddInstallCommand(CLI::App& tool, CommandTable& table)
{
    // Kept on the heap because the registered lambda runs after this function has returned.
    auto args = std::make_shared<InstallArgs>();
    CLI::App* command = tool.add_subcommand("install");
    DefineInstallOptions(*command, *args);
    table.add(command, [args] { return InstallProduct(*args); });
}

int RunInstallCommand(int argc, char** argv)
{
    // Parses argv on its own, for running install outside the full tool. A CLI::Success, such as
    // --help, becomes its exit code, and a parse error is reported as a usage error.
    CLI::App command{"", "install"};
    InstallArgs args;
    DefineInstallOptions(command, args);
    try {
        command.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return command.exit(done);
    } catch (const CLI::ParseError& error) {
        return UsageError("install", error.what());
    }
    return InstallProduct(args);
}
