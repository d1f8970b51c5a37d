// Family report: a cover sheet from the family record with the family name,
// picture, first text line and notes.
#include <new>

#include "core/printing/reports.h"

namespace kh {

namespace {
// a × b / c rounded to the nearest, as a multiply-divide does (all positive here).
int mulDiv(int a, int b, int c) { return int((int64_t(a) * b + c / 2) / c); }
}  // namespace

int16_t prtfamly(ReportContext& ctx) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    const Rect& txt = job.geo.rcPrtText;
    cv.selectFont(FontRole::Report);
    if (!job.bPrtPageHead(true, HeadSkipTwo)) return 0;
    std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
    if (!readkdf(c, *buf, 0)) buf->clear();  // the store has reported it; print an empty sheet
    FamilyRecord fam(*buf);

    auto centred = [&](const std::string& text) {
        Rect r{txt.left, job.lineTop(job.giPrtLine), txt.right, job.giPrtFootY - 2 * job.giPrtLineHt};
        job.giPrtLine += job.linesFor(cv.drawTextWrapped(r, text, true, false)) + 3;
    };

    job.giPrtLine = 4;
    cv.selectFont(FontRole::ReportTitle);
    centred(fam.family());

    std::string picName = fam.picture();
    if (!picName.empty() && ctx.pictures) {
        if (std::unique_ptr<CanvasPicture> pic = ctx.pictures->load(picName)) {
            const int size = job.settings.iPageType == 0 ? 50 : 30;
            int W = pic->width(), H = pic->height();
            if (W > 0 && H > 0) {
                int wMm = W < H ? mulDiv(size, W, H) : size;
                int hMm = W < H ? size : mulDiv(size, H, W);
                int pw = job.geo.mmToPxX(wMm), ph = job.geo.mmToPxY(hMm);
                int x = txt.left + (txt.width() - pw) / 2;
                int y = job.lineTop(job.giPrtLine);
                cv.drawPicture(Rect{x, y, x + pw, y + ph}, *pic);
                job.giPrtLine += job.linesFor(ph) + 2;
            }
        }
    }

    cv.selectFont(FontRole::Report);
    if (!fam.text1().empty()) centred(fam.text1());
    std::string notes = fam.notes();
    if (!notes.empty()) {
        int r = report::printNotes(job, notes, [&]() -> int16_t {
            if (!job.bPrtPageFoot(0) || !job.bPrtPageHead(true, HeadSkipTwo)) return 0;
            cv.selectFont(FontRole::Report);
            return 1;
        });
        if (r < 0) return 0;
    }
    return job.bPrtPageFoot(0);
}

}  // namespace kh
