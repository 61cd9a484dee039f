// Where the removal run reports: the rows of the progress list, the pause after each action
// row, and the completion state. The wizard's page shows them; a preview collects them.
#pragma once

#include "afx/core/String.h"
#include "win32/Types.h"

class IRemovalProgress {
public:
    virtual ~IRemovalProgress() = default;

    // The run begins: "Cancel" no longer applies.
    virtual void BeginRun() = 0;
    virtual int GetRowCount() = 0;
    // At or past the end the row is appended, otherwise later rows move down.
    virtual void InsertRow(int nIndex, LPCSTR pszText) = 0;
    virtual void Pause() = 0;
    // Replaces the success texts the run started with; only for a run that left items.
    virtual void SetIncompleteTexts(const CString& strMessage, const CString& strSubheading) = 0;
    // The progress list gives way to the completion texts.
    virtual void ShowCompletion() = 0;
};

// The completion texts a run starts with, kept when everything went.
struct CompletionTexts {
    CString heading;
    CString subheading;
    CString message;
};
CompletionTexts SuccessTexts(const CString& strProductName);

// The first row of the progress list, there before the run begins.
extern const char* const kFirstProgressRow;
