// Resource and command identifiers of the launcher.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_UNINSTALLER_DIALOG 102
#define IDR_MAINFRAME 128

#define IDM_ABOUTBOX 0x0010
