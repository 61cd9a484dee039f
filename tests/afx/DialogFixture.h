// Runs the framework's test dialog in-process on a fresh machine.
#pragma once

#include "TestDialog.h"

#include "afx/testing/Testing.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <thread>

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture()
    {
        afx::testing::EnsureApplication();
        afx::testing::TakeMessageBoxes();
    }

    // The id of the focused control in the active dialog; 0 when none.
    static int FocusedId(afx::testing::Driver& d)
    {
        for (const auto& control : d.State().controls) {
            if (control.focused) {
                return control.id;
            }
        }
        return 0;
    }

    // Runs fn on another thread while this (user-interface) thread keeps handling events, as
    // a program's user-interface thread does while its worker runs.
    static void RunOnWorker(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fn();
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        worker.join();
    }

    TestMachine m_machine;
};
