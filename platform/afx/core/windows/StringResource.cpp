// CString::LoadString on Windows: the string table the resource compiler linked into the
// program, read by the system.
#include "afx/core/String.h"
#include "win32/Windows.h"

#include <vector>

BOOL CString::LoadString(UINT nID)
{
    // LoadStringA cuts a string that does not fit and says only how much it copied, so a
    // copy that fills the buffer is tried again with a larger one.
    std::vector<char> buffer(256);
    for (;;) {
        const int copied = ::LoadStringA(GetModuleHandleA(nullptr), nID, buffer.data(), static_cast<int>(buffer.size()));
        if (copied <= 0) {
            return FALSE;
        }
        if (static_cast<std::size_t>(copied) + 1 < buffer.size()) {
            *this = CString(buffer.data(), copied);
            return TRUE;
        }
        buffer.resize(buffer.size() * 2);
    }
}
