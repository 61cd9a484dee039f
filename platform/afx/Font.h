// CFont: a logical font mapped onto a host font. The platform's dialog faces
// ("MS Shell Dlg", "MS Sans Serif", "Tahoma", "Segoe UI", ...) map to the host's sans-serif
// face; a negative height is a character height in pixels, a positive one a cell height.
#pragma once

#include "afx/GdiObject.h"
#include "afx/WinGdi.h"

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                    BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
    // nPointSize in tenths of a point, at 96 dots per inch.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName);
    int GetLogFont(LOGFONTA* pLogFont) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT hFont);
};
