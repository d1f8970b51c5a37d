// The Tools menu: commands over the whole family beside the specified ones.
#pragma once
#include <windows.h>

namespace kh::win {

// "RelationDlg": how two persons are related, the current person first.
// Ends with 0 (Close).
INT_PTR CALLBACK RELPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Opens it over owner; nothing happens without a current person.
void runRelationDlg(HWND owner);

// IDM_CHECKFAMILY: the family check's findings in the Check Family dialog,
// or a message that there is nothing to report.
void cmdCheckFamily(HWND hWndMain);

// IDM_FINDDUPLICATES: the pairs that may be one person in the Find
// Duplicates dialog, each compared and merged in the Merge Persons dialog.
void cmdFindDuplicates(HWND hWndMain);

// Registers the Tools commands with the main window's command table.
void registerToolsCommands();

}  // namespace kh::win
