// What "Finish" does before the page ends: it empties and removes the staging folder the
// launcher started us from, and then opens the follow-up target.
#pragma once

#include "afx/Afx.h"

// Only when the staging folder is there (the wizard was started by the launcher) is anything
// removed or opened; the target is opened only when it passes FollowUpTargetPasses.
void CleanUpStagingAndOpenFollowUp(const CString& strFollowUpTarget);

// Whether "Finish" hands the follow-up target to the shell: after its first 7 bytes, the
// first dot must have a byte in front of it and one behind it.
bool FollowUpTargetPasses(const CString& strTarget);
