// CGdiObject: owner of one GDI handle (pen, brush, font, bitmap). The object deletes its
// handle when it is destroyed or on DeleteObject; stock objects are never deleted. Handles
// are checked on every use, so a deleted handle is simply ignored by a device context.
#pragma once

#include "afx/core/Object.h"
#include "afx/WinGdi.h"
#include "win32/Types.h"

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int nIndex);
};
