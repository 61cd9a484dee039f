// Owning one GDI handle: the same on every target, over the platform's DeleteObject and
// GetStockObject.
#include "afx/GdiObject.h"

#include "afx/GdiWrappers.h"
#include "afx/WinUser.h"

// A stock handle is refused by the table's Remove, so destroying a wrapper of one leaves the stock
// object in place.
CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // A wrapper holds at most one handle; DeleteObject or Detach must come before attaching
    // another.
    if (hObject == nullptr || m_hObject != nullptr) {
        return FALSE;
    }
    m_hObject = hObject;
    // Detach undoes this registration.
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
    // Detaching first means this object lets go of the handle whatever ::DeleteObject answers,
    // including FALSE for a stock handle.
    HGDIOBJ handle = Detach();
    afx::GdiWrappers::Forget(handle);
    return ::DeleteObject(handle);
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return Attach(::GetStockObject(nIndex));
}
