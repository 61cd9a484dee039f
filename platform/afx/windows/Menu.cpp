// CMenu over the system's menus. A menu object made for a handle the program did not create
// (the system menu) lives as long as the process, as the handle does.
#include "afx/Menu.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Framework-made CMenu objects, one per HMENU, guarded by the mutex so FromHandle can run on
// several threads.
struct Wrappers {
    std::mutex mutex;
    std::map<HMENU, std::unique_ptr<CMenu>> menus;
};

Wrappers& GetWrappers()
{
    // Allocated once and never deleted, so the wrappers it holds stay valid until the process
    // ends, static destruction included.
    static auto* wrappers = new Wrappers;
    return *wrappers;
}

}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // Only a handle marked owned, as CreatePopupMenu marks its own, is destroyed.
    if (m_bOwned) {
        DestroyMenu();
    }
}

BOOL CMenu::CreatePopupMenu()
{
    // An object already holding a menu keeps it and the call fails.
    if (m_hMenu != nullptr) {
        return FALSE;
    }
    m_hMenu = ::CreatePopupMenu();
    m_bOwned = m_hMenu != nullptr;
    return m_bOwned ? TRUE : FALSE;
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr) {
        return FALSE;
    }
    const BOOL destroyed = ::DestroyMenu(m_hMenu);
    // The handle is forgotten even when the system fails to destroy it.
    m_hMenu = nullptr;
    m_bOwned = false;
    return destroyed;
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == nullptr) {
        return nullptr;
    }
    Wrappers& w = GetWrappers();
    std::lock_guard lock(w.mutex);
    // operator[] adds an empty slot on the first lookup of a handle, so later lookups return the
    // same object; entries are never removed.
    std::unique_ptr<CMenu>& menu = w.menus[hMenu];
    if (!menu) {
        menu = std::make_unique<CMenu>();
        menu->m_hMenu = hMenu;
    }
    return menu.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call, with no buffer, only measures: for an item "Open" it gives 4, the buffer
    // gets 5 chars for the terminator and the second call copies 4; a missing item gives 0 and an
    // empty string.
    const int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int n = ::GetMenuStringA(m_hMenu, nIDItem, buffer.data(), static_cast<int>(buffer.size()), nFlags);
    rString = CString(buffer.data(), n);
    return n;
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}
