#pragma once

// Resource and control ids of the desktop program. The end-to-end test finds the controls by
// these numbers: keep them.

#define IDI_PLENVO 1

#define IDC_DRIVE1 101
#define IDC_DIR1 102
#define IDC_FILE1 103
#define IDC_COMMAND1 104
#define IDC_OPTION1 111
#define IDC_OPTION2 112
#define IDC_OPTION3 113
#define IDC_OPTION4 114
#define IDC_PROGRESSBAR1 121
