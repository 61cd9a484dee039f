// The wizard between its copy and its start. The launcher holds the wizard's source beside it
// for the whole hand-over, and the staged copy from its check to its start, both for reading
// and deleting while sharing only reading: nobody can write the staged copy, rename another
// file over it or delete it, and a second launcher of the product finds the source held and
// stops. The staged copy is checked against the source, size and content, and started from
// that state; the shell's start holds the program's image before it returns, so the hold on
// the copy can go then.
#pragma once

#include "afx/Afx.h"

enum class StagedWizardState {
    Held,     // the hold is taken (and a staged copy is the copy of the source)
    Missing,  // there is no such file (a failed copy has reported itself)
    InUse,    // someone else holds it: another launcher or the running wizard
    Changed,  // the staged file is not the copy of the source; nothing is held
};

class CStagedWizard {
public:
    CStagedWizard() = default;
    ~CStagedWizard();
    CStagedWizard(const CStagedWizard&) = delete;
    CStagedWizard& operator=(const CStagedWizard&) = delete;

    // Takes the hold on the source, before anything is copied.
    StagedWizardState HoldSource(LPCSTR pszSource);
    // Takes the hold on pszStaged and compares it with the source held before.
    StagedWizardState HoldStaged(LPCSTR pszStaged);
    // Lets go of the staged copy; the source stays held until the object goes.
    void ReleaseStaged();

private:
    HANDLE m_hSource = INVALID_HANDLE_VALUE;
    HANDLE m_hStaged = INVALID_HANDLE_VALUE;
};
