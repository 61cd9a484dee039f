// The window title: manifest line 5 with its placeholders expanded.
#pragma once

#include "afx/Afx.h"

#include <functional>

// The values the page supplies: its 259-byte header copies, and the install folder as the
// page shows it, read only when the template names it. The rest come from the system.
struct PagePlaceholders {
    const char (&szProductName)[MAX_PATH];
    const char (&szProductVersion)[MAX_PATH];
    const char (&szCompanyName)[MAX_PATH];
    std::function<CString()> installFolder;
};

// Every percent sign is a separator; each segment in front of one is looked up, the text
// behind the last one is not.
CString ExpandTitlePlaceholders(const CString& strTemplate, const PagePlaceholders& page);

// Fills the 260-byte buffer with the Program Files folder from the registry (environment
// references expanded); leaves it as it was and returns FALSE when that cannot be read.
BOOL ReadProgramFilesPath(char (&szPath)[MAX_PATH]);
