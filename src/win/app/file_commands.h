// The file commands: New, Open, the recent files, the command line, Save,
// Save As and Merge of data files.
#pragma once
#include <windows.h>

#include <string>

namespace kh::win {

void registerFileCommands();

// Posts command 1028 with the path of the command line (quotes removed).
void postOpenCommand(const char* cmdLine);
// The command line's path without its quotes, made absolute against the
// current folder; empty for an empty command line.
std::string commandLinePath(const char* cmdLine);

// A second start hands its file to the running copy in a WM_COPYDATA
// message with this tag and the path (zero-terminated ANSI) as data.
constexpr ULONG_PTR kHandOverFile = 0x4B484F46;  // "KHOF"
// Posted by the running copy to itself to open the file handed over.
constexpr UINT WM_OPENHANDEDOVER = WM_APP + 1;
// Sends path to the running copy's main window; true when it took it.
bool handOverFile(HWND running, const std::string& path);
// The main window's side: keeps the path of a WM_COPYDATA message and
// posts WM_OPENHANDEDOVER; false for data that is not a hand-over.
bool takeHandedOverFile(const COPYDATASTRUCT* data);
// Opens the file handed over after the unsaved-changes question, once the
// main window takes input again (a dialog or a long operation keeps it for
// later: WM_ENABLE posts the message again).
void openHandedOverFile();

// With unsaved changes asks "Save the changes to FAMILY.KDF?" (Yes, No,
// Cancel) under caption. Yes saves (Save As without a data file). True when
// the command may go on: No, or Yes and the family was saved.
bool askSaveChanges(const char* caption);

// Opens path as a data file (the work behind Open, the recent files and
// the command line); false when loading failed.
bool openDataFile(const std::string& path);

// Saves the open family as a data file with the page set-up's orientation
// (savekdf; with bBackup the previous file becomes the .BAK).
bool saveDataFile(const std::string& path, bool bBackup);

}  // namespace kh::win
