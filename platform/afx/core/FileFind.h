// CFileFind: a search of a folder over FindFirstFileA / FindNextFileA. As on the platform,
// the search lists "." and ".." first; FindNextFile must be called once before the first
// entry can be read; its FALSE return still leaves the last entry readable.
//
//     CFileFind finder;
//     BOOL bWorking = finder.FindFile("C:\\Folder\\*.*");
//     while (bWorking) {
//         bWorking = finder.FindNextFile();
//         if (finder.IsDots()) continue;
//         ...
//     }
#pragma once

#include "afx/core/Object.h"
#include "afx/core/String.h"
#include "win32/Files.h"

#include <cstdint>

using ULONGLONG = std::uint64_t;

class CFileFind : public CObject {
public:
    CFileFind();
    ~CFileFind() override;

    // pstrName null means "*.*" in the current folder. FALSE (GetLastError tells why) if
    // nothing matches.
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // TRUE while more entries follow the one it has just made current.
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;  // root + name
    CString GetFileTitle() const; // name without its extension
    CString GetRoot() const;      // the folder searched, with its trailing separator
    ULONGLONG GetLength() const;

    BOOL IsDots() const;
    BOOL IsDirectory() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;
    BOOL IsSystem() const;
    BOOL IsArchived() const;
    BOOL IsNormal() const;
    BOOL IsReparsePoint() const;
    BOOL MatchesMask(DWORD dwMask) const;

private:
    HANDLE m_hContext = nullptr;
    WIN32_FIND_DATAA m_found{};  // the current entry
    WIN32_FIND_DATAA m_next{};   // the entry FindNextFile makes current next
    bool m_bHasNext = false;
    bool m_bHasCurrent = false;
    CString m_strRoot;
};
