// Internal (Windows): a dialog of the program's resource tables (core/Resources.h) as the
// in-memory template the dialog manager builds from, for a program whose executable does not
// carry the template as a resource. The images of SS_BITMAP and SS_ICON statics, which the
// dialog manager would load from resources, are set from the tables' files once the controls
// exist.
#pragma once

#include "afx/core/Resources.h"
#include "afx/WinUser.h"

#include <vector>

namespace afx {

// DWORD-aligned DLGTEMPLATE with its items.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& tmpl);

// The pictures made for a dialog's image statics; destroyed with this object, once the
// dialog has ended.
class TemplateImages {
public:
    TemplateImages() = default;
    TemplateImages(const TemplateImages&) = delete;
    TemplateImages& operator=(const TemplateImages&) = delete;
    ~TemplateImages();

    // Gives the image statics of a dialog just built from tmpl their pictures.
    void SetOn(HWND hDlg, const DialogTemplate& tmpl);

private:
    std::vector<HBITMAP> m_bitmaps;
    std::vector<HICON> m_icons;
};

// The dialog procedure's call when a dialog's controls exist, before WM_INITDIALOG reaches
// its object: a dialog built from the tables gets its images here (Dialog.cpp).
void DialogControlsMade(HWND hDlg);

}  // namespace afx
