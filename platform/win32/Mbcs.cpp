// Character stepping and search over the machine's ANSI code page.
#include "win32/Mbcs.h"

#include "machine/CodePage.h"

namespace {

// Maps CP_ACP to the machine's current code page and passes any other code page through unchanged.
unsigned codePageOf(UINT codePage)
{
    return codePage == CP_ACP ? machine::currentCodePage() : codePage;
}

// Length in bytes of the character at `p` (a lead byte before the terminator is one byte).
size_t charLength(unsigned codePage, const unsigned char* p)
{
    return machine::isLeadByte(codePage, *p) && p[1] != '\0' ? 2 : 1;
}

// Packs a two-byte character with its lead byte high, so bytes 0x81 0x40 give 0x8140; a one-byte
// character gives its own value.
unsigned int charAt(const unsigned char* p, size_t length)
{
    return length == 2 ? (static_cast<unsigned int>(p[0]) << 8) | p[1] : p[0];
}

} // namespace

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar)
{
    return machine::isLeadByte(codePageOf(CodePage), TestChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE TestChar)
{
    return IsDBCSLeadByteEx(CP_ACP, TestChar);
}

LPSTR CharNextA(LPCSTR lpsz)
{
    auto p = reinterpret_cast<const unsigned char*>(lpsz);
    // At the terminator the pointer stays put, so repeated calls never step past the string.
    if (*p == '\0') {
        return const_cast<LPSTR>(lpsz);
    }
    return const_cast<LPSTR>(lpsz + charLength(machine::currentCodePage(), p));
}

LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent)
{
    // A current position at or before the start has no previous character, so the start itself is
    // returned.
    if (lpszCurrent <= lpszStart) {
        return const_cast<LPSTR>(lpszStart);
    }
    // Walk from the start: only then is it known which bytes are trail bytes.
    unsigned codePage = machine::currentCodePage();
    const char* p = lpszStart;
    for (;;) {
        const char* next = p + charLength(codePage, reinterpret_cast<const unsigned char*>(p));
        // Stops at the character whose end reaches the current position, or at the terminator when
        // the current position lies beyond it.
        if (next >= lpszCurrent || *p == '\0') {
            return const_cast<LPSTR>(p);
        }
        p = next;
    }
}

unsigned char* _mbschr(const unsigned char* str, unsigned int c)
{
    unsigned codePage = machine::currentCodePage();
    for (const unsigned char* p = str;; ) {
        // The terminator is treated as one byte and compared before the loop ends, so searching
        // for 0 returns the terminator, as strchr does.
        size_t length = *p ? charLength(codePage, p) : 1;
        if (charAt(p, length) == c) {
            return const_cast<unsigned char*>(p);
        }
        if (*p == '\0') {
            return nullptr;
        }
        p += length;
    }
}

unsigned char* _mbsrchr(const unsigned char* str, unsigned int c)
{
    unsigned codePage = machine::currentCodePage();
    const unsigned char* found = nullptr;
    for (const unsigned char* p = str;; ) {
        size_t length = *p ? charLength(codePage, p) : 1;
        // Later matches overwrite earlier ones, so the last match before the terminator is
        // returned.
        if (charAt(p, length) == c) {
            found = p;
        }
        if (*p == '\0') {
            return const_cast<unsigned char*>(found);
        }
        p += length;
    }
}
