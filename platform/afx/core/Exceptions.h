// The framework's exceptions. As on the platform they are thrown as pointers to heap objects
// and caught by pointer; the handler calls Delete():
//
//     try { file.ReadString(line); }
//     catch (CFileException* e) { ...; e->Delete(); }
//
// An exception that leaves a message handler is reported by the framework with a message box
// (the error text of the exception) and the message's default result; the program goes on.
// The box is the window layer's: this file knows only the report sink it installs.
#pragma once

#include "afx/core/Object.h"
#include "afx/core/String.h"

class CException : public CObject {
public:
    CException() = default;
    // Frees a heap exception (every exception the framework throws is one).
    void Delete();
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Hands the error text to the report sink (a message box once the window layer is up);
    // returns its answer.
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

// Where ReportError sends the error text: the window layer installs a sink that shows a
// message box of type `nType` and returns the answer. Without a sink the text goes to
// standard error and the answer is 0, as for a box that could not be shown.
using ExceptionReportSink = int (*)(LPCSTR lpszText, UINT nType);
void AfxSetExceptionReportSink(ExceptionReportSink sink);

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
