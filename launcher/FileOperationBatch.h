// A batch of source and destination paths run as one operation of the shell's file-operation
// service (move, copy, delete or rename). The batch hides the service's input form, one buffer
// of zero-terminated paths closed by one more zero byte per list, and checks that the lists
// fit the operation before the shell is called.
//
// A batch is made for one operation and used by one thread; the shell runs synchronously on
// that thread. Paths are byte strings in the ANSI code page.
#pragma once

#include "afx/Afx.h"

class CFileOperationBatch {
public:
    CFileOperationBatch();
    ~CFileOperationBatch();

    CFileOperationBatch(const CFileOperationBatch&) = delete;
    CFileOperationBatch& operator=(const CFileOperationBatch&) = delete;

    // wFunc is one of FO_MOVE, FO_COPY, FO_DELETE, FO_RENAME; pOwner (may be null) becomes
    // the parent of any window the shell shows.
    void Configure(UINT wFunc, CWnd* pOwner, FILEOP_FLAGS fFlags);

    // Out of memory reaches the caller as CMemoryException.
    BOOL AppendSource(LPCTSTR pszPath);
    BOOL AppendTarget(LPCTSTR pszPath);

    // Each result pointer may be null. TRUE only when the shell was called and returned 0.
    BOOL Run(BOOL* pbStarted, int* pnShellResult, BOOL* pbAborted);

private:
    static BOOL AppendTo(CStringList& list, LPCTSTR pszPath);

    BOOL m_bConfigured;
    BOOL m_bStarted;
    CStringList m_sources;
    CStringList m_targets;
    SHFILEOPSTRUCTA m_op;
    CString m_strProgressTitle;
};
