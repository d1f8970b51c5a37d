// Printing under Win32: the print job (print dialog, printer context, fonts,
// abort dialog), the default printer's page data, the page set-up and range
// dialogs, and the print commands of the main window.
#pragma once
#include <windows.h>

#include <functional>

#include "core/printing/page_layout.h"
#include "core/printing/print_job.h"
#include "core/printing/report_table.h"
#include "core/printing/reports.h"

namespace kh::win {

// The page geometry of the default printer (devmode) or of the last job's
// printer; the tree window's page marks come from it.
PageGeometry& printerGeometry();

// Lays out the page for the default printer with the orientation of the
// settings. Without a usable default printer the geometry stays as it was.
void devmode();
// An information context of the default printer, or null; the caller
// deletes it.
HDC defaultPrinterIC();
// The tree window's start: asks the print dialog for the default printer
// (the error box when that fails with a code) and runs devmode.
void printerAtStartup();

// The running job's printer context, whether the user cancelled it and its
// abort dialog: shared with the abort dialog and the abort procedure.
struct PrintAbort {
    HDC dc = nullptr;
    bool aborted = false;
    HWND dialog = nullptr;
};
const PrintAbort& printAbort();

// 1 when a job is open (then bPrtEnd must follow), 0 when the user
// cancelled or the printer could not be opened.
int16_t bPrtInit();
// bOk 1 ends the document, 0 abandons it; then everything of the job goes.
void bPrtEnd(int16_t bOk);
// The running job and the copies asked for in the print dialog; null and 0
// between jobs.
PrintJob* printJob();
int printCopies();

INT_PTR CALLBACK BPRTPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK BPRTABORT(HDC dc, int code);

// "PAGESETUPDLG": 1 when confirmed (the settings are stored and written), 0.
INT_PTR CALLBACK PAGEPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
int runPageSetup(HWND owner);
// "FromDlg": 1 with the checked range, 0 on Cancel.
INT_PTR CALLBACK FROMPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
int runFromDlg(HWND owner, int& first, int& last);

// Runs a report inside a print job of the open family, with the living
// hidden as the settings say: the print dialog, once per copy, the job
// ended as the report's result says. A report of the current person
// (scope) who is left out says so instead.
using Report = std::function<int16_t(ReportContext&)>;
void printReport(HWND hWnd, ReportScope scope, int person, const Report& report);

// Registers the print commands and page set-up with the main window and
// devmode for the settings-changed message; once.
void registerPrintCommands();

}  // namespace kh::win
