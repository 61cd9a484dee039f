// Internal: the button control ("Button"): push buttons, check boxes, radio buttons and
// group boxes on the matching Qt widgets. A click, by mouse or by Space, sends the parent
// WM_COMMAND with BN_CLICKED.
#pragma once

#include "afx/qt/QtWindow.h"

#include <QAbstractButton>
#include <QWidget>

namespace afx {

// Creates the button for a template control, of the Qt class its BS_* type asks for.
QtWindow* CreateButtonWindow(QWidget* parent, int id, DWORD style, DWORD exStyle);

// True for BS_PUSHBUTTON and BS_DEFPUSHBUTTON buttons.
bool IsPushButton(const NativeWindow& window);

}  // namespace afx
