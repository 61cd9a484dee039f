/*
 * Keeps every menu's item list in a process-wide table keyed by HMENU, where each handle is the
 * address of its heap-allocated MenuData. The table also records the CMenu that created each
 * handle, so FromHandle can return it. CMenu methods look up the data through m_hMenu on every
 * call and change its item vector directly. Items are addressed either by position or by command
 * identifier, and ItemOf resolves both. The mutex guards the two maps; the item vectors are read
 * and changed after FindMenu has returned.
 */
#include "afx/Menu.h"

#include "afx/MenuData.h"

#include <cstring>
#include <map>
#include <mutex>

namespace afx {
namespace {

struct MenuTable {
    std::mutex mutex;
    std::map<HMENU, std::unique_ptr<MenuData>> menus;
    std::map<HMENU, CMenu*> objects;
};

MenuTable& Table()
{
    static MenuTable table;
    return table;
}

}  // namespace

HMENU AddMenu()
{
    auto data = std::make_unique<MenuData>();
    // The handle is the MenuData's address, which stays unique for as long as the table owns that
    // data.
    auto handle = reinterpret_cast<HMENU>(data.get());
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.menus.emplace(handle, std::move(data));
    return handle;
}

MenuData* FindMenu(HMENU hMenu)
{
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.menus.find(hMenu);
    return it == t.menus.end() ? nullptr : it->second.get();
}

void RemoveMenu(HMENU hMenu)
{
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    // Erasing destroys the item list and drops the object record, so FindMenu and FromHandle
    // return null for this handle afterwards.
    t.menus.erase(hMenu);
    t.objects.erase(hMenu);
}

}  // namespace afx

using afx::MenuData;
using afx::MenuItem;

namespace {

// The item an identifier or position names; null if none.
MenuItem* ItemOf(MenuData* data, UINT nItem, UINT nFlags)
{
    if (data == nullptr) {
        return nullptr;
    }
    // By position, nItem indexes the items directly, and separators count. By command, the first
    // non-separator with that identifier is chosen, so with duplicate identifiers the first one
    // wins.
    if ((nFlags & MF_BYPOSITION) != 0) {
        return nItem < data->items.size() ? &data->items[nItem] : nullptr;
    }
    for (MenuItem& item : data->items) {
        if ((item.flags & MF_SEPARATOR) == 0 && item.id == nItem) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // Only a menu this object created is destroyed with it.
    if (m_bOwned) {
        DestroyMenu();
    }
}

BOOL CMenu::CreatePopupMenu()
{
    // A second call fails and keeps the first menu.
    if (m_hMenu != nullptr) {
        return FALSE;
    }
    m_hMenu = afx::AddMenu();
    m_bOwned = true;
    // AddMenu has already released the lock, so the object is recorded under a second lock; until
    // then FromHandle returns null for the new handle.
    std::lock_guard lock(afx::Table().mutex);
    afx::Table().objects[m_hMenu] = this;
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr) {
        return FALSE;
    }
    afx::RemoveMenu(m_hMenu);
    m_hMenu = nullptr;
    m_bOwned = false;
    return TRUE;
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    std::lock_guard lock(afx::Table().mutex);
    auto it = afx::Table().objects.find(hMenu);
    return it == afx::Table().objects.end() ? nullptr : it->second;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* data = afx::FindMenu(m_hMenu);
    if (data == nullptr) {
        return FALSE;
    }
    MenuItem item;
    item.flags = nFlags;
    item.id = static_cast<UINT>(nIDNewItem);
    // Separators get no text, and a null text leaves it empty.
    if ((nFlags & MF_SEPARATOR) == 0 && lpszNewItem != nullptr) {
        item.text = lpszNewItem;
    }
    data->items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* data = afx::FindMenu(m_hMenu);
    if (data == nullptr) {
        return FALSE;
    }
    std::size_t at = data->items.size();
    if ((nFlags & MF_BYPOSITION) != 0) {
        // A position past the end appends.
        at = std::min<std::size_t>(nPosition, data->items.size());
    } else if (MenuItem* before = ItemOf(data, nPosition, MF_BYCOMMAND)) {
        at = static_cast<std::size_t>(before - data->items.data());
    }
    MenuItem item;
    // MF_BYPOSITION only says how nPosition is addressed, so it is not stored in the item's flags.
    item.flags = nFlags & ~MF_BYPOSITION;
    item.id = static_cast<UINT>(nIDNewItem);
    if ((nFlags & MF_SEPARATOR) == 0 && lpszNewItem != nullptr) {
        item.text = lpszNewItem;
    }
    data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    MenuData* data = afx::FindMenu(m_hMenu);
    MenuItem* item = ItemOf(data, nPosition, nFlags);
    if (item == nullptr) {
        return FALSE;
    }
    // The pointer difference gives the item's index.
    data->items.erase(data->items.begin() + (item - data->items.data()));
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // nEnable carries both the addressing flag that ItemOf reads and the new state bits.
    MenuItem* item = ItemOf(afx::FindMenu(m_hMenu), nIDEnableItem, nEnable);
    if (item == nullptr) {
        return static_cast<UINT>(-1);
    }
    const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    // Only the grayed and disabled bits are replaced. MF_ENABLED, being neither, clears both, and
    // the previous bits are returned.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

int CMenu::GetMenuItemCount() const
{
    const MenuData* data = afx::FindMenu(m_hMenu);
    return data != nullptr ? static_cast<int>(data->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    const MenuData* data = afx::FindMenu(m_hMenu);
    if (data == nullptr || nPos < 0 || static_cast<std::size_t>(nPos) >= data->items.size()) {
        return static_cast<UINT>(-1);
    }
    const MenuItem& item = data->items[static_cast<std::size_t>(nPos)];
    // Separators report 0 instead of their stored identifier.
    return (item.flags & MF_SEPARATOR) != 0 ? 0 : item.id;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    const MenuItem* item = ItemOf(afx::FindMenu(m_hMenu), nIDItem, nFlags);
    // An unknown item gives an empty string and a length of 0.
    rString = item != nullptr ? CString(std::string_view(item->text)) : CString();
    return rString.GetLength();
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    CString text;
    const int length = GetMenuString(nIDItem, text, nFlags);
    if (lpString == nullptr || nMaxCount <= 0) {
        return length;
    }
    // The text is cut to nMaxCount-1 characters and terminated, and the copied count is returned.
    // With no buffer, the full length is returned instead.
    const int n = std::min(length, nMaxCount - 1);
    std::memcpy(lpString, text.GetString(), static_cast<std::size_t>(n));
    lpString[n] = '\0';
    return n;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const MenuItem* item = ItemOf(afx::FindMenu(m_hMenu), nID, nFlags);
    // Only these four state bits are reported; -1 (as UINT) means there is no such item.
    return item != nullptr ? (item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR)) : static_cast<UINT>(-1);
}
