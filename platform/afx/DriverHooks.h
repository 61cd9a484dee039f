// Internal: what a driver (an in-process test or an automation script) sees of a program
// beyond its windows: the message boxes it shows and the rows it adds to list views. The
// driver installs its hooks when it starts; without them the framework keeps nothing.
#pragma once

#include "win32/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace afx {

struct MessageBoxRecord {
    std::string caption;  // UTF-8
    std::string text;     // UTF-8
    UINT type = 0;        // MB_* flags as passed
    int answer = 0;       // IDOK, IDYES, ... as returned
};

class DriverHooks {
public:
    virtual ~DriverHooks() = default;

    // An answer given in advance for the box about to be shown; none lets the box ask.
    virtual std::optional<int> TakeMessageBoxAnswer() = 0;
    // A box has been answered.
    virtual void MessageBoxShown(const MessageBoxRecord& box) = 0;
    // A row was inserted at `row` into list view `listId` (ANSI texts, one per column). On
    // the user-interface thread.
    virtual void ListRowInserted(int listId, int row, const std::vector<std::string>& texts) = 0;

    // The hooks live as long as the process once installed; null before.
    static void Install(DriverHooks* hooks);
    static DriverHooks* Installed();
};

}  // namespace afx
