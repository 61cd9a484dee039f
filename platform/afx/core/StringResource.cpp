// CString::LoadString from the program's resource table, registered at start-up.
#include "afx/core/Resources.h"
#include "afx/core/String.h"

BOOL CString::LoadString(UINT nID)
{
    const std::string* text = afx::FindString(static_cast<int>(nID));
    if (text == nullptr) {
        return FALSE;
    }
    *this = CString(text->data(), static_cast<int>(text->size()));
    return TRUE;
}
