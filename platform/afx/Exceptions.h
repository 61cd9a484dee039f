// The framework's exceptions. As on the platform they are thrown as pointers to heap objects
// and caught by pointer; the handler calls Delete():
//
//     try { file.ReadString(line); }
//     catch (CFileException* e) { ...; e->Delete(); }
//
// An exception that leaves a message handler is reported by the framework with a message box
// (the error text of the exception) and the message's default result; the program goes on.
#pragma once

#include "afx/Object.h"
#include "afx/String.h"

class CException : public CObject {
public:
    CException() = default;
    // Frees a heap exception (every exception the framework throws is one).
    void Delete();
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Shows the error text in a message box; returns the box's answer.
    virtual int ReportError(UINT nType = 0x30 /* MB_ICONEXCLAMATION */, UINT nMessageID = 0);

protected:
    // FALSE for the one preallocated memory exception, which must be thrown even when
    // nothing more can be allocated.
    bool m_bAutoDelete = true;
};

class CMemoryException : public CException {
public:
    CMemoryException() = default;
    explicit CMemoryException(bool bAutoDelete) { m_bAutoDelete = bAutoDelete; }
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CResourceException : public CException {
public:
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CException {
public:
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

    // The cause for a platform error code (ERROR_*).
    static int OsErrorToException(LONG lOsError);
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CUserException : public CException {};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
