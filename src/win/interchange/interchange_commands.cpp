#include "win/interchange/interchange_commands.h"

#include "core/editing/list_dialog.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/interchange/gedzip.h"
#include "core/port/replacing_file.h"
#include "core/privacy/privacy.h"
#include "core/shell/toolbar.h"
#include "core/tree/chart.h"
#include "core/util/text.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/picture_win.h"
#include "win/base/services.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"
#include "core/shell/messages.h"
#include "platform/zip/libzip_archives.h"

namespace kh::win {

namespace {

void enableWindows(bool on) {
    EnableWindow(gApp->hWndMain, on ? TRUE : FALSE);
    if (gApp->hWndTree) EnableWindow(gApp->hWndTree, on ? TRUE : FALSE);
}

// A failed import leaves the open family, its chart, its title and its file
// name as they were: the file was read into a family of its own. The
// message says why when the import knows (a file it refused).
void importFailed(HWND hWndMain, const std::string& why) {
    setInfo(1, "");
    for (int pane = 2; pane <= 3; ++pane) setInfo(pane, "");
    gApp->bImporting = false;
    gApp->bBusy = false;
    setCursor(gApp->hCurArrow);
    repaintTree();
    const std::string text =
        why.empty() ? strings().get(IDS_IMPORTFAILED) : fillIn(strings().get(IDS_IMPORTFAILEDWHY), {why});
    MessageBoxA(hWndMain, text.c_str(), kImportFailedCaption, MB_OKCANCEL | MB_ICONSTOP);
}

bool runExport(HWND hWndMain, const std::string& path, bool csv) {
    setInfo(1, kSavingPrefix + path);
    setCursor(gApp->hCurWait);
    enableWindows(false);
    // The profile's date settings read once, not for every date written.
    const ProfileDateSettings::Hold sameDates;
    ExportPorts ports{windowUi(), dateSettings(), strings()};
    // The exporters see the family with the living hidden as the settings say.
    const PrivacyOptions& privacy = gApp->settings.privacy;
    OutgoingFamily outgoing(*gApp->collection, PrivacyRequest{privacy.mode, today(), privacy.rule});
    Collection& c = outgoing.family();
    int16_t ok = 0;
    if (!outgoing.ok()) {
        // The copy's failure has been reported; the export did not happen.
    } else if (csv) {
        CsvSettings s;
        s.bSurnameFirst = gApp->settings.bSurnameFirst;
        s.iMiddleMode = gApp->settings.iMiddleMode;
        s.szUser1Label = gApp->settings.szUser1Label;
        s.szUser2Label = gApp->settings.szUser2Label;
        s.charset = gApp->csvCharset;
        ok = savecsv(c, path, ports, s);
    } else {
        GedcomExportSettings s;
        s.szVersion = gApp->szVersion;
        if (!gApp->szSubmitter.empty()) s.szSubmitter = gApp->szSubmitter;
        s.charset = gApp->gedcomCharset;
        s.gedcom7 = gApp->gedcom7;
        if (extensionOf(path) == ".GDZ") {
            LibzipArchives zip;
            ok = expgdz(c, zip, path, pictureFolders(), ports, s);
        } else {
            ok = expged(c, path, ports, s);
        }
    }
    if (!ok)
        MessageBoxA(hWndMain, strings().get(IDS_EXPORTFAILED).c_str(), kExportFailedCaption, MB_OKCANCEL | MB_ICONSTOP);
    setInfo(1, "");
    enableWindows(true);
    setCursor(gApp->hCurArrow);
    return ok == 1;
}

}  // namespace

bool importGedcomFile(HWND hWndMain, const std::string& path) {
    gApp->szGedcomFile = path;
    setInfo(1, kImportingPrefix + path);
    gApp->bImporting = true;
    gApp->bBusy = true;
    setCursor(gApp->hCurWait);

    std::unique_ptr<Collection> fresh;
    int16_t imported = 0;
    std::string why;
    GedcomImportOptions options;
    options.pWhy = &why;
    try {
        fresh = stagingCollection();
        if (fresh && extensionOf(path) == ".GDZ") {
            // The family has no data file yet: its pictures go beside the
            // archive, where they are looked for until it has one.
            LibzipArchives zip;
            GedzipImported pictures;
            imported =
                impgdz(*fresh, zip, path, folderOf(path), windowUi(), dateSettings(), strings(), options, pictures);
        } else if (fresh) {
            imported = impged(*fresh, path, windowUi(), dateSettings(), strings(), options);
        }
    } catch (...) {
        importFailed(hWndMain, {});
        throw;
    }
    if (imported != 1) {
        importFailed(hWndMain, why);
        return false;
    }
    setcurid(*gApp->collection, windowUi(), 0);
    swapFamily(*gApp->collection, *fresh);
    fresh.reset();
    Collection& c = *gApp->collection;
    repaintTree();

    measureImported(c, chart());

    enableWindows(false);
    emptyPersonList();
    const int root = runListDlg(hWndMain, ListPedigree);
    if (root) {
        if (!pedigree(c, chart(), windowUi(), root, addtolstLine))
            MessageBoxA(hWndMain, msg::kCannotReorganize, "Show Pedigree of...", MB_OK);
    } else {
        singleColumn(c, chart());
    }

    enableWindows(true);
    for (int pane = 1; pane <= 3; ++pane) setInfo(pane, "");
    setTitle("");
    enableFamilyCommands();
    setButtonStates({ID_BTN_SAV, ID_BTN_PRT, ID_BTN_AMD, ID_BTN_IND, ID_BTN_MAR, ID_BTN_PAR, ID_BTN_INH, ID_BTN_DEH,
                     ID_BTN_INV, ID_BTN_DEV},
                    BtnUp);
    TreeChart& t = chart();
    setscrol(c, t, true);
    // The chosen person is where the user looks first, as after Show
    // Pedigree: a tall pedigree leaves the chart's top-left corner empty.
    const Point view = root && c.livePerson(root) && c.entry(root).placed() ? findScroll(c, t.view, root) : Point{};
    t.view.iHScrollPos = view.x;
    t.view.iVScrollPos = view.y;
    applyScrollBars();
    gApp->gedzipFolder = extensionOf(path) == ".GDZ" ? folderOf(path) : std::string();
    // The family has no data file yet: Save asks for a name.
    gApp->fileName.clear();
    gApp->modified = gApp->converted = true;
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
    registerCommands({
        {IDM_IMPORTGED,
         [](HWND h, WPARAM, LPARAM) {
        if (!gApp->szGedcomFile.empty()) importGedcomFile(h, gApp->szGedcomFile);
         }},
        {IDM_EXPORTGED,
         [](HWND h, WPARAM, LPARAM) {
        if (!gApp->szGedcomFile.empty()) exportGedcomFile(h, gApp->szGedcomFile);
         }},
                     {IDM_EXPORTCSV,
                      [](HWND h, WPARAM, LPARAM) {
        if (!gApp->szCsvFile.empty()) exportCsvFile(h, gApp->szCsvFile);
                      }},
        });
}

}  // namespace kh::win
