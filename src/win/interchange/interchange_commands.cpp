#include "win/interchange/interchange_commands.h"

#include <new>

#include "core/editing/list_dialog.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/toolbar.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/shell/app_state.h"
#include "win/shell/commands.h"
#include "win/shell/controls.h"
#include "win/shell/file_commands.h"
#include "win/shell/tree_fonts.h"
#include "win/shell/win_ports.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

void repaintTree() {
    if (!gApp->hWndTree) return;
    InvalidateRect(gApp->hWndTree, nullptr, TRUE);
    UpdateWindow(gApp->hWndTree);
}

void enableWindows(bool on) {
    EnableWindow(gApp->hWndMain, on ? TRUE : FALSE);
    if (gApp->hWndTree) EnableWindow(gApp->hWndTree, on ? TRUE : FALSE);
}



void boxSize(Collection& c, int id) {
    PersonTableEntry& e = c.entry(id);
    uint32_t ext = getnamext(c, getname(c, id, false, c.iMiddleMode, c.bShowId));
    e.iBoxWidth = int16_t(ext & 0xFFFF);
    e.iBoxHeight = int16_t(ext >> 16);
}

bool isHusband(const PersonTableEntry& e) { return e.iWifeSlot > 0 && e.iHusband == 0 && e.cSex != 'F'; }

void lineUpWives(Collection& c) {
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!e.deleted() && e.placed() && isHusband(e)) setwives(c, id, gApp->chart.metrics.iHGap);
    }
}

// Without a pedigree root: everybody on the chart in one column at the left,
// wives beside their husbands.
void singleColumn(Collection& c) {
    const int pitch = gApp->chart.metrics.iRowPitch;
    int y = 10;
    for (int id = 1; id <= c.iMaxId; ++id) {
        PersonTableEntry& e = c.entry(id);
        if (e.deleted() || !e.placed()) continue;
        if (c.livePerson(e.iHusband) && c.entry(e.iHusband).placed()) continue;
        e.iPosX = 0;
        e.iPosY = int16_t(y);
        y += pitch;
        boxSize(c, id);
    }
    lineUpWives(c);
}

void buttons(std::initializer_list<int> ids, int state) {
    for (int id : ids) setButtonState(id, state);
}

// After a failed import the work file holds whatever the passes stored. It
// is emptied, and the empty family keeps no file name, so that saving it
// cannot replace the previous family's file.
void importFailed(HWND hWndMain) {
    Collection& c = *gApp->collection;
    setInfo(1, "");
    MessageBoxA(hWndMain, strings().get(kImportFailedString).c_str(), kImportFailedCaption,
                MB_OKCANCEL | MB_ICONSTOP);
    initkdf(c, false);
    emptyPersonList();
    szFileName.clear();
    bModified = false;
    bConverted = true;
    gApp->bImporting = false;
    gApp->bBusy = false;
    gApp->chart.view = TreeView{};
    setscrol(c, chart(), false);
    applyScrollBars();
    setCursor(gApp->hCurArrow);
    repaintTree();
}

bool runExport(HWND hWndMain, const std::string& path, bool csv) {
    Collection& c = *gApp->collection;
    setInfo(1, kSavingPrefix + path);
    setCursor(gApp->hCurWait);
    enableWindows(false);
    ExportPorts ports{windowUi(), dateSettings(), strings()};
    int16_t ok;
    if (csv) {
        CsvSettings s;
        s.bSurnameFirst = gApp->settings.bSurnameFirst;
        s.iMiddleMode = gApp->settings.iMiddleMode;
        s.szUser1Label = gApp->settings.szUser1Label;
        s.szUser2Label = gApp->settings.szUser2Label;
        ok = savecsv(c, path, ports, s);
    } else {
        GedcomExportSettings s;
        s.szVersion = gApp->szVersion;
        if (!gApp->szSubmitter.empty()) s.szSubmitter = gApp->szSubmitter;
        ok = expged(c, path, ports, s);
    }
    if (!ok)
        MessageBoxA(hWndMain, strings().get(kExportFailedString).c_str(), kExportFailedCaption,
                    MB_OKCANCEL | MB_ICONSTOP);
    setInfo(1, "");
    enableWindows(true);
    setCursor(gApp->hCurArrow);
    return ok == 1;
}

template <typename F>
CommandHandler guarded(F f) {
    return [f](HWND hWnd, WPARAM, LPARAM) {
        try {
            f(hWnd);
        } catch (const std::bad_alloc&) {
            errors().FatalError(IDS_NOMEMORY, "mainproc", 130, false);
            enableWindows(true);
            gApp->bBusy = gApp->bImporting = false;
            setCursor(gApp->hCurArrow);
        }
    };
}

}  // namespace

bool importGedcomFile(HWND hWndMain, const std::string& path) {
    Collection& c = *gApp->collection;
    gApp->szGedcomFile = path;
    setInfo(1, kImportingPrefix + path);
    initkdf(c, false);
    gApp->bImporting = true;
    gApp->bBusy = true;
    setcurid(c, windowUi(), 0);
    repaintTree();
    setCursor(gApp->hCurWait);

    if (impged(c, path, windowUi(), dateSettings(), strings()) != 1) {
        importFailed(hWndMain);
        return false;
    }

    for (int id = 1; id <= c.iMaxId; ++id) boxSize(c, id);
    lineUpWives(c);

    enableWindows(false);
    emptyPersonList();
    const int root = runListDlg(hWndMain, ListPedigree);
    if (root) {
        if (!pedigree(c, chart(), windowUi(), root, layoutLine))
            MessageBoxA(hWndMain, "Unable to reorganize!", "Show Pedigree of...", MB_OK);
    } else {
        singleColumn(c);
    }

    enableWindows(true);
    for (int pane = 1; pane <= 3; ++pane) setInfo(pane, "");
    setTitle("");
    enableFamilyCommands();
    buttons({ID_BTN_SAV, ID_BTN_PRT, ID_BTN_AMD, ID_BTN_IND, ID_BTN_MAR, ID_BTN_PAR, ID_BTN_INH, ID_BTN_DEH,
             ID_BTN_INV, ID_BTN_DEV},
            BtnUp);
    TreeChart& t = chart();
    setscrol(c, t, true);
    t.view.iHScrollPos = t.view.iVScrollPos = 0;
    applyScrollBars();
    // The family has no data file yet: Save asks for a name.
    szFileName.clear();
    bModified = bConverted = true;
    gApp->bImporting = false;
    gApp->bBusy = false;
    setCursor(gApp->hCurArrow);
    repaintTree();
    return true;
}

bool exportGedcomFile(HWND hWndMain, const std::string& path) {
    gApp->szGedcomFile = path;
    return runExport(hWndMain, path, false);
}

bool exportCsvFile(HWND hWndMain, const std::string& path) {
    gApp->szCsvFile = path;
    return runExport(hWndMain, path, true);
}

void registerInterchangeCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    registerCommand(IDM_IMPORTGED, guarded([](HWND h) {
                        if (!gApp->szGedcomFile.empty()) importGedcomFile(h, gApp->szGedcomFile);
                    }));
    registerCommand(IDM_EXPORTGED, guarded([](HWND h) {
                        if (!gApp->szGedcomFile.empty()) exportGedcomFile(h, gApp->szGedcomFile);
                    }));
    registerCommand(IDM_EXPORTCSV, guarded([](HWND h) {
                        if (!gApp->szCsvFile.empty()) exportCsvFile(h, gApp->szCsvFile);
                    }));
}

}  // namespace kh::win
