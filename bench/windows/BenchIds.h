// The minimal programs' dialog templates and controls.
#pragma once

#define IDD_MINIMAL 100
#define IDD_PACED 101
#define IDC_ROWS 1000
