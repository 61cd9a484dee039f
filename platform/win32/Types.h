// Basic types of the Windows API as the programs see them, on a 64-bit Linux host.
// Sizes follow the platform's ILP32 view where the programs depend on them (DWORD and LONG
// are 32 bits); handles are pointers.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using CHAR = char;
using LANGID = WORD;
using LSTATUS = LONG;
using HRESULT = LONG;
using REGSAM = DWORD;
using COLORREF = DWORD;
using FILEOP_FLAGS = WORD;
using SIZE_T = std::size_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPBOOL = BOOL*;
using PVOID = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Handles are distinct pointer types so that the compiler keeps them apart, as on the platform.
#define VANTREL_DECLARE_HANDLE(name) \
    struct name##__ {                \
        int unused;                  \
    };                               \
    using name = name##__*

using HANDLE = void*;
// Each use defines its own struct, so HKEY, HWND and the other handles are different pointer types
// and one cannot be passed for another without a cast; HANDLE and HGDIOBJ stay void* and take any
// of them. HMODULE and HINSTANCE are one type, as are HCURSOR and HICON.
VANTREL_DECLARE_HANDLE(HKEY);
VANTREL_DECLARE_HANDLE(HWND);
VANTREL_DECLARE_HANDLE(HINSTANCE);
VANTREL_DECLARE_HANDLE(HICON);
VANTREL_DECLARE_HANDLE(HMENU);
VANTREL_DECLARE_HANDLE(HBRUSH);
VANTREL_DECLARE_HANDLE(HPEN);
VANTREL_DECLARE_HANDLE(HFONT);
VANTREL_DECLARE_HANDLE(HBITMAP);
VANTREL_DECLARE_HANDLE(HDC);
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using PHKEY = HKEY*;

// The all-ones pointer made from -1 is kept apart from a null handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// One 64-bit value split into two 32-bit halves, the low half first.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Both go through DWORD_PTR, so signed and pointer-sized values work too; for 0x12345678, LOWORD
// gives 0x5678 and HIWORD gives 0x1234, and HIWORD ignores any bits above 31.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
// Each half is cut to 16 bits first, so MAKELONG(0x5678, 0x1234) gives 0x12345678 and anything
// above 16 bits in either argument is dropped.
#define MAKELONG(a, b) \
    (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b))) << 16))
// MAKEINTRESOURCEA stores a 16-bit id as a pointer value; IS_INTRESOURCE is true for any pointer
// value below 0x10000.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
