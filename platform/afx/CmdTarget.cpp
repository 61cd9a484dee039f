/*
 * Message maps are chained static tables. AfxFindMessageEntry walks each map's entries up to the
 * terminator with a null pfnDispatch, then moves on to the base map, matching WM_COMMAND entries
 * by notification code and id range. CCmdTarget's own map is empty and has no base, so it ends
 * every chain.
 */
#include "afx/CmdTarget.h"

#include "afx/WinUser.h"

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = pMap->lpEntries; entry->pfnDispatch != nullptr; ++entry) {
            if (entry->nMessage != nMessage) {
                continue;
            }
            // The id range is inclusive: an entry for 100 to 105 matches 103, and 100 and 105 too.
            if (nMessage == WM_COMMAND && (entry->nCode != nCode || nID < entry->nID || nID > entry->nLastID)) {
                continue;
            }
            return entry;
        }
    }
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // Only the terminating entry, so lookups here always fall through to nullptr.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The first match wins, and a derived map is searched before its base, so a derived handler
    // overrides a base one for the same command.
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (entry == nullptr) {
        return FALSE;
    }
    // The handler gets the id in the low word and the code in the high word, with 0 as the second
    // argument.
    entry->pfnDispatch(this, MAKELONG(nID, nCode), 0);
    return TRUE;
}
