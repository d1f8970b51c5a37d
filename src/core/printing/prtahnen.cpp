// Ahnentafel: the current person's ancestors numbered 1, 2n (father),
// 2n + 1 (mother), listed under a heading per generation.
#include <algorithm>
#include <vector>

#include "core/dates/date.h"
#include "core/printing/reports.h"

namespace kh {

namespace {

constexpr uint64_t kListedMax = 32767;

std::string ordinal(int g) {
    int r = g % 10;
    const char* suffix = "th";
    if (r == 1 && g != 11)
        suffix = "st";
    else if (r == 2 && g != 12)
        suffix = "nd";
    else if (r == 3 && g != 13)
        suffix = "rd";
    return std::to_string(g) + suffix;
}

}  // namespace

int16_t prtahnen(ReportContext& ctx) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    cv.selectFont(FontRole::Report);
    const int W0 = cv.textExtent("9").cx;
    const int W1 = cv.textExtent("99 May 9999").cx;
    if (!c.livePerson(c.iCurrent)) return 0;

    auto name = [&](int id) { return getname(c, id, ctx.bSurnameFirst, c.iMiddleMode, true); };

    // The numbering works on its own 64-bit copy of the scratch fields: a
    // number that would not fit is not given, so nothing wraps into the
    // listed range, and the table's lAhnenNo (which setwives reads) is left
    // as the last layout set it.
    const int maxId = c.iMaxId;
    std::vector<uint64_t> number(size_t(maxId) + 1, 0);
    std::vector<int> generation(size_t(maxId) + 1, 0);
    std::vector<char> visited(size_t(maxId) + 1, 0);
    number[size_t(c.iCurrent)] = 1;
    generation[size_t(c.iCurrent)] = 1;
    // With no recorded parents the current person is listed alone.
    uint64_t N = 1;

    int from = 1;
    for (;;) {
        int e = 0;
        for (int i = from; i <= maxId; ++i) {
            const PersonTableEntry& t = c.entry(i);
            if (!t.deleted() && !visited[size_t(i)] && number[size_t(i)] != 0 && (t.iFather || t.iMother)) {
                e = i;
                break;
            }
        }
        if (!e) break;
        const PersonTableEntry& t = c.entry(e);
        uint64_t n = number[size_t(e)];
        from = e;
        auto give = [&](int parent, uint64_t add) {
            if (!c.validId(parent)) return;
            if (n > (UINT64_MAX - add) / 2) return;  // beyond 64 bits: left out
            uint64_t v = 2 * n + add;
            number[size_t(parent)] = v;
            generation[size_t(parent)] = generation[size_t(e)] + 1;
            if (v <= kListedMax && v > N) N = v;
            // Only the parents can newly qualify before e.
            if (parent < from) from = parent;
        };
        give(t.iFather, 0);
        give(t.iMother, 1);
        visited[size_t(e)] = 1;
    }

    // Listed numbers to ids: the first id in id order holding the number.
    // Deleted entries are not listed. Every listed name is measured, also
    // those of ancestors without recorded parents.
    std::vector<int> holder(size_t(N) + 1, 0);
    int nameWidth = 0;
    for (int i = 1; i <= maxId; ++i) {
        uint64_t n = number[size_t(i)];
        if (n >= 1 && n <= N && !holder[size_t(n)] && !c.entry(i).deleted()) {
            holder[size_t(n)] = i;
            nameWidth = std::max(nameWidth, cv.textExtent(name(i)).cx);
        }
    }

    // Column table.
    std::vector<int> col(8, 0);
    const Rect& txt = job.geo.rcPrtText;
    col[0] = txt.left;
    col[1] = col[0] + 5 * W0;
    col[2] = col[1] + 3 * W0;
    col[7] = txt.right;
    col[6] = col[7] - W1;
    col[5] = col[6] - 5 * W0;
    col[4] = col[5] - W1;
    int slack = col[4] - col[2] - 5 * W0 - nameWidth;
    if (slack > 0)
        for (int i = 4; i <= 7; ++i) col[size_t(i)] -= slack;

    job.giPrtLine = job.giPrtLines + 1;
    job.giPrtPage = 0;
    int lastGeneration = 0;
    auto newPage = [&] {
        if (!job.reportPageBreak(HeadAhnentafel, col)) return false;
        lastGeneration = 0;
        return true;
    };
    for (uint64_t n = 1; n <= N; ++n) {
        if (job.aborted()) return 0;
        int id = holder[size_t(n)];
        if (!id) continue;
        if (job.giPrtLine >= job.giPrtLines && !newPage()) return 0;
        int gen = generation[size_t(id)];
        if (gen != lastGeneration) {
            if (job.giPrtLine > job.giPrtLines - 3 && !newPage()) return 0;
            job.giPrtLine += 1;
            std::string heading = "------ " + ordinal(gen) + " generation ------";
            cv.textOut((col[7] - cv.textExtent(heading).cx - W0) / 2 + W0, job.lineTop(job.giPrtLine), heading);
            job.giPrtLine += 2;
            lastGeneration = gen;
        }
        const PersonTableEntry& t = c.entry(id);
        int y = job.lineTop(job.giPrtLine);
        job.textRight(col[1], y, std::to_string(n));
        cv.textOut(col[2], y, name(id));
        DateValue born = t.dtBirth ? t.dtBirth : t.dtBaptism;
        if (born) job.textRight(col[5], y, FormatDate(born, ShortMonth, ctx.dates, ctx.strings));
        DateValue died = t.dtDeath ? t.dtDeath : t.dtBurial;
        if (died) job.textRight(col[7], y, FormatDate(died, ShortMonth, ctx.dates, ctx.strings));
        job.giPrtLine += 1;
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
