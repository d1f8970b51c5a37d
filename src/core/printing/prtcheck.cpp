// The list of the family check's findings, as the Check Family dialog shows
// it: severity, person number and the sentence, wrapped across the rest of
// the line.
#include <algorithm>

#include "core/printing/reports.h"

namespace kh {

int16_t prtcheck(ReportContext& ctx, std::span<const CheckFinding> findings) {
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    cv.selectFont(FontRole::Report);
    const Rect& txt = job.geo.rcPrtText;
    const int W0 = cv.textExtent("9").cx;
    std::vector<int> col(4, 0);
    col[0] = txt.left;
    col[1] = col[0] + std::max(cv.textExtent("Severity").cx, cv.textExtent("warning").cx) + 2 * W0;
    col[2] = col[1] + 5 * W0;
    col[3] = col[2] + 2 * W0;

    job.giPrtLine = job.giPrtLines;
    job.giPrtPage = 0;
    if (findings.empty()) {
        if (!job.reportPageBreak(HeadCheck, col)) return 0;
        cv.textOut(col[0], job.lineTop(job.giPrtLine), "Nothing to report.");
    }
    for (const CheckFinding& f : findings) {
        if (job.aborted()) return 0;
        Rect r{col[3], 0, txt.right, 1 << 30};
        const int lines = std::max(1, job.linesFor(cv.drawTextWrapped(r, f.sentence, false, true)));
        // A finding stays on one page unless it is longer than a page.
        if (job.giPrtLine + std::min(lines, job.giPrtLines - job.giPrtHeadEnd) > job.giPrtLines &&
            !job.reportPageBreak(HeadCheck, col))
            return 0;
        const int y = job.lineTop(job.giPrtLine);
        cv.textOut(col[0], y, severityName(f.severity));
        job.textRight(col[2], y, std::to_string(f.id));
        job.drawWrapped(col[3], f.sentence);
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
