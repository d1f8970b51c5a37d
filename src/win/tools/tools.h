// The Tools menu: commands over the whole family beside the specified ones.
#pragma once
#include <windows.h>

namespace kh::win {

// IDM_CHECKFAMILY: the family check's findings in the Check Family dialog,
// or a message that there is nothing to report.
void cmdCheckFamily(HWND hWndMain);

// Registers the Tools commands with the main window's command table.
void registerToolsCommands();

}  // namespace kh::win
