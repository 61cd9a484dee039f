/*
 * Gives the framework's exceptions their error texts and a way to report them. Each
 * GetErrorMessage builds a text and writes it into the caller's buffer through CopyMessage.
 * ReportError fetches the text and hands it to the sink that AfxSetExceptionReportSink stored, or
 * to standard error without one. The throw helpers allocate each exception with new, so the
 * catcher owns it and calls Delete. The one memory exception is a static, so throwing it needs no
 * allocation. OsErrorToException maps platform error codes to CFileException causes.
 */
#include "afx/core/Exceptions.h"

#include "win32/Errors.h"

#include <atomic>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::atomic<ExceptionReportSink> g_reportSink{nullptr};

// Cuts the text to size-1 characters and always terminates it; 29 characters into a buffer of 10
// copies 9. It returns FALSE only for a null or zero-size buffer.
BOOL CopyMessage(const std::string& text, LPTSTR buffer, UINT size)
{
    if (buffer == nullptr || size == 0) {
        return FALSE;
    }
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return TRUE;
}

// Each phrase follows the file name in CFileException::GetErrorMessage. Any cause not listed,
// including none and genericException, gets the general phrase.
std::string CauseText(int cause)
{
    switch (cause) {
    case CFileException::fileNotFound: return "was not found";
    case CFileException::badPath: return "has a path that does not exist or is not valid";
    case CFileException::tooManyOpenFiles: return "could not be opened: too many files are open";
    case CFileException::accessDenied: return "could not be accessed: access was denied";
    case CFileException::invalidFile: return "is not a valid open file";
    case CFileException::removeCurrentDir: return "is the current folder and cannot be removed";
    case CFileException::directoryFull: return "could not be created: the folder is full";
    case CFileException::badSeek: return "could not be positioned";
    case CFileException::hardIO: return "could not be read or written (hardware error)";
    case CFileException::sharingViolation: return "is being used by another program";
    case CFileException::lockViolation: return "is locked";
    case CFileException::diskFull: return "could not be written: the disk is full";
    case CFileException::endOfFile: return "ended before the data expected";
    default: return "could not be read or written";
    }
}

}  // namespace

void CException::Delete()
{
    // The static memory exception has m_bAutoDelete false, so a handler can call Delete on
    // anything it catches without freeing that object.
    if (m_bAutoDelete) {
        delete this;
    }
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // There is no help context, so callers that ask always get 0.
    if (pnHelpContext != nullptr) {
        *pnHelpContext = 0;
    }
    return CopyMessage("An unexpected error occurred.", lpszError, nMaxError);
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512];
    // The fallback covers an override that fails. Texts longer than 511 characters are cut to fit
    // the buffer.
    if (!GetErrorMessage(text, sizeof text)) {
        std::strcpy(text, "An unexpected error occurred.");
    }
    // Loaded once, so the sink that was tested is the one called, even if another thread swaps it
    // in between.
    const ExceptionReportSink sink = g_reportSink.load();
    if (sink == nullptr) {
        std::cerr << text << std::endl;
        return 0;
    }
    return sink(text, nType);
}

void AfxSetExceptionReportSink(ExceptionReportSink sink)
{
    // Storing null removes the sink, and reports go to standard error again.
    g_reportSink.store(sink);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return CopyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return CopyMessage("A system resource could not be created.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return CopyMessage("The operation is not supported.", lpszError, nMaxError);
}

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    // Codes not listed fall to genericException; a zero code gives none.
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return hardIO;
    default: return genericException;
    }
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // For example, the name a.txt with fileNotFound gives "The file a.txt was not found."
    const std::string name = m_strFileName.IsEmpty() ? std::string("A file") : "The file " + m_strFileName.str();
    return CopyMessage(name + " " + CauseText(m_cause) + ".", lpszError, nMaxError);
}

void AfxThrowMemoryException()
{
    // Built on the first call and thrown by address each time, so no new is needed even when
    // memory has run out.
    static CMemoryException preallocated(false);
    throw &preallocated;
}

void AfxThrowResourceException()
{
    // Allocated with new, so whoever catches it owns it and must call Delete.
    throw new CResourceException;
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AfxThrowUserException()
{
    throw new CUserException;
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
