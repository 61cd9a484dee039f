// The launcher's page (dialog template 102). It never takes input: while it is being created
// it copies the wizard and the manifest into the staging folder %TEMP%\$ddinstall\, starts the
// copied wizard through the shell and ends itself, so it is never shown.
#pragma once

#include "afx/Afx.h"

#include "resource.h"

class CUninstallerDlg : public CDialog {
public:
    explicit CUninstallerDlg(CWnd* pParent = nullptr);
    ~CUninstallerDlg() override;

    enum { IDD = IDD_UNINSTALLER_DIALOG };

protected:
    // The hand-over; always ends the dialog with 0.
    BOOL OnInitDialog() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    DECLARE_MESSAGE_MAP()

private:
    // Copies one file into a folder through the shell, with this page owning any window the
    // shell shows. The outcome is not looked at: the shell reports failures itself.
    static void ShellCopy(CString strSource, CString strDestination, CWnd* pOwner);

    HICON m_hIcon;
};
