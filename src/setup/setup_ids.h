// Resource and control ids of setup's own dialogs.
#pragma once
#define IDI_SETUP 105
#define IDC_PATH 1010
#define IDC_STATUS 1012
#define IDC_STATIC_TEXT -1
