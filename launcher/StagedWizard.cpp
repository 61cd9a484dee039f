/*
 * Keeps the wizard's source file and a staged copy of it open with sharing limited to reading, and
 * keeps the staged copy held only when it matches the source byte for byte. HoldSource must come
 * first: without a source handle, HoldStaged reports Changed. Close treats INVALID_HANDLE_VALUE as
 * not held and resets a handle to it after closing, so repeated holds and the destructor close
 * each handle once.
 */
#include "StagedWizard.h"

#include <cstring>
#include <vector>

namespace {

// Reads as much as the file gives, up to nSize; the count read.
DWORD ReadChunk(HANDLE hFile, char* pBuffer, DWORD nSize)
{
    DWORD nTotal = 0;
    while (nTotal < nSize) {
        DWORD nRead = 0;
        // One ReadFile may return fewer bytes than asked, so the loop continues. A zero-byte read
        // means end of file.
        if (!ReadFile(hFile, pBuffer + nTotal, nSize - nTotal, &nRead, nullptr) || nRead == 0) {
            break;
        }
        nTotal += nRead;
    }
    return nTotal;
}

bool SameSizeAndContent(HANDLE hHeld, HANDLE hSource)
{
    DWORD nHeldHigh = 0;
    DWORD nSourceHigh = 0;
    const DWORD nHeld = GetFileSize(hHeld, &nHeldHigh);
    const DWORD nSource = GetFileSize(hSource, &nSourceHigh);
    if (nHeld == INVALID_FILE_SIZE || nHeld != nSource || nHeldHigh != nSourceHigh) {
        return false;
    }
    // Only the held handle is rewound here; HoldStaged rewinds the source before calling.
    if (SetFilePointer(hHeld, 0, nullptr, FILE_BEGIN) != 0) {
        return false;
    }
    constexpr DWORD kChunk = 64 * 1024;
    std::vector<char> held(kChunk);
    std::vector<char> source(kChunk);
    for (;;) {
        const DWORD nA = ReadChunk(hHeld, held.data(), kChunk);
        const DWORD nB = ReadChunk(hSource, source.data(), kChunk);
        if (nA != nB || std::memcmp(held.data(), source.data(), nA) != 0) {
            return false;
        }
        // Equal counts below a full chunk mean both files ended together. A 102400-byte file
        // compares 65536 bytes, then 36864. A file of exactly 65536 bytes ends on a second read of
        // 0 bytes.
        if (nA < kChunk) {
            return true;
        }
    }
}

// Reading and deleting, sharing reading only: writers, renames, deletions and other holders
// are refused, while the shell may still copy the file or start the program from it.
StagedWizardState Hold(LPCSTR pszPath, HANDLE& hHeld)
{
    hHeld = CreateFileA(pszPath, GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (hHeld != INVALID_HANDLE_VALUE) {
        return StagedWizardState::Held;
    }
    const DWORD dwError = GetLastError();
    // A sharing violation or access denied means another holder has the file. Any other error
    // counts as Missing.
    return dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_ACCESS_DENIED ? StagedWizardState::InUse
                                                                                : StagedWizardState::Missing;
}

void Close(HANDLE& hFile)
{
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        hFile = INVALID_HANDLE_VALUE;
    }
}

}  // namespace

CStagedWizard::~CStagedWizard()
{
    Close(m_hStaged);
    Close(m_hSource);
}

StagedWizardState CStagedWizard::HoldSource(LPCSTR pszSource)
{
    Close(m_hSource);
    return Hold(pszSource, m_hSource);
}

StagedWizardState CStagedWizard::HoldStaged(LPCSTR pszStaged)
{
    Close(m_hStaged);
    const StagedWizardState state = Hold(pszStaged, m_hStaged);
    if (state != StagedWizardState::Held) {
        return state;
    }
    if (m_hSource == INVALID_HANDLE_VALUE || SetFilePointer(m_hSource, 0, nullptr, FILE_BEGIN) != 0 ||
        !SameSizeAndContent(m_hStaged, m_hSource)) {
        // A copy that differs from the source is not kept held.
        Close(m_hStaged);
        return StagedWizardState::Changed;
    }
    return StagedWizardState::Held;
}

void CStagedWizard::ReleaseStaged()
{
    Close(m_hStaged);
}
