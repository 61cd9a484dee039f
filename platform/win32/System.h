// Process, system folders, names, languages and time.
#pragma once

#include "win32/Types.h"

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

// hModule null means the running program. The path is the program's Windows path as the
// machine sees it (Z: for a program outside the machine's drives).
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
LANGID GetSystemDefaultLangID();
DWORD VerLanguageNameA(DWORD wLang, LPSTR szLang, DWORD cchLang);
DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);
DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
UINT GetACP();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
DWORD GetTickCount();

// Waits dwMilliseconds times VANTREL_TIME_SCALE; every call is traced.
void Sleep(DWORD dwMilliseconds);
