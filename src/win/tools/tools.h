// The Tools menu: its dialogs and their commands.
#pragma once
#include <windows.h>

namespace kh::win {

// "RelationDlg": how two persons are related, the current person first.
// Ends with 0 (Close).
INT_PTR CALLBACK RELPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Opens it over owner; nothing happens without a current person.
void runRelationDlg(HWND owner);

// Registers the Tools commands with the main window's command table.
void registerToolsCommands();

}  // namespace kh::win
