// The state of one print job shared by every report, and the framework's
// line and page logic: page headings, footers and frame rules. The front end
// opens the printer (dialog, document, fonts, abort dialog) and hands the job
// a canvas on the printer and the device that starts and ends pages.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/port/canvas.h"
#include "core/printing/page_layout.h"
#include "core/printing/print_settings.h"
#include "core/shell/version.h"

namespace kh {

// The printer side of a running job.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual bool startPage() = 0;
    // False when the page could not be ended: the job was cancelled in the
    // abort dialog or the printer broke down.
    virtual bool endPage() = 0;
    // The user cancelled in the abort dialog.
    virtual bool aborted() const = 0;
};

// Heading codes of bPrtPageHead; a positive code is a person's id.
enum : int {
    HeadSkipTwo = -2,
    HeadIndex = -6,
    HeadTimeline = -7,
    HeadAhnentafel = -8,
    HeadCalendar = -9,
    HeadFamilyGroup = -10,
    HeadCheck = -11,
    HeadKinship = -12,
    HeadRelationship = -13,
};

// A column heading: its text left-aligned at, right-aligned at or centred
// between the caller's column x positions.
struct HeadingColumn {
    enum Align { Left, Right, Centre };
    std::string_view text;
    Align align = Left;
    size_t col = 0, colEnd = 0;  // colEnd only for Centre
};

// The heading of a list report: the title at the top of the text area, two
// lines below it the column headings, then linesAfter more lines.
struct ReportHeading {
    int code;
    std::string_view title;
    std::array<HeadingColumn, 7> columns;  // the used ones first
    int linesAfter;
};
// The heading of a code, null when the code has none.
const ReportHeading* findHeading(int code);

struct JobTime {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0;
};

// "Jan 5, 1995" and "09:05", the footer texts of the job's start time.
std::string jobDateText(const JobTime& t);
std::string jobTimeText(const JobTime& t);
// "Jan " .. "Dec " for month 1..12, "" otherwise.
std::string_view monthAbbrev(int month);

// Printer font heights from the logical font heights of the screen.
int scaledFontHeight(int lfHeight, int iPrtDpiY, int iScrDpiY);
int headFontHeight(int scaledReportHeight, int iPrtDpiY);   // 2 points larger
int titleFontHeight(int scaledReportHeight, int iPrtDpiY);  // 6 points larger

// The abort dialog's text: "\nPrinting to\n" device "\non\n" port, or
// "No printer information available" without the printer's names.
std::string abortDialogText(const std::string* device, const std::string* port);

// The printer fonts by role: hPrtFont is FontRole::Report, hPrtHeadFont
// ReportBold, hPrtTitleFont ReportTitle, hPrtFontName, hPrtFontDate and
// hPrtFontDetail ReportName, ReportDate and ReportDetail. The front end
// creates them (scaledFontHeight and the two below) and restores the
// context's first font when the job ends.
class PrintJob {
public:
    PrintJob(Canvas& canvas, PrintDevice& device, const PageGeometry& geo, const PrintSettings& settings)
        : canvas(canvas), device(device), geo(geo), settings(settings) {}

    Canvas& canvas;
    PrintDevice& device;
    PageGeometry geo;
    PrintSettings settings;
    std::string szVersion = kVersion;
    std::string szFileName;  // the open data file's path, "" when none
    // Said in the footer's middle after the chosen items ("living persons
    // hidden" when the family printed hides them); "" for none.
    std::string szFootNote;

    std::string gszPrtDate, gszPrtTime;
    bool gbPrtFirst = true;
    int giPrtLineHt = 1;
    int giPrtFootY = 0;
    int giPrtLines = 0;
    int giPrtLine = 0;
    int giPrtPage = 0;
    int giPrtHeadEnd = 0;
    int iPrtNameHt = 0, iPrtDateHt = 0, iPrtDetailHt = 0;
    // Last id of the person report's range (set by the print command).
    int iPrtRangeLast = 0;
    // A page is started and not yet ended.
    bool bPageOpen = false;

    // The job's start: footer texts, the fonts' character heights, the line
    // height, the footer line and the body lines per page.
    void begin(const JobTime& now);

    bool aborted() const { return device.aborted(); }
    int lineTop(int line) const { return line * giPrtLineHt + geo.rcPrtText.top; }
    // Whole lines needed for a height (rounded up).
    int linesFor(int height) const;

    // Starts a page (bNewPage) and prints the heading of code. text is the
    // person heading for a positive code; cols the column table of codes
    // -6 to -9. 0 when the page could not be started.
    int16_t bPrtPageHead(bool bNewPage, int code, std::string_view text = {}, std::span<const int> cols = {});
    // Prints the footer (page > 0 with its number) and ends the page; 0 when
    // ending the page failed.
    int16_t bPrtPageFoot(int page);
    void PrtRule(bool bTop);

    // The reports' page break: the footer of the previous page (when there
    // is one), the heading of code on a new page, the body font, the
    // transparent background; the page counter advances. 0 on failure.
    int16_t reportPageBreak(int code, std::span<const int> cols = {});

    // Text whose right edge stands at x.
    void textRight(int x, int y, std::string_view text);
    // Text word-wrapped from x to the right edge of the text area, from the
    // top of the current line down giPrtLines lines; the lines drawn are
    // added to giPrtLine and returned.
    int drawWrapped(int x, std::string_view text);

private:
    std::string footerMiddle() const;
};

// The job loop of a print command: the report once per copy, stopping at
// the first run that fails; the last result goes to the job's end.
int16_t runCopies(int copies, const std::function<int16_t()>& report);

// The file name with its extension, without drive and directory.
std::string baseFileName(std::string_view path);

}  // namespace kh
