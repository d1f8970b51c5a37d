// The file commands: New, Open, the recent files, the command line, Save,
// Save As and Merge of data files.
#pragma once
#include <windows.h>

#include <string>

namespace kh::win {

void registerFileCommands();

// Posts command 1028 with the path of the command line (quotes removed).
void postOpenCommand(const char* cmdLine);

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
