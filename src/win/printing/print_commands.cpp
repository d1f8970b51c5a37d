// The print commands of the main window: each report runs inside one print
// job, once per copy asked for in the print dialog; and the page set-up.
#include <functional>

#include "core/printing/reports.h"
#include "reslib/resource_ids.h"
#include "win/printing/printer_canvas.h"
#include "win/printing/printing.h"
#include "win/shell/app_state.h"
#include "win/shell/commands.h"
#include "win/shell/controls.h"
#include "win/shell/win_ports.h"

namespace kh::win {

namespace {

WinPictureLoader& pictures() {
    static WinPictureLoader loader;
    return loader;
}

using Report = std::function<int16_t(ReportContext&)>;

void printReport(const Report& report) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    setCursor(gApp->hCurWait);
    if (bPrtInit()) {
        const ProfileDateSettings::Hold sameDates;
        const Settings& s = gApp->settings;
        ReportContext ctx{*c,           *printJob(),    windowUi(),     dateSettings(), strings(),
                          &pictures(),  s.bSurnameFirst, s.bUser1On,    s.bUser2On,     s.szUser1Label,
                          s.szUser2Label, s.iBoxStyle,   s.iBendPercent};
        int16_t ok = 0;
        try {
            ok = runCopies(printCopies(), [&] { return report(ctx); });
        } catch (...) {
            bPrtEnd(0);  // the job is ended and the main window enabled again before the report
            throw;
        }
        bPrtEnd(ok);
    }
    setCursor(gApp->hCurArrow);
}

void printPersons(int first, int last) {
    printReport([first, last](ReportContext& ctx) { return prtPersonRange(ctx, first, last); });
}

void printCurrent(HWND, WPARAM, LPARAM) {
    Collection* c = gApp->collection.get();
    if (!c || !c->livePerson(c->iCurrent)) return;
    printPersons(c->iCurrent, c->iCurrent);
}

void printAll(HWND, WPARAM, LPARAM) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    printPersons(1, c->iMaxId);
}

void printRange(HWND hWnd, WPARAM, LPARAM) {
    int first = 0, last = 0;
    if (!gApp->collection || !runFromDlg(hWnd, first, last)) return;
    printPersons(first, last);
}

void pageSetup(HWND hWnd, WPARAM, LPARAM) {
    // The new settings reach the page data and the chart through the
    // settings-changed message, as a change of the Windows settings does.
    if (runPageSetup(hWnd)) SendMessageA(hWnd, WM_WININICHANGE, 0, 0);
}

}  // namespace

void registerPrintCommands() {
    auto report = [](Report r) { return [r](HWND, WPARAM, LPARAM) { printReport(r); }; };
    auto index = [&](int id) { return report([id](ReportContext& ctx) { return prtindex(ctx, id); }); };
    auto timeline = [&](int id) { return report([id](ReportContext& ctx) { return prttimel(ctx, id); }); };
    registerCommands({
        {IDM_PRINTALL, printAll, Needs::Family},
        {IDM_PRINTCHART, report(prtchart), Needs::Family},
        {IDM_PRINTPERSON, printCurrent},
        {IDM_PRINTFAMILY, report(prtfamly), Needs::Family},
        {IDM_INDEXID, index(IDM_INDEXID), Needs::Family},
        {IDM_INDEXNAME, index(IDM_INDEXNAME), Needs::Family},
        {IDM_INDEXBIRTH, index(IDM_INDEXBIRTH), Needs::Family},
        {IDM_INDEXDEATH, index(IDM_INDEXDEATH), Needs::Family},
        {IDM_TIMELINE1, timeline(IDM_TIMELINE1), Needs::Family},
        {IDM_PRINTAHNEN, report(prtahnen)},
        {IDM_PRINTCALENDAR, report(prtcalnd), Needs::Family},
        {IDM_PRINTRANGE, printRange, Needs::Family},
        {IDM_PAGESETUP, pageSetup},
        {IDM_TIMELINE2, timeline(IDM_TIMELINE2), Needs::Family},
        {IDM_PRINTGROUP, report(prtgroup)},
    });
    onSettingsChanged([] { devmode(); });
}

}  // namespace kh::win
