// Character handling in the machine's ANSI code page: a search never takes the trail byte
// of a double-byte character for the character searched.
#pragma once

#include "win32/Types.h"

#define CP_ACP 0

BOOL IsDBCSLeadByte(BYTE TestChar);
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
LPSTR CharNextA(LPCSTR lpsz);
LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent);

// Multibyte-aware strchr and strrchr over the ANSI code page (as _mbschr and _mbsrchr).
unsigned char* _mbschr(const unsigned char* str, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
