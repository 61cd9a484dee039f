#include "afx/GdiObject.h"

#include "afx/GdiTable.h"
#include "afx/GdiWrappers.h"

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == nullptr || m_hObject != nullptr) {
        return FALSE;
    }
    m_hObject = hObject;
    afx::GdiWrappers::SetPermanent(hObject, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ handle = m_hObject;
    if (handle != nullptr) {
        afx::GdiWrappers::ClearPermanent(handle, this);
    }
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr) {
        return FALSE;
    }
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return Attach(afx::GdiTable::Stock(nIndex));
}

BOOL DeleteObject(HGDIOBJ ho)
{
    // An icon is not a GDI object: DestroyIcon is its end.
    const std::shared_ptr<afx::GdiData> data = afx::GdiTable::Find(ho);
    if (data == nullptr || data->kind == afx::GdiKind::Icon || !afx::GdiTable::Remove(ho)) {
        return FALSE;
    }
    afx::GdiWrappers::Forget(ho);
    return TRUE;
}

HGDIOBJ GetStockObject(int i)
{
    return afx::GdiTable::Stock(i);
}
