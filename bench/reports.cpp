// The long reports of a 32 767-person family (a full pedigree, person i's
// parents 2i and 2i + 1) in the core alone: the index, the Ahnentafel of
// the youngest and the person report of everybody, through a canvas that
// only counts, and the chart printout of the same family after a pedigree
// layout, with the calls each page draws. The core's share of what the
// program spends on each.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/port/date_settings.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/printing/reports.h"
#include "core/tree/chart.h"

using namespace kh;

namespace {

// Times the reports without a printer. A full pedigree is written into the collection, then run
// gives each report its own canvas, device and job, so the printed counts belong to that report
// alone. The canvas and device draw nothing: they answer with fixed sizes and count texts, lines
// and pages. The chart comes last because pedigree has to lay the family out before prtchart
// prints it.
class CountingCanvas : public Canvas {
public:
    void selectFont(FontRole) override {}
    FontMetrics fontMetrics() override { return {50, 40, 10, 0, 25}; }
    // Each character is 25 wide, so "Leeds" measures 125 by 50 and the result does not depend on
    // installed fonts.
    TextSize textExtent(std::string_view t) override { return {int(t.size()) * 25, 50}; }
    void textOut(int, int, std::string_view) override { ++texts; }
    void selectPen(PenKind) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override { ++lines; }
    void rectangle(const Rect&) override {}
    // Nothing is reported as out of view, so no drawing is skipped on that account.
    bool rectVisible(const Rect&) override { return true; }
    long texts = 0, lines = 0;
};

class CountingDevice : public PrintDevice {
public:
    bool startPage() override { return ++pages, true; }
    bool endPage() override { return true; }
    bool aborted() const override { return false; }
    long pages = 0;
};

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    CountingCanvas canvas;
    c.treeCanvas = &canvas;
    if (!initkdf(c, true)) return 1;
    const int n = kMaxPersonId;
    auto rec = newRecordBuffer();
    for (int i = 1; i <= n; ++i) {
        // One buffer serves everybody, so it is zeroed first: person 16384 has no parents and
        // would otherwise keep 32766 and 32767 from person 16383.
        rec->bytes.fill(0);
        PersonRecord r(*rec);
        r.setIId(int16_t(i));
        r.setForename((i % 2 ? "Anna" : "Carl") + std::to_string(i));
        r.setSurname("Family");
        // Fathers have even ids and mothers odd ones; person 1, nobody's parent, is male.
        r.setCSex(i == 1 || i % 2 == 0 ? 'M' : 'F');
        // Days stop at 28, so the date exists in every month.
        r.setDate(Event::Birth, makeDate(1800 + i % 200, 1 + i % 12, 1 + i % 28));
        r.setDate(Event::Death, makeDate(1870 + i % 200, 1 + i % 12, 1));
        r.setPlace(Event::Birth, "Leeds");
        if (2 * i + 1 <= n) {
            r.setIFather(int16_t(2 * i));
            r.setIMother(int16_t(2 * i + 1));
        }
        // An odd id above 1 is the wife of the id before it: 5 is married to 4, and both get wife
        // slot 1.
        if (i > 1 && i % 2 == 1) {
            r.setIHusband(int16_t(i - 1));
            r.setIWifeSlot(1);
        } else if (i > 1 && i + 1 <= n) {
            r.setIWifeSlot(1);
        }
        r.setLengthFromNotes(464);
        if (!writekdf(c, *rec, i) || !settabid(c, *rec, i, true)) return 1;
    }
    c.iPersons = int16_t(n);
    c.iCurrent = 1;

    PageGeometry g;
    g.iPrtDpiX = g.iPrtDpiY = 300;
    g.fPrtPxPerMmX = g.fPrtPxPerMmY = 300 / 25.4;
    g.iPrtHorzRes = 2400;
    g.iPrtVertRes = 3300;
    g.rcPrtFrame = {0, 0, 2400, 3300};
    // The frame of 2400 by 3300 at 300 dpi is 8 by 11 inches; the text area, 150 in from each
    // edge, is 3000 high, room for 60 lines of 50.
    g.rcPrtText = {150, 150, 2250, 3150};
    g.iScrDpiX = g.iScrDpiY = 96;
    PrintSettings settings;
    FixedDateSettings ds;
    BuiltinStrings strings;
    NullUi ui;
    auto run = [&](const char* name, auto report) {
        CountingCanvas cv;
        CountingDevice dev;
        PrintJob job(cv, dev, g, settings);
        job.iPrtNameHt = job.iPrtDateHt = job.iPrtDetailHt = 50;
        job.giPrtLineHt = 50;
        job.begin(JobTime{1995, 1, 5, 9, 5});
        ReportContext ctx{c, job, ui, ds, strings, nullptr};
        // The job is already set up here, so only the report itself is timed.
        const auto t0 = std::chrono::steady_clock::now();
        const int16_t ok = report(ctx);
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("%s: %.1f ms, %ld pages, %ld texts, %ld line segments (result %d)\n", name, ms(t1 - t0), dev.pages,
                    cv.texts, cv.lines, ok);
    };
    run("index", [](ReportContext& ctx) { return prtindex(ctx, IDM_INDEXID); });
    run("ahnentafel", [](ReportContext& ctx) { return prtahnen(ctx); });
    run("person report", [&](ReportContext& ctx) { return prtPersonRange(ctx, 1, n); });

    TreeChart t;
    t.metrics = {35, 65, 7, 13, 13, 13, 13, 7};
    t.view.iClientWidth = 1280;
    t.view.iClientHeight = 936;
    NullUi quiet;
    pedigree(c, t, quiet, 1, [](const Collection&, int id) { return std::to_string(id); });
    run("chart of 32767", [](ReportContext& ctx) { return prtchart(ctx); });
    return 0;
}
