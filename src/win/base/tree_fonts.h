// The tree window's three fonts made from the family's font descriptions,
// and the chart metrics and settings that follow from them.
#pragma once
#include <windows.h>

namespace kh::win {

// Recreates tree fonts one to three from gApp->fileState and sets the text
// heights, grid steps and gaps. A font that cannot be made is a fatal error
// (67, 68 or 69); returns false then.
bool makeTreeFonts();
// Copies the settings the chart reads into gApp->chart.settings.
void syncChartSettings();
// Puts gApp->chart.view's positions and ranges on the tree window's scroll bars.
void applyScrollBars();

}  // namespace kh::win
