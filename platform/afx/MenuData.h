// Internal: the items behind a menu handle.
#pragma once

#include "win32/Types.h"

#include <string>
#include <vector>

namespace afx {

struct MenuItem {
    UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT id = 0;
    std::string text;  // ANSI
};

struct MenuData {
    std::vector<MenuItem> items;
};

// Menus are used on the user-interface thread; the table is guarded all the same.
HMENU AddMenu();
MenuData* FindMenu(HMENU hMenu);
void RemoveMenu(HMENU hMenu);

}  // namespace afx
