// The GDI classes over the system's handles: what each kind of handle is made from.
#include "afx/Bitmap.h"
#include "afx/Brush.h"
#include "afx/Font.h"
#include "afx/GdiWrappers.h"
#include "afx/Pen.h"
#include "afx/WinApp.h"
#include "afx/core/Exceptions.h"

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // Unlike CreatePen, the constructor reports a failed creation by throwing the framework's
    // resource exception instead of returning FALSE.
    if (!CreatePen(nPenStyle, nWidth, crColor)) {
        AfxThrowResourceException();
    }
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CPen* CPen::FromHandle(HPEN hPen)
{
    return afx::GdiWrappers::For<CPen>(hPen);
}

CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor)) {
        AfxThrowResourceException();
    }
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    // Attaches the brush GetSysColorBrush returns for the index; no new brush is created.
    return Attach(::GetSysColorBrush(nIndex));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return afx::GdiWrappers::For<CBrush>(hBrush);
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    // The ANSI system call is used, so lpszFacename is read as a narrow string.
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont)
{
    // A null LOGFONTA gives FALSE before any font is made.
    return lpLogFont != nullptr && Attach(::CreateFontIndirectA(lpLogFont));
}

int CFont::GetLogFont(LOGFONTA* pLogFont) const
{
    // GetObjectA returns the bytes written, at most sizeof(LOGFONTA), or 0 on failure; a null
    // target also gives 0.
    return pLogFont != nullptr ? ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont) : 0;
}

CFont* CFont::FromHandle(HFONT hFont)
{
    return afx::GdiWrappers::For<CFont>(hFont);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    // The bitmap is looked up by numeric ID in the module that AfxGetResourceHandle names.
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    // As GetLogFont: the bytes of BITMAP filled, or 0.
    return pBitMap != nullptr ? ::GetObjectA(m_hObject, sizeof(BITMAP), pBitMap) : 0;
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    return afx::GdiWrappers::For<CBitmap>(hBitmap);
}
