// The Tools menu: commands over the whole family beside the specified ones.
#pragma once
#include <windows.h>

namespace kh::win {

// IDM_CHECKFAMILY: the family check's findings in the Check Family dialog,
// or a message that there is nothing to report.
void cmdCheckFamily(HWND hWndMain);

// "RelationDlg": how two persons are related, the current person first.
// Ends with 0 (Close).
INT_PTR CALLBACK RELPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// IDM_RELATIONSHIP: opens it over owner; nothing happens without a current
// person.
void runRelationDlg(HWND owner);

// Register the Tools commands with the main window's command table.
void registerToolsCommands();
void registerRelationshipCommands();

}  // namespace kh::win
