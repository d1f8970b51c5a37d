// The print commands of the main window: each report runs inside one print
// job, once per copy asked for in the print dialog; and the page set-up.
#include <functional>

#include "core/privacy/privacy.h"
#include "core/printing/report_table.h"
#include "reslib/resource_ids.h"
#include "win/printing/printer_canvas.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

WinPictureLoader& pictures() {
    static WinPictureLoader loader;
    return loader;
}

}  // namespace

// The family as printing sees it: the living hidden as the settings say.
PrivacyRequest privacyRequest() {
    const PrivacyOptions& p = gApp->settings.privacy;
    return PrivacyRequest{p.mode, today(), p.rule};
}

void printReport(HWND hWnd, ReportScope scope, int person, const Report& report) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    setCursor(gApp->hCurWait);
    OutgoingFamily outgoing(*c, privacyRequest());
    if (!outgoing.ok()) {
        setCursor(gApp->hCurArrow);
        return;
    }
    Collection& family = outgoing.family();
    if (scope == ReportScope::CurrentPerson && !family.livePerson(person)) {
        setCursor(gApp->hCurArrow);
        MessageBoxA(hWnd, strings().get(IDS_LIVINGLEFTOUT).c_str(), kAppCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (bPrtInit(hWnd)) {
        const ProfileDateSettings::Hold sameDates;
        const Settings& s = gApp->settings;
        printJob()->szFootNote = outgoing.hidden() ? kLivingHiddenNote : "";
        ReportContext ctx{family,         *printJob(),     windowUi(),    dateSettings(), strings(),
                          &pictures(),    s.bSurnameFirst, s.bUser1On,    s.bUser2On,     s.szUser1Label,
                          s.szUser2Label, s.iBoxStyle,     s.iBendPercent};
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

namespace {

// The persons a report of the table prints over; false when there is
// nothing to print (no current person, the range dialog cancelled).
bool reportPersons(HWND hWnd, const Collection& c, ReportScope scope, int& first, int& last) {
    switch (scope) {
        case ReportScope::Family: return true;
        case ReportScope::CurrentPerson: first = last = c.iCurrent; return c.livePerson(c.iCurrent);
        case ReportScope::AllPersons:
            first = 1;
            last = c.iMaxId;
            return true;
        case ReportScope::PersonRange: return runFromDlg(hWnd, first, last) != 0;
    }
    return false;
}

void printEntry(HWND hWnd, const ReportEntry& e) {
    Collection* c = gApp->collection.get();
    int first = 0, last = 0;
    if (!c || !reportPersons(hWnd, *c, e.scope, first, last)) return;
    printReport(hWnd, e.scope, first,
                [&e, first, last](ReportContext& ctx) { return e.run(ctx, e.iCommand, first, last); });
}

void pageSetup(HWND hWnd, WPARAM, LPARAM) {
    // The new settings reach the page data and the chart through the
    // settings-changed message, as a change of the Windows settings does.
    if (runPageSetup(hWnd)) SendMessageA(hWnd, WM_WININICHANGE, 0, 0);
}

}  // namespace

void registerPrintCommands() {
    // The reports and their ids are the report table's; the ones that start
    // from the current person follow it rather than the open family.
    for (const ReportEntry& e : reportTable()) {
        const ReportEntry* entry = &e;
        registerCommand(
            e.iCommand, [entry](HWND hWnd, WPARAM, LPARAM) { printEntry(hWnd, *entry); },
            e.scope == ReportScope::CurrentPerson ? Needs::Nothing : Needs::Family);
    }
    registerCommands({{IDM_PAGESETUP, pageSetup}});
    onSettingsChanged([] { devmode(); });
}

}  // namespace kh::win
