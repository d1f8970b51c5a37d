// Pieces shared by several reports: the notes layout.
#include "core/dates/date.h"
#include "core/printing/reports.h"

namespace kh::report {

int printNotes(PrintJob& job, std::string_view notes, const std::function<int16_t()>& pageBreak) {
    Canvas& cv = job.canvas;
    const int W = job.geo.rcPrtText.width();
    auto isBreak = [](char ch) { return ch == '\r' || ch == '\n'; };
    size_t p = 0, n = notes.size();
    int drawn = 0;
    bool lineFeedSince = false;
    while (p < n) {
        // Words and blank runs while the line stays narrower than the text
        // area; a run too wide on its own still gets a line of its own.
        size_t end = p;
        while (end < n && !isBreak(notes[end])) {
            size_t r = end;
            if (notes[r] == ' ')
                while (r < n && notes[r] == ' ') ++r;
            else
                while (r < n && notes[r] != ' ' && !isBreak(notes[r])) ++r;
            if (cv.textExtent(notes.substr(p, r - p)).cx < W) {
                end = r;
            } else {
                if (end == p) end = r;
                break;
            }
        }
        if (drawn > 0 && !lineFeedSince) job.giPrtLine += 1;
        if (job.giPrtLine >= job.giPrtLines && !pageBreak()) return -1;
        if (end > p) cv.textOut(job.geo.rcPrtText.left, job.lineTop(job.giPrtLine), notes.substr(p, end - p));
        ++drawn;
        lineFeedSince = false;
        p = end;
        while (p < n && notes[p] == ' ') ++p;
        while (p < n && isBreak(notes[p])) {
            if (notes[p] == '\n') {
                job.giPrtLine += 1;
                lineFeedSince = true;
            }
            ++p;
        }
    }
    return drawn;
}

}  // namespace kh::report
