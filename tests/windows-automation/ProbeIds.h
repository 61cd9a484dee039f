// The probe dialog's template and control identifiers.
#pragma once

#define IDD_PROBE 100
#define IDC_ADD_ROW 101
#define IDC_NEVER 102
#define IDC_NAME 103
#define IDC_ROWS 104
#define IDC_ASK 105
#define IDC_ANSWER 106
#define IDC_WORKER 107
