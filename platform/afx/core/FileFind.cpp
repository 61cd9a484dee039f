/*
 * Searches a folder over FindFirstFileA and FindNextFileA, keeping one entry ahead. m_next holds
 * the entry the system returned last. FindNextFile moves it into m_found and then fetches the next
 * one. m_bHasCurrent gates every accessor, and m_bHasNext says whether a further entry is waiting.
 * FindFile closes any earlier search first, so one object can run several searches in turn.
 */
#include "afx/core/FileFind.h"

#include "win32/Errors.h"

#include <cstring>

CFileFind::CFileFind() = default;

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    // A null handle means no search was started, and INVALID_HANDLE_VALUE a failed one; neither is
    // closed.
    if (m_hContext != nullptr && m_hContext != INVALID_HANDLE_VALUE) {
        ::FindClose(m_hContext);
    }
    m_hContext = nullptr;
    m_bHasNext = false;
    m_bHasCurrent = false;
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    // A null name searches *.* in the current folder.
    const CString pattern = pstrName != nullptr ? CString(pstrName) : CString("*.*");
    HANDLE handle = ::FindFirstFileA(pattern, &m_next);
    if (handle == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    m_hContext = handle;
    m_bHasNext = true;
    // The root is the pattern up to and including its last separator. C:\Folder\*.* gives
    // C:\Folder\, while *.txt gives an empty root.
    const int slash = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
    m_strRoot = slash >= 0 ? pattern.Left(slash + 1) : CString();
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_bHasNext) {
        return FALSE;
    }
    // The entry fetched earlier becomes current before the next is read, so a FALSE return below
    // still leaves this one readable.
    m_found = m_next;
    m_bHasCurrent = true;
    // Qualified: where the platform's header names FindNextFile a macro for FindNextFileA, the
    // member would hide the function.
    if (::FindNextFileA(m_hContext, &m_next)) {
        return TRUE;
    }
    m_bHasNext = false;
    return FALSE;
}

CString CFileFind::GetFileName() const
{
    return m_bHasCurrent ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!m_bHasCurrent) {
        return CString();
    }
    return m_strRoot + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // Requiring dot > 0 keeps names that start with a dot whole. .profile is unchanged, while
    // a.b.txt gives a.b.
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

ULONGLONG CFileFind::GetLength() const
{
    return m_bHasCurrent ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

BOOL CFileFind::IsDots() const
{
    if (!m_bHasCurrent) {
        return FALSE;
    }
    return (std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0) ? TRUE : FALSE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    // TRUE if the current entry has any of the mask's bits set. It is FALSE before the first
    // FindNextFile.
    return m_bHasCurrent && (m_found.dwFileAttributes & dwMask) != 0 ? TRUE : FALSE;
}

BOOL CFileFind::IsDirectory() const
{
    return MatchesMask(FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CFileFind::IsReadOnly() const
{
    return MatchesMask(FILE_ATTRIBUTE_READONLY);
}

BOOL CFileFind::IsHidden() const
{
    return MatchesMask(FILE_ATTRIBUTE_HIDDEN);
}

BOOL CFileFind::IsSystem() const
{
    return MatchesMask(FILE_ATTRIBUTE_SYSTEM);
}

BOOL CFileFind::IsArchived() const
{
    return MatchesMask(FILE_ATTRIBUTE_ARCHIVE);
}

BOOL CFileFind::IsNormal() const
{
    return MatchesMask(FILE_ATTRIBUTE_NORMAL);
}

BOOL CFileFind::IsReparsePoint() const
{
    return MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT);
}
