// The configuration dialog's choice of how living persons leave the
// program (section "Privacy" of the settings file).
#pragma once
#include <windows.h>

namespace kh::win {

// Fills the list with Show, Name only and Leave out and selects the
// program's setting.
void initLivingChoice(HWND hDlg);
// Takes the chosen mode into the settings and writes it; false when the
// settings file could not be written.
bool saveLivingChoice(HWND hDlg);

}  // namespace kh::win
