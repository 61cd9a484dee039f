/*
 * Brushes are GDI table entries that hold only a colour. CreateSolidBrush adds one and attaches
 * it, while GetSysColorBrush hands out a brush kept by the table instead of making a new one.
 */
#include "afx/Brush.h"

#include "afx/core/Exceptions.h"
#include "afx/GdiTable.h"
#include "afx/GdiWrappers.h"

CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor)) {
        // The constructor has no BOOL to return, so a failed creation throws.
        AfxThrowResourceException();
    }
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    auto data = std::make_unique<afx::GdiData>();
    data->kind = afx::GdiKind::Brush;
    // The top byte is dropped, so 0x01FF0000 is stored as 0x00FF0000, and a brush made here never
    // holds 0xFFFFFFFF, the colour CDC treats as no fill.
    data->color = crColor & 0x00FFFFFF;
    return Attach(afx::GdiTable::Add(std::move(data)));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    return CreateSolidBrush(afx::SysColor(nIndex));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return afx::GdiWrappers::For<CBrush>(hBrush);
}

HBRUSH GetSysColorBrush(int nIndex)
{
    return afx::GdiTable::SysColorBrush(nIndex);
}

DWORD GetSysColor(int nIndex)
{
    return afx::SysColor(nIndex);
}
