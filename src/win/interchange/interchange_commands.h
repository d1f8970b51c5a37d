// The interchange commands of the main window: GEDCOM import (1031), GEDCOM
// export (1032) and CSV export (1033) of the file name that Open or Save As
// chose (gApp->szGedcomFile, gApp->szCsvFile).
#pragma once
#include <windows.h>

#include <string>

namespace kh::win {

// Registers 1031, 1032 and 1033 with the main window's command table; once.
void registerInterchangeCommands();

// Imports the GEDCOM file at path as a new, untitled family and lays it out
// (the pedigree offer or one column). False when the import failed; the
// family is then empty and has no file name.
bool importGedcomFile(HWND hWndMain, const std::string& path);

// Writes the open family as GEDCOM or CSV; the family, its file name, the
// title and gApp->modified stay as they are. False after a reported failure.
bool exportGedcomFile(HWND hWndMain, const std::string& path);
bool exportCsvFile(HWND hWndMain, const std::string& path);

}  // namespace kh::win
