#include "Placeholders.h"

#include "ManifestRules.h"

#include <cstring>

namespace {

// A value taken from a buffer the system call filled, up to its first zero byte and never
// past the buffer's end.
template <std::size_t N>
CString FromBuffer(const char (&szBuffer)[N])
{
    return CString(szBuffer, static_cast<int>(strnlen(szBuffer, N)));
}

// Folders from the shell: the current user's, created if missing.
CString ShellFolder(int nFolder)
{
    char szFolder[MAX_PATH];
    szFolder[0] = '\0';
    const HRESULT hr = SHGetFolderPathA(nullptr, nFolder | CSIDL_FLAG_CREATE, nullptr,
                                       SHGFP_TYPE_CURRENT, szFolder);
    return SUCCEEDED(hr) ? FromBuffer(szFolder) : CString();
}

// A system folder call with the platform's result rule: 0 is a failure and a result of
// the buffer's size or more is the size it would have needed.
template <typename Call>
CString SystemFolder(Call call)
{
    char szGeneral[MAX_PATH];
    szGeneral[0] = '\0';
    const DWORD nLength = call(szGeneral);
    return nLength == 0 || nLength >= MAX_PATH ? CString() : FromBuffer(szGeneral);
}

// User and computer names go through a 16-byte buffer, cleared first: a name of 16 bytes
// or more does not fit, the call fails and the value is empty.
CString NameFromCall(BOOL (*pfnGetName)(LPSTR, LPDWORD))
{
    char szName[16];
    szName[0] = '\0';
    DWORD nSize = sizeof szName;
    return pfnGetName(szName, &nSize) ? FromBuffer(szName) : CString();
}

constexpr char kCommonFilesTail[] = "\\Common Files";

}  // namespace

BOOL ReadProgramFilesPath(char (&szPath)[MAX_PATH])
{
    HKEY hKey = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &hKey) !=
        ERROR_SUCCESS) {
        return FALSE;
    }
    char szValue[MAX_PATH];
    DWORD cbValue = MAX_PATH;
    BOOL bFilled = FALSE;
    if (RegQueryValueExA(hKey, "ProgramFilesPath", nullptr, nullptr, reinterpret_cast<LPBYTE>(szValue),
                         &cbValue) == ERROR_SUCCESS) {
        // The value's type is not asked for. A string stored without its terminator gets one;
        // data that fills the whole buffer without one is no text to expand.
        if (cbValue < MAX_PATH) {
            szValue[cbValue] = '\0';
        }
        const bool bTerminated = std::memchr(szValue, '\0', MAX_PATH) != nullptr;
        char szExpanded[MAX_PATH];
        const DWORD nNeeded =
            bTerminated ? ExpandEnvironmentStringsA(szValue, szExpanded, MAX_PATH) : 0;
        // Only a whole expansion reaches the caller's buffer.
        if (nNeeded != 0 && nNeeded <= MAX_PATH) {
            std::memcpy(szPath, szExpanded, nNeeded);
            bFilled = TRUE;
        }
    }
    RegCloseKey(hKey);
    return bFilled;
}

namespace {

CString ExpandPlaceholder(const CString& strSegment, const PagePlaceholders& page)
{
    const CString strName = "%" + strSegment + "%";
    if (strName == "%ProductName%") {
        return FromBuffer(page.szProductName);
    }
    if (strName == "%ProductVersion%") {
        return FromBuffer(page.szProductVersion);
    }
    if (strName == "%CompanyName%") {
        return FromBuffer(page.szCompanyName);
    }
    if (strName == "%InstallPath%") {
        return page.installFolder();
    }
    if (strName == "%UserName%") {
        return NameFromCall(GetUserNameA);
    }
    if (strName == "%ComputerName%") {
        return NameFromCall(GetComputerNameA);
    }
    if (strName == "%Language%") {
        char szGeneral[MAX_PATH];
        szGeneral[0] = '\0';
        const DWORD nLength = VerLanguageNameA(GetSystemDefaultLangID(), szGeneral, MAX_PATH);
        if (nLength > MAX_PATH) {
            return strSegment;  // did not fit: as for a name that is no placeholder
        }
        return nLength == 0 ? CString() : FromBuffer(szGeneral);
    }
    if (strName == "%ProgramFiles%") {
        char szGeneral[MAX_PATH];
        return ReadProgramFilesPath(szGeneral) ? FromBuffer(szGeneral) : CString();
    }
    if (strName == "%WindowDir%") {
        return SystemFolder([](LPSTR psz) { return GetWindowsDirectoryA(psz, MAX_PATH); });
    }
    if (strName == "%SystemDir%") {
        return SystemFolder([](LPSTR psz) { return GetSystemDirectoryA(psz, MAX_PATH); });
    }
    if (strName == "%CommonFiles%") {
        // The tail must fit behind the folder in the same 260 bytes; otherwise nothing.
        char szGeneral[MAX_PATH];
        if (!ReadProgramFilesPath(szGeneral) ||
            strnlen(szGeneral, MAX_PATH) + sizeof kCommonFilesTail > MAX_PATH) {
            return CString();
        }
        return FromBuffer(szGeneral) + kCommonFilesTail;
    }
    if (strName == "%TempDir%") {
        return SystemFolder([](LPSTR psz) { return GetTempPathA(MAX_PATH, psz); });
    }
    if (strName == "%Desktop%") {
        return ShellFolder(CSIDL_DESKTOPDIRECTORY);
    }
    if (strName == "%ProgramDir%") {
        return ShellFolder(CSIDL_PROGRAMS);
    }
    if (strName == "%StartMenu%") {
        return ShellFolder(CSIDL_STARTMENU);
    }
    if (strName == "%Favorites%") {
        return ShellFolder(CSIDL_FAVORITES);
    }
    if (strName == "%Startup%") {
        return ShellFolder(CSIDL_STARTUP);
    }
    if (strName == "%Templates%") {
        return ShellFolder(CSIDL_TEMPLATES);
    }
    if (strName == "%AppData%") {
        return ShellFolder(CSIDL_APPDATA);
    }
    return strSegment;
}

}  // namespace

CString ExpandTitlePlaceholders(const CString& strTemplate, const PagePlaceholders& page)
{
    CString strTitle;
    int nSegmentStart = 0;
    for (int nPercent : FindEveryManifestChar(strTemplate, '%')) {
        strTitle += ExpandPlaceholder(strTemplate.Mid(nSegmentStart, nPercent - nSegmentStart), page);
        nSegmentStart = nPercent + 1;
    }
    strTitle += strTemplate.Mid(nSegmentStart);
    return strTitle;
}
