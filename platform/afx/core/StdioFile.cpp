/*
 * Adds buffered, line-oriented reading and writing on top of CFile. Reads go through FillBuffer,
 * which pulls chunks of up to 4096 bytes, and through PeekByte and NextByte, which hand out one
 * byte at a time and report -1 at the end. In text mode they also stop at the end-of-file byte,
 * and Read and both ReadString forms fold CR LF into LF. Open and Close reset the buffer and the
 * end flag, so reading starts from an empty buffer.
 */
#include "afx/core/StdioFile.h"

#include "afx/core/Exceptions.h"

#include <cstring>

namespace {
constexpr std::size_t kChunk = 4096;
constexpr int kEndOfFileByte = 0x1A;
}  // namespace

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error)) {
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
    }
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The text and binary bits are handled here and stripped before the flags reach CFile::Open.
    // Without typeBinary the file is in text mode.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError)) {
        return FALSE;
    }
    m_bText = (nOpenFlags & typeBinary) == 0;
    m_bEof = false;
    m_buffer.clear();
    m_nBufPos = 0;
    return TRUE;
}

void CStdioFile::Close()
{
    m_buffer.clear();
    m_nBufPos = 0;
    m_bEof = false;
    CFile::Close();
}

bool CStdioFile::FillBuffer()
{
    if (m_bEof) {
        return false;
    }
    m_buffer.resize(kChunk);
    const UINT n = CFile::Read(m_buffer.data(), static_cast<UINT>(kChunk));  // throws on a read error
    m_buffer.resize(n);
    m_nBufPos = 0;
    // A read of zero bytes marks the end. Later calls then return false without reading again.
    if (n == 0) {
        m_bEof = true;
        return false;
    }
    return true;
}

int CStdioFile::PeekByte()
{
    if (m_nBufPos >= m_buffer.size() && !FillBuffer()) {
        return -1;
    }
    const int c = static_cast<unsigned char>(m_buffer[m_nBufPos]);
    if (m_bText && c == kEndOfFileByte) {
        // Text mode: the end-of-file byte ends the file for good.
        m_bEof = true;
        m_buffer.clear();
        m_nBufPos = 0;
        return -1;
    }
    return c;
}

int CStdioFile::NextByte()
{
    const int c = PeekByte();
    if (c >= 0) {
        ++m_nBufPos;
    }
    return c;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    auto* out = static_cast<char*>(lpBuf);
    UINT n = 0;
    while (n < nCount) {
        int c = NextByte();
        if (c < 0) {
            break;
        }
        // Peeking refills the buffer when the CR was its last byte, so a pair split across two
        // chunks still collapses. For example, "a\r\nb" reads as the three bytes "a\nb".
        if (m_bText && c == '\r' && PeekByte() == '\n') {
            c = NextByte();
        }
        out[n++] = static_cast<char>(c);
    }
    return n;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    int c = NextByte();
    if (c < 0) {
        return FALSE;
    }
    std::string line;
    while (c >= 0) {
        if (c == '\n') {
            break;
        }
        // For "ab\r\ncd" the first call yields "ab" and the second yields "cd". The last line
        // needs no line end to return TRUE.
        if (c == '\r' && m_bText && PeekByte() == '\n') {
            NextByte();
            break;
        }
        line.push_back(static_cast<char>(c));
        c = NextByte();
    }
    rString = CString(std::string_view(line));
    return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (lpsz == nullptr || nMax == 0) {
        return nullptr;
    }
    UINT n = 0;
    // Leaves room for the terminator. With nMax 4 and "abcdef\n" the call gives "abc", and the
    // rest stays for the next call.
    while (n + 1 < nMax) {
        int c = NextByte();
        if (c < 0) {
            break;
        }
        if (c == '\r' && m_bText && PeekByte() == '\n') {
            c = NextByte();
        }
        lpsz[n++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    lpsz[n] = '\0';
    return n == 0 ? nullptr : lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz == nullptr) {
        AfxThrowFileException(CFileException::genericException, -1, m_strFileName);
    }
    if (!m_bText) {
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
        return;
    }
    std::string out;
    for (const char* p = lpsz; *p != '\0'; ++p) {
        if (*p == '\n') {
            out += '\r';
        }
        out += *p;
    }
    Write(out.data(), static_cast<UINT>(out.size()));
}
