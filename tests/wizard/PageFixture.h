// Runs the real wizard page in-process against a fresh test machine: the manifest lies in
// C:\Kit beside where the program claims to be, so the page finds it as it would beside
// Vantrel.exe.
#pragma once

#include "VantrelDlg.h"

#include "afx/Testing.h"
#include "machine/Process.h"
#include "support/Fixtures.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <string>

inline constexpr char kKitFolder[] = "C:\\Kit";
inline constexpr char kKitManifest[] = "C:\\Kit\\Uninstallerpathtn.ini";

// The sample product's header; tests append sections or change lines.
inline const std::string kExampleHeader = ExampleManifestLines(6);

class PageFixture : public ::testing::Test {
protected:
    explicit PageFixture(const TestMachine::Options& options = {}) : m_machine(options)
    {
        afx::testing::EnsureApplication();
        ClaimProgramFolder(kKitFolder);
        g_pWizardDlg = nullptr;
        afx::testing::TakeMessageBoxes();
    }
    ~PageFixture() override { machine::setExecutablePathForTests({}); }

    // The page takes its manifest from the folder of the running program.
    void ClaimProgramFolder(const std::string& windowsFolder)
    {
        machine::setExecutablePathForTests(m_machine.hostPath(windowsFolder + "\\Vantrel.exe"));
    }

    void WriteManifest(const std::string& bytes) { m_machine.writeFile(kKitManifest, bytes); }

    // Runs the page until it shows, lets `look` drive or inspect it, takes its state and
    // ends it with Escape; returns that state. *pResult gets DoModal's result.
    afx::testing::WindowState ShowPage(CVantrelDlg& dlg, const afx::testing::DriveFn& look = {},
                                       INT_PTR* pResult = nullptr)
    {
        afx::testing::WindowState state;
        const INT_PTR result = afx::testing::RunModal(dlg, [&](afx::testing::Driver& d) {
            ASSERT_TRUE(d.WaitForDialog());
            if (look) {
                look(d);
            }
            state = d.State();
            d.PressKey(VK_ESCAPE);
        });
        if (pResult != nullptr) {
            *pResult = result;
        }
        return state;
    }

    TestMachine m_machine;
};
