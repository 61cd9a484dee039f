// CFont::CreatePointFont, the same on both targets: a point size at 96 dots per inch, so that a
// page lays out the same on each.
#include "afx/Font.h"
#include "afx/WinUser.h"

#include <cstring>

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(nPointSize, 96, 720);
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName != nullptr) {
        std::strncpy(lf.lfFaceName, lpszFaceName, sizeof lf.lfFaceName - 1);
    }
    return CreateFontIndirect(&lf);
}
