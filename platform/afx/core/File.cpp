/*
 * A binary file on a raw handle, where m_hFile equal to INVALID_HANDLE_VALUE means closed. Open
 * turns the MFC flags into CreateFileA arguments through AccessOf, ShareOf and DispositionOf. It
 * reports a failure into an optional CFileException and never throws. The opening constructor
 * turns a failed Open into a thrown exception. Read, Write, Seek and Close throw CFileException*,
 * with the cause mapped from GetLastError.
 */
#include "afx/core/File.h"

#include "afx/core/Exceptions.h"
#include "win32/Errors.h"
#include "win32/Files.h"

namespace {

// The platform framework's flag translation.
DWORD AccessOf(UINT flags)
{
    // The access mode sits in the low two bits. The value 3, which has no flag, falls to read
    // access.
    switch (flags & 3u) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD ShareOf(UINT flags)
{
    // The share mode sits in bits 0x70. For example, shareDenyWrite (0x20) still lets others read.
    switch (flags & 0x70u) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // shareCompat and shareExclusive: no sharing at all
    }
}

DWORD DispositionOf(UINT flags)
{
    if ((flags & CFile::modeCreate) == 0) {
        return OPEN_EXISTING;
    }
    // modeCreate alone creates or truncates the file. Adding modeNoTruncate keeps an existing
    // file's contents. Without modeCreate the file must already exist.
    return (flags & CFile::modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
}

}  // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(INVALID_HANDLE_VALUE)
{
    CFileException error;
    // The qualified call runs this class's own Open, not an override.
    if (!CFile::Open(lpszFileName, nOpenFlags, &error)) {
        // The details are copied into a new heap exception, because the local one ends with the
        // constructor.
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
    }
}

CFile::~CFile()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        // Uses Abort, which ignores errors, because an exception leaving a destructor would end
        // the program.
        Abort();
    }
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Opening twice, or with a null name, fails with ERROR_INVALID_PARAMETER and leaves any handle
    // already open untouched.
    if (m_hFile != INVALID_HANDLE_VALUE || lpszFileName == nullptr) {
        if (pError != nullptr) {
            pError->m_cause = CFileException::genericException;
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // The name is kept even if the open fails, so later errors can report it.
    m_strFileName = lpszFileName;
    HANDLE handle = CreateFileA(lpszFileName, AccessOf(nOpenFlags), ShareOf(nOpenFlags), nullptr,
                                DispositionOf(nOpenFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const LONG error = static_cast<LONG>(GetLastError());
        if (pError != nullptr) {
            pError->m_cause = CFileException::OsErrorToException(error);
            pError->m_lOsError = error;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = handle;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile == INVALID_HANDLE_VALUE) {
        return;
    }
    HANDLE handle = m_hFile;
    // The handle is cleared before closing, so a failed close is not tried again by a second Close
    // or by the destructor.
    m_hFile = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) {
        const LONG error = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(error), error, m_strFileName);
    }
}

void CFile::Abort()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    // Zero bytes is a no-op, even on a closed file.
    if (nCount == 0) {
        return 0;
    }
    if (m_hFile == INVALID_HANDLE_VALUE) {
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    }
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) {
        const LONG error = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(error), error, m_strFileName);
    }
    // This may be less than nCount, and is 0 at end of file.
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) {
        return;
    }
    if (m_hFile == INVALID_HANDLE_VALUE) {
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    }
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) {
        const LONG error = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(error), error, m_strFileName);
    }
    // A short write is reported as a full disk.
    if (written != nCount) {
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONG high = static_cast<LONG>(lOff >> 32);
    // The offset is split into signed high and low halves; 0x100000010 gives high 1 and low 0x10.
    // The begin, current and end values match FILE_BEGIN, FILE_CURRENT and FILE_END (0, 1, 2).
    const DWORD low = SetFilePointer(m_hFile, static_cast<LONG>(lOff & 0xFFFFFFFF), &high, nFrom);
    // The low half can equal INVALID_SET_FILE_POINTER on success, so only a last error other than
    // NO_ERROR counts as failure.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        const LONG error = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::badSeek, error, m_strFileName);
    }
    // The high half goes through DWORD first, so it is not sign-extended into the top bits.
    return (static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low;
}

ULONGLONG CFile::GetLength() const
{
    DWORD high = 0;
    const DWORD low = GetFileSize(m_hFile, &high);
    return (static_cast<ULONGLONG>(high) << 32) | low;
}

ULONGLONG CFile::GetPosition() const
{
    LONG high = 0;
    // Moving by 0 from the current position reads the position without changing it.
    const DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
    return (static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low;
}

CString CFile::GetFileName() const
{
    // Takes the last separator of either kind; with none, it is -1 and Mid(0) returns the whole
    // path. For example, C:\d/x.txt gives x.txt.
    const int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    return m_strFileName.Mid(slash + 1);
}
