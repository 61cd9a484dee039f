/*
 * Lists the special folders from a fixed table. Each row gives a CSIDL, its Shell Folders value
 * name, whether the folder is common to all users, and a default path built from a base directory
 * plus a suffix. all and find turn rows into ShellFolder values in the same way and look up the
 * base on the given Machine each time, so the paths follow that machine's directories.
 */
#include "machine/ShellFolders.h"

#include "machine/Machine.h"

namespace machine {

namespace {

// One table row: base names the directory that rest is appended to, and rest is either empty or
// begins with a backslash.
struct Entry {
    int csidl;
    const char* valueName;
    bool common;
    const char* base; // "profile", "windows", "system", "programs" or "public"
    const char* rest;
};

// CSIDL numbers are the platform's; folders follow the design's layout of drive C:.
constexpr Entry kFolders[] = {
    {0x0000, nullptr, false, "profile", "\\Desktop"},                                                 // CSIDL_DESKTOP
    {0x0010, "Desktop", false, "profile", "\\Desktop"},                                               // CSIDL_DESKTOPDIRECTORY
    {0x0002, "Programs", false, "profile", "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"}, // CSIDL_PROGRAMS
    {0x0005, "Personal", false, "profile", "\\Documents"},                                            // CSIDL_PERSONAL
    {0x0006, "Favorites", false, "profile", "\\Favorites"},                                           // CSIDL_FAVORITES
    {0x0007, "Startup", false, "profile", "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {0x0008, "Recent", false, "profile", "\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},          // CSIDL_RECENT
    {0x000b, "Start Menu", false, "profile", "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},  // CSIDL_STARTMENU
    {0x0015, "Templates", false, "profile", "\\Templates"},                                           // CSIDL_TEMPLATES
    {0x001a, "AppData", false, "profile", "\\AppData\\Roaming"},                                      // CSIDL_APPDATA
    {0x001c, "Local AppData", false, "profile", "\\AppData\\Local"},                                  // CSIDL_LOCAL_APPDATA
    {0x0024, nullptr, false, "windows", ""},                                                          // CSIDL_WINDOWS
    {0x0025, nullptr, false, "system", ""},                                                           // CSIDL_SYSTEM
    {0x0026, nullptr, false, "programs", ""},                                                         // CSIDL_PROGRAM_FILES
    {0x002e, "Common Documents", true, "public", "\\Documents"},                                      // CSIDL_COMMON_DOCUMENTS
};

// The base is chosen by comparing names; any name other than the four tested here (in the table,
// only "public") yields the fixed public folder path.
std::string basePath(const Machine& machine, const std::string& base)
{
    if (base == "profile") return machine.userProfileDirectory();
    if (base == "windows") return machine.windowsDirectory();
    if (base == "system") return machine.systemDirectory();
    if (base == "programs") return machine.programFilesDirectory();
    return "C:\\Users\\Public";
}

} // namespace

std::vector<ShellFolder> ShellFolders::all(const Machine& machine)
{
    std::vector<ShellFolder> out;
    for (const Entry& entry : kFolders) {
        // The output keeps the order of kFolders, so the first entry is the CSIDL_DESKTOP row.
        out.push_back({entry.csidl, entry.valueName, entry.common, basePath(machine, entry.base) + entry.rest});
    }
    return out;
}

// A linear search that returns the first row with that CSIDL, or nullopt for a number the table
// lacks.
std::optional<ShellFolder> ShellFolders::find(const Machine& machine, int csidl)
{
    for (const Entry& entry : kFolders) {
        if (entry.csidl == csidl) {
            return ShellFolder{entry.csidl, entry.valueName, entry.common, basePath(machine, entry.base) + entry.rest};
        }
    }
    return std::nullopt;
}

} // namespace machine
