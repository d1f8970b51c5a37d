// The program's single state block and its program-wide flags.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/interchange/charset.h"
#include "core/shell/settings.h"
#include "core/tree/chart.h"
#include "core/shell/version.h"

namespace kh::win {

struct AppState {
    HINSTANCE hInstance = nullptr;
    HINSTANCE hResLib = nullptr;
    HMENU hMenu = nullptr;
    HWND hWndMain = nullptr;
    HWND hWndTree = nullptr;
    HWND hWndInfo1 = nullptr, hWndInfo2 = nullptr, hWndInfo3 = nullptr;
    HWND hWndList = nullptr;           // the toolbar person list (9013)
    WNDPROC personListProc = nullptr;  // the list's own procedure, under DRAGPROC
    HWND hDlgActive = nullptr;
    DWORD dwHelpContext = 0;
    bool bHelpUsed = false;
    bool bBusy = false;
    bool bImporting = false;  // a GEDCOM import runs
    const char* szVersion = kVersion;
    std::string szSubmitter;  // the user's name for the GEDCOM header

    // Settings of sections "Setup", "UserFields" and "Printing".
    Settings settings;

    // Cursors: arrow, hourglass, the library's drag cursors, and the one
    // every window sets on mouse movement.
    HCURSOR hCurArrow = nullptr, hCurWait = nullptr, hCurDrop = nullptr, hCurNoDrop = nullptr;
    HCURSOR hCurCurrent = nullptr;
    HHOOK hHook = nullptr;

    // The tree window's fonts, and the chart's metrics, scroll positions
    // and ranges and the settings it reads.
    HFONT hFontName = nullptr, hFontDate = nullptr, hFontDetail = nullptr;
    TreeChart chart;

    // The four fonts of the data file and the file's own flags.
    DataFileState fileState;
    // Paths chosen for GEDCOM import/export and CSV export, and the
    // character sets of the exports (the Save As file type).
    std::string szGedcomFile, szCsvFile;
    GedCharset gedcomCharset = GedCharset::Cp437, csvCharset = GedCharset::Cp437;
    bool gedcom7 = false;  // the GEDCOM export writes GEDCOM 7.0

    std::unique_ptr<Collection> collection;

    // The open family: its file's path ("" for a new family), whether it has
    // unsaved changes, whether it was read from an older file version, and
    // whether new positions snap to the grid.
    std::string fileName;
    bool modified = false;
    bool converted = false;
    bool snapToGrid = false;
};

extern AppState* gApp;

// Sets the current cursor and shows it.
void setCursor(HCURSOR cursor);

}  // namespace kh::win
