// The printed reports. Each runs inside an open print job, once per copy,
// and draws only through the job's canvas.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/check/check.h"
#include "core/data/collection.h"
#include "core/port/canvas.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/printing/print_job.h"
#include "core/tree/chart.h"

namespace kh {

// Loads the picture files named in records for printing. load gives null
// when the file cannot be read or its palette cannot be made; the report
// then prints no picture.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual std::unique_ptr<CanvasPicture> load(const std::string& name) = 0;
};

// What the reports read besides the job: the family, the user's display
// settings and the services they call.
struct ReportContext {
    Collection& c;
    PrintJob& job;
    Ui& ui;
    const DateSettings& dates;
    const Strings& strings;
    PictureLoader* pictures = nullptr;  // null: no pictures are printed

    bool bSurnameFirst = true;
    bool bUser1On = true, bUser2On = true;
    std::string szUser1Label{}, szUser2Label{};
    int iBoxStyle = kBoxDates;
    int iBendPercent = 50;
    // A report with nothing to print prints its heading and a note instead
    // of saying so in a box (the command line's batch runs).
    bool bNoteWhenEmpty = false;
    // iMiddleMode and bShowId are the collection's.
};

// prtindex and prttimel take the command that chose their variant
// (IDM_INDEXID..IDM_INDEXDEATH, IDM_TIMELINE1 or IDM_TIMELINE2).
int16_t prtahnen(ReportContext& ctx);
int16_t prtgroup(ReportContext& ctx);
int16_t prtfamly(ReportContext& ctx);
int16_t prtindex(ReportContext& ctx, int iCommand);
int16_t prttimel(ReportContext& ctx, int iCommand);
int16_t prtcalnd(ReportContext& ctx);
int16_t prtpersn(ReportContext& ctx, int id);
int16_t prtchart(ReportContext& ctx);
// The findings of the family check as a list: severity, person and sentence,
// a sentence wrapped over as many lines as it needs.
int16_t prtcheck(ReportContext& ctx, std::span<const CheckFinding> findings);
// The current person's relatives grouped by relationship.
int16_t prtkinsh(ReportContext& ctx);
// The relationships of a to b with their paths, on one page.
int16_t prtrelat(ReportContext& ctx, int a, int b);

// The person report over ids first..last: every id whose entry is not
// deleted, stopping at the first failure. A page still open at the end of
// the range is closed.
int16_t prtPersonRange(ReportContext& ctx, int first, int last);

// The range dialog's check of its two numbers ("FromDlg").
struct PrintRange {
    int iFirst = 0, iLast = 0;
    int iBadField = 0;  // 0 accepted, else the control id to select
};
PrintRange checkPrintRange(std::string_view first, std::string_view last, int iMaxId);

// Shared pieces of the reports.
namespace report {
// "Jan " .. "Dec " (monthAbbrev).
// Notes printed line by line across the text area from the current line;
// pageBreak is called when the next line would not fit and returns 0 to
// stop. Returns the number of lines drawn, or -1 when pageBreak failed.
int printNotes(PrintJob& job, std::string_view notes, const std::function<int16_t()>& pageBreak);
}  // namespace report

}  // namespace kh
