// Family calendar: birthdays of the living and wedding anniversaries of
// living, undivorced couples, by month and day.
#include <algorithm>
#include <new>
#include <vector>

#include "core/dates/date.h"
#include "core/printing/reports.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

// iKind is 0 for a birthday and 1 for a wedding anniversary; for the latter iId is the entry that
// names the husband.
struct DiaryEvent {
    int16_t iId = 0, iKind = 0, iDay = 0, iMonth = 0;
};

// An event needs a place in the calendar, so dates lacking a day or month are left out. The day is
// not checked against the length of its month.
bool fullDate(DateValue v) {
    int d = dateDay(v), m = dateMonth(v);
    return datePresent(v) && d >= 1 && d <= 31 && m >= 1 && m <= 12;
}
// A burial date alone is enough to count a person as dead.
bool living(const PersonTableEntry& e) { return e.dtDeath == 0 && e.dtBurial == 0; }

}  // namespace

// Collects the events in id order, sorts them by date and prints them in one pass, remembering the
// last month and day so that each is written only when it changes.
int16_t prtcalnd(ReportContext& ctx) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    std::vector<DiaryEvent> events;
    // A person adds at most one birthday and one anniversary, so twice the highest id is enough
    // room.
    events.reserve(size_t(c.iMaxId) * 2);
    cv.selectFont(FontRole::Report);
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (e.deleted()) continue;
        if (fullDate(e.dtBirth) && living(e))
            events.push_back({int16_t(id), 0, int16_t(dateDay(e.dtBirth)), int16_t(dateMonth(e.dtBirth))});
        // The wedding is read from the entry that names a husband, and both partners must be
        // living.
        if (fullDate(e.dtMarriage) && e.dtDivorce == 0 && living(e) && c.livePerson(e.iHusband) &&
            living(c.entry(e.iHusband)))
            events.push_back({int16_t(id), 1, int16_t(dateDay(e.dtMarriage)), int16_t(dateMonth(e.dtMarriage))});
    }
    const int b = cv.textExtent(" ").cx;
    std::vector<int> col(6, 0);
    col[0] = job.geo.rcPrtText.left;
    col[1] = col[0] + cv.textExtent("May").cx;
    col[2] = col[1] + 2 * b;
    col[3] = col[2] + cv.textExtent("99").cx;
    col[4] = col[3] + job.geo.mmToPxX(job.settings.iPageType == 0 ? 10 : 5);
    col[5] = job.geo.rcPrtText.right;

    if (events.empty()) {
        if (!ctx.bNoteWhenEmpty) {
            ctx.ui.messageBox(msg::kNoDatedEvents, msg::kDiaryCaption, MsgIcon::None, MsgButtons::Ok);
            return 0;
        }
        // Page 0 keeps reportPageBreak from printing a footer before the first page.
        job.giPrtPage = 0;
        if (!job.reportPageBreak(HeadCalendar, col)) return 0;
        cv.textOut(col[0], job.lineTop(1), std::string(msg::kNoDatedEvents) + ".");
        return job.bPrtPageFoot(job.giPrtPage);
    }

    // Birthdays come before anniversaries on the same day; the stable sort keeps events equal in
    // all three keys in id order.
    std::stable_sort(events.begin(), events.end(), [](const DiaryEvent& a, const DiaryEvent& b) {
        if (a.iMonth != b.iMonth) return a.iMonth < b.iMonth;
        if (a.iDay != b.iDay) return a.iDay < b.iDay;
        return a.iKind < b.iKind;
    });

    auto name = [&](int id) { return getname(c, id, false, MiddleFull, false); };
    // Starting with a full page makes the first event open page one through the same branch as
    // later breaks.
    job.giPrtLine = job.giPrtLines;
    job.giPrtPage = 0;
    int lastMonth = -1, lastDay = -1;
    for (const DiaryEvent& t : events) {
        if (job.aborted()) return 0;
        if (job.giPrtLine >= job.giPrtLines) {
            if (!job.reportPageBreak(HeadCalendar, col)) return 0;
            // No event has month or day -1, so both are printed again at the top of the new page.
            lastMonth = lastDay = -1;
        }
        if (t.iMonth != lastMonth) {
            job.giPrtLine += 1;
            cv.textOut(col[0], job.lineTop(job.giPrtLine), monthAbbrev(t.iMonth));
            lastMonth = t.iMonth;
            // Forces the day out again when the month changes, as when 5 April is followed by 5
            // May.
            lastDay = -1;
        }
        int y = job.lineTop(job.giPrtLine);
        if (t.iDay != lastDay) {
            job.textRight(col[3], y, std::to_string(t.iDay));
            lastDay = t.iDay;
        }
        std::string sentence = t.iKind == 0
                                   ? name(t.iId) + "'s birthday."
                                   : name(t.iId) + " and " + name(c.entry(t.iId).iHusband) + "'s wedding anniversary.";
        // The sentence starts on the same line as its month and day and wraps within its own
        // column, so a long one moves the cursor by several lines.
        Rect r{col[4], y, col[5], y + job.giPrtLines * job.giPrtLineHt};
        job.giPrtLine += job.linesFor(cv.drawTextWrapped(r, sentence, false, false));
    }
    // Closes the last page only; reportPageBreak has already ended the earlier ones.
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
