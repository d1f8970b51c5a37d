// kinhaven-cli chart FAMILY OUT.pdf|OUT.svg|OUT.png: the tree chart as the
// program prints it across pages (PDF), or the whole chart as one picture as
// the tree window draws it (SVG, PNG). --pedigree N and --descendants N lay
// the chart out first, as the chart commands do.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "cli/cairo/cairo_output.h"
#include "cli/cairo/chart_picture.h"
#include "cli/cairo/render_options.h"
#include "cli/cairo/svg_canvas.h"
#include "core/editing/list_items.h"
#include "core/printing/report_table.h"
#include "core/tree/chart.h"

namespace kh::cli {

int printReport(const char* command, const ReportEntry& report, RenderSession& s, const RenderOptions& o,
                const std::string& out);

namespace {

// A PNG is drawn whole in memory (four bytes a pixel): beyond this it is
// refused in favour of PDF pages or SVG.
constexpr int64_t kMaxPngPixels = 50'000'000;
constexpr int kMaxPngSide = 32767;  // cairo's limit for a picture

const char kChartUsage[] =
    "usage: kinhaven-cli chart FAMILY.kdf|.ged|.gdz OUT.pdf|OUT.svg|OUT.png [--pedigree N | --descendants N] [options]\n"
    "draws the tree chart: PDF pages as the program prints it, or the whole chart as one\n"
    "SVG or PNG picture as the tree window draws it\n"
    "FAMILY: a data file, a GEDCOM file, a GEDZIP file, or - for a GEDCOM file on standard\n"
    "  input; OUT - is an SVG on standard output\n"
    "--pedigree N, --descendants N: lay the chart out from person N first\n"
    "a PNG may have at most 50 million pixels (200 MB drawn) and 32767 a side; a larger chart is\n"
    "  refused: write it as PDF pages or as SVG\n"
    "the page options below apply to PDF pages; the pictures take --settings, --living,\n"
    "  --today and --quiet\n";

}  // namespace

// The tree window's spacing from its fonts, as it makes them.
TreeChart treeChart(RenderSession& s) {
    TreeChart t;
    CairoCanvas& cv = *s.measure;
    cv.selectFont(FontRole::TreeName);
    FontMetrics name = cv.fontMetrics();
    cv.selectFont(FontRole::TreeDate);
    int date = cv.fontMetrics().height;
    cv.selectFont(FontRole::TreeDetail);
    int detail = cv.fontMetrics().height;
    TreeMetrics& m = t.metrics;
    m.iNameLineHt = name.height;
    m.iDateLineHt = date;
    m.iDetailLineHt = detail;
    m.iNameCharWidth = name.aveCharWidth;
    m.iGridStepY = s.settings.iGridRows * name.height;
    m.iGridStepX = s.settings.iGridCols * name.aveCharWidth;
    m.iHGap = 5 * name.aveCharWidth;
    m.iRowPitch = 5 * name.height;
    t.settings.iBoxStyle = s.settings.iBoxStyle;
    t.settings.bUser2On = s.settings.bUser2On;
    t.settings.iBendPercent = s.settings.iBendPercent;
    t.settings.iGridCols = s.settings.iGridCols;
    t.settings.iGridRows = s.settings.iGridRows;
    return t;
}

namespace {

// The area every placed box covers with its lines under it and the
// marriage label above it, in chart coordinates.
Rect chartBounds(const Collection& c, const TreeChart& t) {
    Rect b{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
           std::numeric_limits<int>::min()};
    const TreeMetrics& m = t.metrics;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!(e.wFlags & PF_PLACED) || (e.wFlags & PF_DELETED)) continue;
        b.left = std::min(b.left, e.iPosX - t.metrics.iHGap);
        b.top = std::min(b.top, e.iPosY - 2 * m.iDateLineHt);
        b.right = std::max(b.right, e.iPosX + std::max<int>(e.iBoxWidth, treeNameWidth(c, i)));
        b.bottom = std::max(b.bottom, e.iPosY + e.iBoxHeight * 6 / 5 + m.iDateLineHt + 2 * m.iDetailLineHt);
    }
    if (b.left > b.right) return {0, 0, 0, 0};
    return b;
}

// Sets the view to the whole chart with its margin; the picture's size.
std::pair<int, int> frameWholeChart(const Collection& c, TreeChart& t) {
    // A margin of two name lines round the boxes.
    const int margin = 2 * t.metrics.iNameLineHt;
    Rect b = chartBounds(c, t);
    int width = std::max(1, b.width() + 2 * margin), height = std::max(1, b.height() + 2 * margin);
    t.view.iHScrollPos = b.left - margin;
    t.view.iVScrollPos = b.top - margin;
    t.view.iClientWidth = width;
    t.view.iClientHeight = height;
    return {width, height};
}

int drawPicture(const char* command, RenderSession& s, TreeChart& t, OutputKind kind, const std::string& out) {
    Collection& c = s.fam.c;
    auto [width, height] = frameWholeChart(c, t);
    if (kind == OutputKind::Png &&
        (width > kMaxPngSide || height > kMaxPngSide || int64_t(width) * height > kMaxPngPixels))
        return failWith(command, "the chart is " + std::to_string(width) + " x " + std::to_string(height) +
                                     " pixels, more than a PNG picture may have (" +
                                     std::to_string(kMaxPngPixels / 1000000) + " million pixels, " +
                                     std::to_string(kMaxPngSide) + " a side); write it as PDF pages or as SVG");
    std::string error;
    bool written = false;
    if (kind == OutputKind::Svg) {
        written = writeWholeFile(out, chartSvg(s, t), &error);
    } else {
        BuiltinStrings strings;
        FixedDateSettings dates(0, "/");
        int current = c.iCurrent;
        c.iCurrent = 0;  // no underline on the picture
        OutputFile file(out, kind, width, height, 1.0);
        if (file.ok()) {
            CairoCanvas canvas(file.context(), s.screenFonts, Rect{0, 0, width, height});
            dropline(c, t, canvas, dates, strings);
            canvas.flush();
        }
        c.iCurrent = int16_t(current);
        written = file.finish();
        error = file.error();
    }
    if (!written) return cannotWrite(command, out, error);
    return kSucceeded;
}

}  // namespace

std::string chartSvg(RenderSession& s, TreeChart& t) {
    Collection& c = s.fam.c;
    auto [width, height] = frameWholeChart(c, t);
    BuiltinStrings strings;
    FixedDateSettings dates(0, "/");
    int current = c.iCurrent;
    c.iCurrent = 0;  // no underline on the picture
    SvgCanvas canvas(s.screenFonts, width, height);
    dropline(c, t, canvas, dates, strings);
    c.iCurrent = int16_t(current);
    return canvas.finish();
}

int runChart(const std::vector<std::string>& args) {
    const char* command = "chart";
    CommandLine cl(command, kChartUsage, args);
    if (cl.helpAsked()) {
        cl.help();
        std::fputs(kPageOptionsHelp, stdout);
        return kSucceeded;
    }
    cl.refuse("--person", "does not apply to chart (--pedigree N or --descendants N choose the person)");
    cl.refuse("--range", "does not apply to chart");
    RenderOptions o;
    parseRenderOptions(cl, o);
    if (!cl.finish(2, 2)) return cl.usageError();
    o.positional = cl.positional();
    if (o.pedigree && o.descendants) cl.wrong("--pedigree and --descendants exclude each other");
    OutputKind kind = OutputKind::Svg;
    const std::string out = o.positional[1];
    if (out != "-" && !outputKindOf(out, &kind)) cl.wrong("'" + out + "' does not end in .pdf, .svg or .png");
    if (std::string why = familyInputProblem(o.positional[0]); !why.empty()) cl.wrong(why);
    if (!cl.ok()) return cl.usageError();
    // openFamily reads the family from positional[1]; the chart has no report name.
    o.positional.insert(o.positional.begin(), "chart");
    RenderSession s;
    if (!openFamily(command, o, s)) return kFailed;
    std::string why;
    if (kind == OutputKind::Pdf && !marginsLeaveText(o, s.print.bPortrait, &why)) {
        cl.wrong(why);
        return cl.usageError();
    }
    Collection& c = s.fam.c;
    TreeChart t = treeChart(s);
    if (int root = o.pedigree ? *o.pedigree : o.descendants ? *o.descendants : 0) {
        if (!c.livePerson(root))
            return failWith(command, "there is no person " + std::to_string(root) + " in '" + s.input + "'");
        StderrMessages ui;
        BuiltinStrings strings;
        FixedDateSettings dates(0, "/");
        auto listLine = [&](const Collection& col, int id) {
            return personListLine(col, id, s.settings.bSurnameFirst, s.settings.iMiddleMode, s.settings.bShowId, dates,
                                  strings);
        };
        int16_t ok = o.pedigree ? pedigree(c, t, ui, root, listLine) : descend(c, t, ui, root, listLine);
        if (!ok) return s.fam.fail(command);
    }
    if (kind == OutputKind::Pdf) return printReport(command, *findReport("chart"), s, o, out);
    return drawPicture(command, s, t, kind, out);
}

}  // namespace kh::cli
