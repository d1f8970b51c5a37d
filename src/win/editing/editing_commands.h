// The person commands of the main window and the dialogs they open: the
// person dialog, the linking dialogs, the configuration dialog and the
// About box. The person list ("ListDlg") is the tree window's.
#pragma once
#include <windows.h>

#include "core/data/person_record.h"

namespace kh::win {

// Commands (hWndMain: the main window, owner of the dialogs).
void cmdEditFamily(HWND hWndMain);     // 1065
void cmdAddPerson(HWND hWndMain);      // 1066
void cmdEditPerson(HWND hWndMain);     // 1067; the family record without a current person
void cmdDeletePerson(HWND hWndMain);   // 1068
void cmdRestorePerson(HWND hWndMain);  // 1069
// 1030: wife 0 means the current person (menu and toolbar); the unlinking
// dialog posts the command with the wife's PersonId as lParam.
void cmdSeparateWife(HWND hWndMain, int wife);
void cmdLinkParents(HWND hWndMain);   // 109
void cmdLinkMarriage(HWND hWndMain);  // 110
void cmdUnlink(HWND hWndMain);        // 114
void cmdConfigure(HWND hWndMain);     // 1076
void cmdAbout(HWND hWndMain);         // 1079

// Registers every command above with the main window's command table.
void registerEditingCommands();

// The person dialog over rec: 1 on OK (rec holds the edited record), 0 on
// Cancel or when it cannot open.
INT_PTR runPersonDialog(HWND owner, bool bAdd, RecordBuffer& rec);

INT_PTR CALLBACK INDPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MARPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PARPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UNLPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CFGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ABTPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace kh::win
