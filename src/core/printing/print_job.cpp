/*
 * Carries the page logic shared by the reports: text helpers for dates, fonts and file names, and
 * the PrintJob methods that place headings, footers and wrapped text on the canvas. begin must run
 * before any page, since it measures the fonts and derives the line height that lineTop and
 * linesFor depend on. After that a report calls reportPageBreak whenever giPrtLine has used up
 * giPrtLines, and closes its last page with bPrtPageFoot. giPrtLine is the shared cursor: headings
 * and drawWrapped advance it, and the footer sets it back to 0.
 */
#include "core/printing/print_job.h"

#include <algorithm>

namespace kh {

namespace {
// The trailing blank is part of each entry, so jobDateText can append the day directly.
constexpr std::string_view kMonths[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                          "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}
// The headings of the list reports: title, column headings at the caller's
// column x positions, and the lines they take below the title.
constexpr ReportHeading kHeadings[] = {
    {HeadIndex,
     "Family Index",
     {{{"ID", HeadingColumn::Right, 1},
       {"Name", HeadingColumn::Left, 2},
       {"b./bap.", HeadingColumn::Right, 5},
       {"d./bur.", HeadingColumn::Right, 7},
       {"Mthr", HeadingColumn::Right, 9},
       {"Fthr", HeadingColumn::Right, 11},
       {"Husb", HeadingColumn::Right, 13}}},
     2},
    {HeadTimeline,
     "Family Timeline",
     {{{"------ Date ------", HeadingColumn::Centre, 0, 5}, {"Event", HeadingColumn::Left, 6}}},
     2},
    {HeadAhnentafel,
     "Ahnentafel",
     {{{"No.", HeadingColumn::Right, 1},
       {"Name", HeadingColumn::Left, 2},
       {"b./bap.", HeadingColumn::Right, 5},
       {"d./bur.", HeadingColumn::Right, 7}}},
     1},
    {HeadCalendar,
     "Family Calendar",
     {{{"----- Date -----", HeadingColumn::Centre, 0, 3}, {"Event", HeadingColumn::Left, 4}}},
     1},
    {HeadFamilyGroup, "Family Group", {}, 0},
    {HeadCheck,
     "Family Check",
     {{{"Severity", HeadingColumn::Left, 0}, {"ID", HeadingColumn::Right, 2}, {"Finding", HeadingColumn::Left, 3}}},
     2},
    {HeadKinship,
     "Kinship",
     {{{"ID", HeadingColumn::Right, 1},
       {"Name", HeadingColumn::Left, 2},
       {"b./bap.", HeadingColumn::Right, 5},
       {"d./bur.", HeadingColumn::Right, 7}}},
     2},
    {HeadRelationship, "Relationship", {}, 0},
};

}  // namespace

const ReportHeading* findHeading(int code) {
    for (const ReportHeading& h : kHeadings)
        if (h.code == code) return &h;
    return nullptr;
}

std::string_view monthAbbrev(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

std::string jobDateText(const JobTime& t) {
    // Years are padded to four digits, so 95 becomes "0095".
    std::string year = std::to_string(t.year);
    while (year.size() < 4) year = "0" + year;
    return std::string(monthAbbrev(t.month)) + std::to_string(t.day) + ", " + year;
}

std::string jobTimeText(const JobTime& t) { return twoDigits(t.hour) + ":" + twoDigits(t.minute); }

int scaledFontHeight(int lfHeight, int iPrtDpiY, int iScrDpiY) {
    // Without a screen resolution the height is returned unscaled instead of dividing by zero.
    if (iScrDpiY == 0) return lfHeight;
    // The product is formed in 64 bits so it cannot overflow int; a height of -13 at 600 over 96
    // dpi gives -81.
    return int(int64_t(lfHeight) * iPrtDpiY / iScrDpiY);
}
// Subtracting enlarges the font because negative logical heights grow in size downwards: at 600
// dpi 2 points are 16 pixels, so -81 becomes -97.
int headFontHeight(int scaledReportHeight, int iPrtDpiY) { return scaledReportHeight - (2 * iPrtDpiY / 72); }
int titleFontHeight(int scaledReportHeight, int iPrtDpiY) {
    return headFontHeight(scaledReportHeight, iPrtDpiY) - (4 * iPrtDpiY / 72);
}

std::string baseFileName(std::string_view path) {
    // The colon counts as a separator too, so "C:tree.dat" yields "tree.dat"; a path that ends in
    // a separator yields an empty name.
    size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string abortDialogText(const std::string* device, const std::string* port) {
    if (!device || !port) return "No printer information available";
    return "\nPrinting to\n" + *device + "\non\n" + *port;
}

int16_t runCopies(int copies, const std::function<int16_t()>& report) {
    // With zero copies the report never runs and the result is still 1.
    int16_t result = 1;
    for (int i = 0; i < copies; ++i) {
        result = report();
        if (!result) break;
    }
    return result;
}

// The canvas must already hold the printer fonts and geo must be final, because everything here is
// measured from them. The Report font is selected last and sets the line height, so it is also the
// font left selected.
void PrintJob::begin(const JobTime& now) {
    gszPrtDate = jobDateText(now);
    gszPrtTime = jobTimeText(now);
    gbPrtFirst = true;
    bPageOpen = false;
    canvas.selectFont(FontRole::ReportName);
    iPrtNameHt = canvas.fontMetrics().height;
    canvas.selectFont(FontRole::ReportDate);
    iPrtDateHt = canvas.fontMetrics().height;
    canvas.selectFont(FontRole::ReportDetail);
    iPrtDetailHt = canvas.fontMetrics().height;
    canvas.selectFont(FontRole::Report);
    giPrtLineHt = canvas.fontMetrics().height;
    if (giPrtLineHt < 1) giPrtLineHt = 1;  // a font without height would divide by zero below
    giPrtFootY = geo.rcPrtText.bottom - giPrtLineHt;
    // One line less than fits above the footer: with the text area from 100 to 3100 and 50 pixel
    // lines, the footer stands at 3050, 59 lines fit and 58 are used.
    giPrtLines = (giPrtFootY - geo.rcPrtText.top) / giPrtLineHt - 1;
}

int PrintJob::linesFor(int height) const {
    if (height <= 0) return 0;
    // Rounds up, so 101 pixels at 50 per line take 3 lines.
    return (height + giPrtLineHt - 1) / giPrtLineHt;
}

void PrintJob::PrtRule(bool bTop) {
    canvas.selectPen(PenKind::Dotted);
    int y = bTop ? geo.rcPrtFrame.top : geo.rcPrtFrame.bottom;
    canvas.moveTo(geo.rcPrtFrame.left, y);
    canvas.lineTo(geo.rcPrtFrame.right, y);
    // The pen is put back to solid because the canvas is shared with whatever the report draws
    // next.
    canvas.selectPen(PenKind::Solid);
}

void PrintJob::textRight(int x, int y, std::string_view text) {
    canvas.textOut(x - canvas.textExtent(text).cx, y, text);
}

// A positive code prints a person heading, HeadSkipTwo only moves down, and the other codes are
// looked up in kHeadings. A code without an entry, 0 included, prints nothing and leaves giPrtLine
// as it is.
int16_t PrintJob::bPrtPageHead(bool bNewPage, int code, std::string_view text, std::span<const int> cols) {
    if (bNewPage) {
        if (!device.startPage()) return 0;
        bPageOpen = true;
        if (geo.bPrtFrameRule) PrtRule(true);
        giPrtLine = 0;
    }
    const Rect& t = geo.rcPrtText;
    // A column index beyond the caller's table falls back to the left edge of the text area.
    auto col = [&](size_t i) { return i < cols.size() ? cols[i] : t.left; };
    if (code > 0) {
        // A person heading further down a started page is set off by three lines from the text
        // before it.
        if (!bNewPage) giPrtLine += 3;
        canvas.selectFont(FontRole::ReportBold);
        int y = lineTop(giPrtLine);
        canvas.textOut(t.left, y, text);
        textRight(t.right, y, std::to_string(code));
        giPrtLine += 3;
    } else if (code == HeadSkipTwo) {
        giPrtLine += 2;
    } else if (const ReportHeading* h = findHeading(code)) {
        canvas.selectFont(FontRole::Report);
        canvas.textOut(t.left, t.top, h->title);
        giPrtLine += 2;
        int y = lineTop(giPrtLine);
        for (const HeadingColumn& hc : h->columns) {
            // Used columns come first in the array, so the first empty text ends the list.
            if (hc.text.empty()) break;
            int w = canvas.textExtent(hc.text).cx;
            // A heading wider than its columns starts at the text area's edge.
            int x = hc.align == HeadingColumn::Right ? col(hc.col) - w
                    : hc.align == HeadingColumn::Centre
                        ? std::max(int(t.left), col(hc.col) + (col(hc.colEnd) - col(hc.col) - w) / 2)
                        : col(hc.col);
            canvas.textOut(x, y, hc.text);
        }
        giPrtLine += h->linesAfter;
    }
    // Remembers where the heading ended, which giPrtLine alone no longer tells once body lines are
    // added.
    giPrtHeadEnd = giPrtLine;
    return 1;
}

// Each item adds its two blanks only when something stands before it, so a missing file name
// leaves no gap at the front.
std::string PrintJob::footerMiddle() const {
    std::string m;
    if (settings.bFootFileName) m = baseFileName(szFileName);
    if (settings.bFootDate) m += (m.empty() ? "" : "  ") + gszPrtDate;
    if (settings.bFootTime) m += (m.empty() ? "" : "  ") + gszPrtTime;
    if (!szFootNote.empty()) m += (m.empty() ? "" : "  ") + szFootNote;
    return m;
}

int16_t PrintJob::bPrtPageFoot(int page) {
    const Rect& t = geo.rcPrtText;
    canvas.selectFont(FontRole::Report);
    canvas.textOut(t.left, giPrtFootY, "Kinhaven " + szVersion);
    std::string middle = footerMiddle();
    if (!middle.empty())
        canvas.textOut((t.right - t.left - canvas.textExtent(middle).cx) / 2 + t.left, giPrtFootY, middle);
    if (page > 0) textRight(t.right, giPrtFootY, "page: " + std::to_string(page));
    if (geo.bPrtFrameRule) PrtRule(false);
    // The cursor and the open flag are reset before endPage is called, so the page counts as
    // closed even when ending it fails.
    giPrtLine = 0;
    bPageOpen = false;
    return device.endPage() ? 1 : 0;
}

// A report sets giPrtPage to 0 first, which suppresses a footer before the first page. The counter
// advances only after the heading has succeeded, so each footer prints the number of the page it
// closes.
int16_t PrintJob::reportPageBreak(int code, std::span<const int> cols) {
    if (giPrtPage > 0 && !bPrtPageFoot(giPrtPage)) return 0;
    if (!bPrtPageHead(true, code, {}, cols)) return 0;
    canvas.selectFont(FontRole::Report);
    canvas.setTransparentBackground();
    giPrtPage += 1;
    return 1;
}

int PrintJob::drawWrapped(int x, std::string_view text) {
    Rect r{x, lineTop(giPrtLine), geo.rcPrtText.right, 0};
    r.bottom = r.top + giPrtLines * giPrtLineHt;
    // The drawn height is rounded up to whole lines, so the next text starts on a line below the
    // paragraph even if its last line is only partly filled.
    int lines = linesFor(canvas.drawTextWrapped(r, text, false, false));
    giPrtLine += lines;
    return lines;
}

}  // namespace kh
