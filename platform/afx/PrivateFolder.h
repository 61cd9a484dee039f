// Whether a folder is the user's alone. The staging folder must be: a folder that others can
// write lets them put their own program where the wizard is started from. The answer comes
// from the file system's permissions, so each target has its own implementation: the
// machine's host permission bits on Linux, the folder's security descriptor on Windows.
#pragma once

#include "win32/Types.h"

// Restricts a folder the launcher has just created to the user. FALSE when it cannot.
BOOL MakeFolderPrivate(LPCSTR pszFolder);

// TRUE when others than the user may create, rename or delete entries in the folder. A folder
// that does not exist gives FALSE: there is nothing to distrust yet.
BOOL OthersCanWriteFolder(LPCSTR pszFolder);
