// Timeline: every dated event of the family in date order.
#include <algorithm>
#include <new>
#include <vector>

#include "core/dates/date.h"
#include "core/printing/reports.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

// One line of the timeline, held as its sort keys. iMonth also carries the inexact dates: -2
// before, -1 circa, 13 after.
struct TimelineEvent {
    int16_t iId = 0, iKind = 0, iDay = 0, iMonth = 0, iYear = 0;
};

// Indexed by iKind; the first six follow the order of the dates array in prttimel, so change both
// together.
constexpr const char* kSentence[7] = {"birth of ", "baptism of ", "marriage of ", "divorce of ",
                                      "death of ", "burial of ",  "cremation of "};

// Splits a date into keys that sort sensibly: before and circa come ahead of January, after
// follows December. Quarter 2 gets month (2 - 1) * 3 + 1 = 4 and so sorts among the April dates.
TimelineEvent keys(int id, int kind, DateValue v) {
    TimelineEvent t;
    t.iId = int16_t(id);
    t.iKind = int16_t(kind);
    t.iYear = int16_t(v >> 16);
    int d = dateDay(v), m = dateMonth(v);
    switch (d) {
        case DateBefore: t.iMonth = -2; break;
        case DateCirca: t.iMonth = -1; break;
        case DateAfter: t.iMonth = 13; break;
        case DateQuarter:
            t.iDay = DateQuarter;
            t.iMonth = int16_t((m - 1) * 3 + 1);
            break;
        default: t.iDay = int16_t(d); t.iMonth = int16_t(m);
    }
    return t;
}

}  // namespace

int16_t prttimel(ReportContext& ctx, int iCommand) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    std::vector<TimelineEvent> events;
    // Six dates a person at most, so the list never has to grow.
    events.reserve(size_t(c.iMaxId) * 6);
    // Selected before the columns are measured, since their widths come from textExtent.
    cv.selectFont(FontRole::Report);
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (e.deleted()) continue;
        if (iCommand == IDM_TIMELINE2 && !e.placed()) continue;
        const DateValue dates[6] = {e.dtBirth, e.dtBaptism, e.dtMarriage, e.dtDivorce, e.dtDeath, e.dtBurial};
        for (int k = 0; k < 6; ++k) {
            if (!datePresent(dates[k])) continue;
            // The sixth date serves burial and cremation; without PF_BURIED it becomes kind 6.
            int kind = k == 5 && !(e.wFlags & PF_BURIED) ? 6 : k;
            events.push_back(keys(id, kind, dates[k]));
        }
    }
    if (events.empty()) {
        ctx.ui.messageBox(msg::kNoDatedEvents, msg::kTimelineCaption, MsgIcon::None, MsgButtons::Ok);
        return 0;
    }

    const int b = cv.textExtent(" ").cx;
    // Year and day are right-aligned at col[1] and col[5]; month and sentence start at col[2] and
    // col[6]. Sample texts set the widths.
    std::vector<int> col(8, 0);
    col[0] = job.geo.rcPrtText.left;
    col[1] = col[0] + cv.textExtent("bef 9999").cx;
    col[2] = col[1] + 2 * b;
    col[3] = col[2] + cv.textExtent("May").cx;
    col[4] = col[3] + 2 * b;
    col[5] = col[4] + cv.textExtent("99").cx;
    col[6] = col[5] + job.geo.mmToPxX(job.settings.iPageType == 0 ? 10 : 5);
    col[7] = job.geo.rcPrtText.right;

    // On the same day the kind decides, so a birth precedes a baptism. Full ties stay in id order,
    // because the sort is stable and events were added by id.
    std::stable_sort(events.begin(), events.end(), [](const TimelineEvent& a, const TimelineEvent& b) {
        if (a.iYear != b.iYear) return a.iYear < b.iYear;
        if (a.iMonth != b.iMonth) return a.iMonth < b.iMonth;
        if (a.iDay != b.iDay) return a.iDay < b.iDay;
        return a.iKind < b.iKind;
    });

    auto name = [&](int id) { return getname(c, id, false, MiddleFull, true); };
    // Pretends the page is full, so the first event triggers the page break that prints the first
    // heading.
    job.giPrtLine = job.giPrtLines;
    job.giPrtPage = 0;
    for (const TimelineEvent& t : events) {
        if (job.aborted()) return 0;
        if (job.giPrtLine >= job.giPrtLines && !job.reportPageBreak(HeadTimeline, col)) return 0;
        int y = job.lineTop(job.giPrtLine);
        std::string year = t.iMonth == -2 ? "bef " : t.iMonth == 13 ? "aft " : t.iMonth == -1 ? "c" : "";
        job.textRight(col[1], y, year + std::to_string(t.iYear));
        if (t.iDay == DateQuarter) {
            // Month 4 gives (4 - 1) / 3 = 1, which is "Q2 ".
            static constexpr const char* kQuarter[] = {"Q1 ", "Q2 ", "Q3 ", "Q4 "};
            if (t.iMonth == 1 || t.iMonth == 4 || t.iMonth == 7 || t.iMonth == 10)
                cv.textOut(col[2], y, kQuarter[(t.iMonth - 1) / 3]);
        } else if (t.iMonth >= 1 && t.iMonth <= 12) {
            cv.textOut(col[2], y, monthAbbrev(t.iMonth));
        }
        // Before, circa and after dates have day 0 and print none.
        if (t.iDay >= 1 && t.iDay <= 31) job.textRight(col[5], y, std::to_string(t.iDay));
        std::string sentence = kSentence[t.iKind] + name(t.iId);
        if (t.iKind == 2 || t.iKind == 3) {
            // The wife holds the dates; a date without a husband names her alone.
            int husband = c.entry(t.iId).iHusband;
            if (c.validId(husband)) sentence += " and " + name(husband);
        }
        Rect r{col[6], y, col[7], y + 5 * job.giPrtLineHt};
        // A sentence wrapped over two lines pushes the next event down by two.
        job.giPrtLine += job.linesFor(cv.drawTextWrapped(r, sentence, false, false));
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
