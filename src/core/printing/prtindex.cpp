// Family index: one line per person with ids, name, years and links, in one
// of four orders.
#include <algorithm>
#include <new>
#include <vector>

#include "core/dates/date.h"
#include "core/printing/reports.h"
#include "core/util/collate.h"

namespace kh {

namespace {

// sortDate is filled only for the two date orders and stays 0 otherwise.
struct SortRecord {
    int16_t id = 0;
    DateValue sortDate = 0;
    std::string name;
};

// Orders dates within one year: "before" comes first, then "circa", then the months, then "after".
// Days are not compared, so two dates in the same month count as equal.
int monthKey(DateValue v) {
    switch (dateDay(v)) {
        case DateBefore: return -2;
        case DateCirca: return -1;
        case DateAfter: return 13;
        default: return dateMonth(v);
    }
}

// The year is the upper 16 bits read as a signed number, so negative years come first. An unset
// date of 0 has year 0 and sorts ahead of positive years.
bool dateLess(DateValue a, DateValue b) {
    int ya = int16_t(a >> 16), yb = int16_t(b >> 16);
    if (ya != yb) return ya < yb;
    return monthKey(a) < monthKey(b);
}

}  // namespace

int16_t prtindex(ReportContext& ctx, int iCommand) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    const int maxId = c.iMaxId;
    // Slot 0 is unused, so before sorting the index equals the person id.
    std::vector<SortRecord> recs(size_t(maxId) + 1);
    cv.selectFont(FontRole::Report);
    auto name = [&](int id) { return getname(c, id, ctx.bSurnameFirst, c.iMiddleMode, c.bShowId); };

    int nameWidth = 0;
    for (int k = 1; k <= maxId; ++k) {
        SortRecord& r = recs[size_t(k)];
        r.id = int16_t(k);
        const PersonTableEntry& e = c.entry(k);
        // A deleted entry keeps its id in the list with an empty name and date; it is sorted along
        // and left out when printing.
        if (e.deleted()) continue;
        // Baptism stands in for a missing birth and burial for a missing death, as in the printed
        // years below.
        if (iCommand == IDM_INDEXBIRTH) r.sortDate = datePresent(e.dtBirth) ? e.dtBirth : e.dtBaptism;
        if (iCommand == IDM_INDEXDEATH) r.sortDate = datePresent(e.dtDeath) ? e.dtDeath : e.dtBurial;
        r.name = name(k);
        nameWidth = std::max(nameWidth, cv.textExtent(r.name).cx);
    }

    const int W0 = cv.textExtent("9").cx;
    const int Wp = cv.textExtent("  bef ").cx;
    std::vector<int> col(14, 0);
    const Rect& txt = job.geo.rcPrtText;
    col[0] = txt.left;
    col[1] = col[0] + 5 * W0;
    col[2] = col[1] + 3 * W0;
    col[3] = col[2] + nameWidth;
    // From here the columns are laid out backwards from the right edge; the odd ones from 5 on are
    // the right edges of the numbers printed there.
    col[13] = txt.right;
    col[12] = col[13] - 5 * W0;
    col[11] = col[12] - 3 * W0;
    col[10] = col[11] - 5 * W0;
    col[9] = col[10] - 3 * W0;
    col[8] = col[9] - 5 * W0;
    col[7] = col[8] - 3 * W0;
    col[6] = col[7] - 4 * W0;
    col[5] = col[6] - Wp;
    col[4] = col[5] - 4 * W0;
    // Unused width between the widest name and the years. With col[2] 80, nameWidth 200, Wp 40 and
    // col[4] 500 it is 180, and col[4] moves to 320. If nothing is left over, the columns stay at
    // the right edge.
    int slack = col[4] - col[2] - nameWidth - Wp;
    if (slack > 0)
        for (int i = 4; i <= 13; ++i) col[size_t(i)] -= slack;

    // Stable ascending order, as the neighbour-exchange passes give.
    auto first = recs.begin() + 1, last = recs.end();
    // Another command leaves the records in id order. Equal keys also stay in id order, because
    // the sort is stable.
    if (iCommand == IDM_INDEXNAME)
        std::stable_sort(first, last,
                         [](const SortRecord& a, const SortRecord& b) { return nameSortsBefore(a.name, b.name); });
    else if (iCommand == IDM_INDEXBIRTH || iCommand == IDM_INDEXDEATH)
        std::stable_sort(first, last,
                         [](const SortRecord& a, const SortRecord& b) { return dateLess(a.sortDate, b.sortDate); });

    // Makes the first printed person open the first page.
    job.giPrtLine = job.giPrtLines;
    job.giPrtPage = 0;
    for (int k = 1; k <= maxId; ++k) {
        if (job.aborted()) return 0;
        // After sorting, k is only a position in the list; the person is reached through the
        // stored id.
        const PersonTableEntry& e = c.entry(recs[size_t(k)].id);
        if (e.deleted()) continue;
        if (job.giPrtLine >= job.giPrtLines && !job.reportPageBreak(HeadIndex, col)) return 0;
        int y = job.lineTop(job.giPrtLine);
        job.textRight(col[1], y, std::to_string(e.iId));
        cv.textOut(col[2], y, name(e.iId));
        std::string born = yearText(datePresent(e.dtBirth) ? e.dtBirth : e.dtBaptism);
        if (!born.empty()) job.textRight(col[5], y, born);
        std::string died = yearText(datePresent(e.dtDeath) ? e.dtDeath : e.dtBurial);
        if (!died.empty()) job.textRight(col[7], y, died);
        if (e.iMother > 0) job.textRight(col[9], y, std::to_string(e.iMother));
        if (e.iFather > 0) job.textRight(col[11], y, std::to_string(e.iFather));
        if (e.iHusband > 0) job.textRight(col[13], y, std::to_string(e.iHusband));
        job.giPrtLine += 1;
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
