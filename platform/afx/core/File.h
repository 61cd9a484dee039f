// CFile: a binary file on a raw handle of the machine (CreateFileA and friends), so sharing
// rules hold across threads and processes. The open flags are MFC's; with none given a file
// is opened read-only, existing file only, with no sharing at all (share mode 0): a second
// open of the same file, here or in another process, fails with a sharing violation.
#pragma once

#include "afx/core/Object.h"
#include "afx/core/String.h"

#include <cstdint>

using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

class CFileException;

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile();
    // Opens or throws CFileException*.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;  // closes an open file; errors are ignored

    HANDLE m_hFile;

    // FALSE on failure, with *pError filled when given; never throws.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Throws CFileException* if closing fails.
    virtual void Close();
    void Abort();  // closes, ignoring errors

    // Throws CFileException* on a read or write error.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

protected:
    CString m_strFileName;
};
