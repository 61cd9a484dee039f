/*
 * Pens are kept as GdiData entries in the GDI table and reached through CPen wrappers.
 */
#include "afx/Pen.h"

#include "afx/core/Exceptions.h"
#include "afx/GdiTable.h"
#include "afx/GdiWrappers.h"

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (!CreatePen(nPenStyle, nWidth, crColor)) {
        // The constructor turns a failed CreatePen into a resource exception.
        AfxThrowResourceException();
    }
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    auto data = std::make_unique<afx::GdiData>();
    data->kind = afx::GdiKind::Pen;
    data->penStyle = nPenStyle;
    // Widths below 1 become 1, so width 0 gives a one-pixel pen.
    data->penWidth = nWidth < 1 ? 1 : nWidth;
    // Only the low 24 bits are kept: 0x02FF0000 becomes 0x00FF0000.
    data->color = crColor & 0x00FFFFFF;
    return Attach(afx::GdiTable::Add(std::move(data)));
}

CPen* CPen::FromHandle(HPEN hPen)
{
    return afx::GdiWrappers::For<CPen>(hPen);
}
