/*
 * Turns font requests into table entries. CreateFont goes through CreateFontA, which fills a
 * LOGFONTA; CreateFontIndirect takes one from the caller. Both end in AddFont, which copies the
 * structure, asks the backend for a matching host font and registers the data in GdiTable under a
 * new handle. Attach then makes this CFont the handle's owner. GetLogFont and FromHandle find the
 * handle again, the first through the table and the second through the wrapper map.
 */
#include "afx/Font.h"

#include "afx/Backend.h"
#include "afx/GdiTable.h"
#include "afx/GdiWrappers.h"
#include "afx/WinUser.h"

#include <cstring>

namespace {

HFONT AddFont(const LOGFONTA& logFont)
{
    auto data = std::make_unique<afx::GdiData>();
    data->kind = afx::GdiKind::Font;
    data->logFont = logFont;
    // Forcing the last byte to '\0' keeps a caller's unterminated face name from running past the
    // array.
    data->logFont.lfFaceName[sizeof data->logFont.lfFaceName - 1] = '\0';
    data->hostFont = afx::backend::NewHostFont(data->logFont);
    return static_cast<HFONT>(afx::GdiTable::Add(std::move(data)));
}

}  // namespace

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont)
{
    if (lpLogFont == nullptr) {
        return FALSE;
    }
    return Attach(AddFont(*lpLogFont));
}

int CFont::GetLogFont(LOGFONTA* pLogFont) const
{
    // Finding by kind returns null for a pen or brush handle, so GetLogFont answers 0 for those as
    // for unknown handles.
    std::shared_ptr<afx::GdiData> data = afx::GdiTable::Find(m_hObject, afx::GdiKind::Font);
    if (data == nullptr || pLogFont == nullptr) {
        return 0;
    }
    *pLogFont = data->logFont;
    // The number of bytes copied.
    return static_cast<int>(sizeof(LOGFONTA));
}

CFont* CFont::FromHandle(HFONT hFont)
{
    return afx::GdiWrappers::For<CFont>(hFont);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Any nonzero flag becomes 1.
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName != nullptr) {
        // At most one byte less than the array is copied and lf starts zero-filled, so the name
        // stays terminated; a null face leaves the name zero-filled.
        std::strncpy(lf.lfFaceName, pszFaceName, sizeof lf.lfFaceName - 1);
    }
    return AddFont(lf);
}
