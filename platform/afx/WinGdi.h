// GDI declarations of the platform's API that the framework's drawing classes use: colours,
// logical fonts, bitmaps, text formats. On Windows the system's own headers stand in this
// file's place (platform/afx/windows/include/afx/WinGdi.h).
#pragma once

#include "win32/Types.h"

// Packs red into the low byte, green into the next and blue into the third, each cut to a byte
// first. For example, RGB(255, 128, 0) is 0x000080FF.
#define RGB(r, g, b)                                                               \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (static_cast<BYTE>(rgb))
// The cast to WORD drops the blue byte before the shift, leaving green in the low byte.
#define GetGValue(rgb) (static_cast<BYTE>(static_cast<WORD>(rgb) >> 8))
#define GetBValue(rgb) (static_cast<BYTE>((rgb) >> 16))

// The face name holds at most 31 characters plus its terminator.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[32];
};
using LOGFONT = LOGFONTA;

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily, LPCSTR pszFaceName);

// bmWidthBytes is the length of one row in bytes; bmBits can be null when the pixels are not
// exposed.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);

BOOL DeleteObject(HGDIOBJ ho);

// All bits are set, so no value made by RGB can equal it, because RGB always leaves the top byte
// zero.
#define CLR_INVALID 0xFFFFFFFF

// DrawText formats
#define DT_TOP 0x00000000
// DT_TOP and DT_LEFT are zero: they are what a format gets when no alignment bit is set, and they
// cannot be tested with &.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// With DT_CALCRECT, DrawText measures the text into the rectangle instead of drawing it.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define DT_PATH_ELLIPSIS 0x00004000
