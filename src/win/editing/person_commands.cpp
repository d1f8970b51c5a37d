// The main window's person commands: add, edit, delete and restore a
// person, separate a wife, the linking dialogs, the family record, the
// configuration dialog and the About box.
#include <new>

#include "core/editing/list_dialog.h"
#include "core/editing/person_commands.h"
#include "core/editing/separate.h"
#include "core/shell/toolbar.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/base/boundary.h"
#include "win/editing/editing_commands.h"
#include "win/editing/family_dialog.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

Collection& family() { return *gApp->collection; }

// The person commands change the chart's extent as well as its boxes.
void showChart() {
    applyScrollBars();
    repaintTree();
}

std::unique_ptr<RecordBuffer> readRecord(int id) {
    auto buf = newRecordBuffer();
    if (!readkdf(family(), *buf, id)) return nullptr;
    return buf;
}

// A linking dialog with the status text and bBusy; the family is marked
// changed and the chart repainted when it ends with 1.
void runLinkDialog(HWND hWnd, const char* templ, DLGPROC proc, LPARAM param) {
    DialogStatus status;
    gApp->bBusy = true;
    INT_PTR r = DialogBoxParamA(gApp->hResLib, templ, hWnd, proc, param);
    gApp->bBusy = false;
    if (r != 1) return;
    Collection& c = family();
    gApp->modified = true;
    // The placement ran while bBusy was raised: ranges and the current
    // person's commands are brought up to date here.
    setscrol(c, gApp->chart, false);
    setcurid(c, windowUi(), c.iCurrent);
    showChart();
}

}  // namespace

void cmdEditFamily(HWND hWnd) {
    auto buf = readRecord(0);
    if (!buf) return;
    if (runFamilyDialog(hWnd, false, *buf) != 1) return;
    if (writekdf(family(), *buf, 0)) gApp->modified = true;
}

void cmdAddPerson(HWND hWnd) {
    Collection& c = family();
    if (!canAddPerson(c)) {
        MessageBoxA(hWnd, strings().get(IDS_NOMOREPERSONS).c_str(), "Add Person", MB_OKCANCEL | MB_ICONSTOP);
        return;
    }
    NewPerson np = beginAddPerson(c);
    if (!np.rec) return;
    INT_PTR r;
    {
        DialogStatus status;
        r = runPersonDialog(hWnd, true, *np.rec);
    }
    if (r != 1) {
        // Nobody is current any more: the underline must go with it.
        cancelAddPerson(c, windowUi());
        repaintTree();
        return;
    }
    if (!finishAddPerson(c, gApp->chart, windowUi(), *np.rec, gApp->settings.bAddToList, commandListLine)) return;
    gApp->modified = true;
    setscrol(c, gApp->chart, false);
    showChart();
    for (int id : {IDM_PRINTCHART, IDM_DELETEPERSON, IDM_RESTOREPERSON, IDM_LINKPARENTS, IDM_LINKMARRIAGE, IDM_UNLINK})
        enableCommand(id, true);
    for (int id : {ID_BTN_PRT, ID_BTN_AMD, ID_BTN_MAR, ID_BTN_PAR, ID_BTN_INH, ID_BTN_DEH, ID_BTN_INV, ID_BTN_DEV})
        setButtonState(id, BtnUp);
}

void cmdEditPerson(HWND hWnd) {
    Collection& c = family();
    if (!c.livePerson(c.iCurrent)) {
        // The AMD button without a current person edits the family record.
        cmdEditFamily(hWnd);
        return;
    }
    auto buf = readRecord(c.iCurrent);
    if (!buf) return;
    INT_PTR r;
    {
        DialogStatus status;
        r = runPersonDialog(hWnd, false, *buf);
    }
    if (r != 1) return;
    if (!finishEditPerson(c, gApp->chart, *buf)) return;
    gApp->modified = true;
    setcurid(c, windowUi(), c.iCurrent);  // the SEP button follows a changed sex
    showChart();
}

void cmdDeletePerson(HWND hWnd) {
    Collection& c = family();
    if (deletablePersons(c).empty()) {
        MessageBoxA(hWnd, strings().get(IDS_NONETODELETE).c_str(), strings().get(IDS_DELETEPERSON).c_str(), MB_OK);
        return;
    }
    int id = runListDlg(hWnd, ListDelete);
    if (!id) return;
    bool listed = !c.entry(id).placed();
    if (!deletePerson(c, gApp->chart, windowUi(), id)) return;
    // A deleted person must not be dragged back onto the chart.
    if (listed) windowUi().removeFromPersonList(id);
    gApp->modified = true;
    showChart();
}

void cmdRestorePerson(HWND hWnd) {
    Collection& c = family();
    if (restorablePersons(c).empty()) {
        MessageBoxA(hWnd, strings().get(IDS_NODELETED).c_str(), strings().get(IDS_RESTOREPERSON).c_str(), MB_OK);
        return;
    }
    int id = runListDlg(hWnd, ListRestore);
    if (!id) return;
    if (!restorePerson(c, gApp->chart, id)) return;
    if (!c.entry(id).placed()) {
        windowUi().addToPersonList(commandListLine(c, id), id);
        setButtonState(ID_BTN_LST, BtnUp);
    }
    gApp->modified = true;
    showChart();
}

void cmdSeparateWife(HWND, int wife) {
    Collection& c = family();
    if (wife == 0) wife = c.iCurrent;
    int16_t ok = c.livePerson(wife) ? separateWife(c, wife, gApp->chart.metrics.iHGap) : int16_t(0);
    setButtonState(ID_BTN_SEP, BtnDisabled);
    gApp->bBusy = false;
    if (!ok) return;
    gApp->modified = true;
    setscrol(c, gApp->chart, false);
    showChart();
}

void cmdLinkParents(HWND hWnd) { runLinkDialog(hWnd, "ParentDlg", guardedDialog<PARPROC>, LPARAM(family().iCurrent)); }

void cmdLinkMarriage(HWND hWnd) { runLinkDialog(hWnd, "MarriageDlg", guardedDialog<MARPROC>, 0); }

void cmdUnlink(HWND hWnd) {
    int wife = 0;
    runLinkDialog(hWnd, "UnlinkDlg", guardedDialog<UNLPROC>, reinterpret_cast<LPARAM>(&wife));
    if (wife) PostMessageA(hWnd, WM_COMMAND, IDM_SEPARATE, LPARAM(wife));
}

void cmdConfigure(HWND hWnd) {
    INT_PTR r;
    {
        DialogStatus status;
        r = DialogBoxParamA(gApp->hResLib, "ConfigDlg", hWnd, guardedDialog<CFGPROC>, 0);
    }
    if (r != 1) return;
    SendMessageA(hWnd, WM_WININICHANGE, 0, 0);
    repaintTree();
}

void cmdAbout(HWND hWnd) {
    DialogStatus status;
    DialogBoxParamA(gApp->hResLib, "AboutDlg", hWnd, guardedDialog<ABTPROC>, 0);
}

void registerEditingCommands() {
    auto plain = [](void (*cmd)(HWND)) { return [cmd](HWND h, WPARAM, LPARAM) { cmd(h); }; };
    registerCommands({
        {IDM_LINKPARENTS, plain(cmdLinkParents), Needs::Family},
        {IDM_LINKMARRIAGE, plain(cmdLinkMarriage), Needs::Family},
        {IDM_UNLINK, plain(cmdUnlink), Needs::Family},
        {IDM_SEPARATE, [](HWND h, WPARAM, LPARAM l) { cmdSeparateWife(h, int(l)); }},
        {IDM_EDITFAMILY, plain(cmdEditFamily), Needs::Family},
        {IDM_ADDPERSON, plain(cmdAddPerson), Needs::Family},
        {IDM_EDITPERSON, plain(cmdEditPerson)},
        {IDM_DELETEPERSON, plain(cmdDeletePerson), Needs::Family},
        {IDM_RESTOREPERSON, plain(cmdRestorePerson), Needs::Family},
        {IDM_CONFIG, plain(cmdConfigure)},
        {IDM_ABOUT, plain(cmdAbout)},
    });
}

}  // namespace kh::win
