// CStdioFile: a file read and written as text lines, with the platform's text mode
// (typeText, the default): CR LF and a lone LF end a line and are not part of it, a lone CR
// stays in the line, byte 0x1A ends the file, and a line may be of any length.
//
// ReadString(CString&) gives an empty string both for an empty line (returning TRUE) and at
// the end of the file (returning FALSE): only the return value tells them apart. A read
// error raises CFileException*.
#pragma once

#include "afx/core/File.h"

#include <vector>

class CStdioFile : public CFile {
public:
    CStdioFile();
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);  // opens or throws CFileException*

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    void Close() override;
    UINT Read(void* lpBuf, UINT nCount) override;

    BOOL ReadString(CString& rString);
    // Reads at most nMax - 1 bytes of the line; the line end (as "\n") is kept when it fits.
    // Null at the end of the file.
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // Writes the text; in text mode each "\n" is written as CR LF.
    void WriteString(LPCTSTR lpsz);

private:
    int NextByte();  // -1 at the end of the (text) file
    int PeekByte();
    bool FillBuffer();

    bool m_bText = true;
    bool m_bEof = false;
    std::vector<char> m_buffer;
    std::size_t m_nBufPos = 0;
};
