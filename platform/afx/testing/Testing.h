// In-process tests of the framework and the programs: the application, a dialog run under the
// driver, and the message boxes shown. Linked by tests only.
//
//     afx::testing::EnsureApplication();
//     CMyDlg dlg;
//     INT_PTR result = afx::testing::RunModal(dlg, [](afx::testing::Driver& d) { ... });
#pragma once

#include "afx/automation/Driver.h"

#include <functional>
#include <vector>

class CDialog;

namespace afx::testing {

// Creates the Qt application for in-process tests if there is none: the platform from
// QT_QPA_PLATFORM (offscreen when unset), Fusion style, device pixel ratio 1, the framework's
// message-box and file-operation error hooks, and the driver's hooks (every box is recorded).
// Call on the main thread.
void EnsureApplication();

// Calls dlg.DoModal() on the calling (user-interface) thread while `drive` runs on the driver
// thread; returns DoModal's result. When `drive` returns while the dialog is still open, the
// dialog is ended with kNotEndedByDriver so that a faulty test cannot hang.
INT_PTR RunModal(CDialog& dlg, const DriveFn& drive);

// The same around any code that opens dialogs (e.g. an application's InitInstance): runs
// `body` on the calling thread while `drive` runs on the driver thread; dialogs still open
// when `drive` returns are ended with kNotEndedByDriver.
void RunDriven(const std::function<void()>& body, const DriveFn& drive);

// Queues an answer for the next message box outside a drive session; and takes the record
// of message boxes shown so far (clearing it).
void QueueMessageBoxAnswer(int answer);
std::vector<MessageBoxRecord> TakeMessageBoxes();

}  // namespace afx::testing
