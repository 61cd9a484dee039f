// Registry deletions in the view an installer of the product wrote to. The installers the kit
// serves are 32-bit programs, so on 64-bit Windows their keys under the redirected parts of
// the registry (HKLM\Software, parts of the classes) live in the 32-bit view. The wizard may
// be built for either word size; it opens the key each deletion works under in that view, so
// it removes what the installer wrote and never the 64-bit program's key of the same name.
#pragma once

#include "afx/core/String.h"
#include "win32/Types.h"

// The value `valueName` of `subkey` (empty: the root key itself).
LSTATUS DeleteInstallerValue(HKEY hRoot, const CString& subkey, const CString& valueName);
// `subkey` with all its values and subkeys.
LSTATUS DeleteInstallerKey(HKEY hRoot, const CString& subkey);
