// CMenu: a menu; here mostly a window's system menu (CWnd::GetSystemMenu), which opens as the
// window's context menu (right click on the title area or the banner, Alt+Space) and sends
// the chosen item's identifier as WM_SYSCOMMAND. The standard system menu holds "&Move" and
// "&Close" (SC_MOVE, SC_CLOSE); programs append their own items after them.
#pragma once

#include "afx/core/Object.h"
#include "afx/core/String.h"
#include "afx/WinUser.h"

#include <memory>
#include <vector>

namespace afx {
struct MenuData;
}

class CMenu : public CObject {
public:
    CMenu();
    ~CMenu() override;

    HMENU m_hMenu = nullptr;

    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU hMenu);

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;  // 0 for a separator, -1 (as UINT) out of range
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;

private:
    bool m_bOwned = false;  // created by this object, destroyed with it
};
