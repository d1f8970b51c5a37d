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
    constexpr int kMaxSide = 32767;  // cairo's limit for a picture
    if (kind == OutputKind::Png && (width > kMaxSide || height > kMaxSide))
        return failWith(command, "the chart is " + std::to_string(width) + " x " + std::to_string(height) +
                                     " pixels, too large for a PNG picture; write SVG or PDF");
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
    if (!written) return failWith(command, "cannot write '" + out + "': " + error);
    return 0;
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
    static const char kUsage[] =
        "usage: kinhaven-cli chart FAMILY.kdf|.ged OUT.pdf|OUT.svg|OUT.png [--pedigree N | --descendants N]\n"
        "       [--living show|name|leave-out] [--today YYYY-MM-DD] [the options of print]\n";
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    RenderOptions o;
    if (!parseRenderOptions(command, args, o)) return 1;
    if (o.positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;  // a wrong command line
    }
    if (o.pedigree && o.descendants) return failWith(command, "--pedigree and --descendants exclude each other");
    // openFamily reads the family from positional[1]; the chart has no report name.
    o.positional.insert(o.positional.begin(), "chart");
    const std::string out = o.positional[2];
    OutputKind kind;
    if (!outputKindOf(out, &kind)) return failWith(command, "'" + out + "' does not end in .pdf, .svg or .png");
    RenderSession s;
    if (!openFamily(command, o, s)) return 1;
    Collection& c = s.fam.c;
    TreeChart t = treeChart(s);
    if (int root = o.pedigree ? *o.pedigree : o.descendants ? *o.descendants : 0) {
        if (!c.livePerson(root))
            return failWith(command, "there is no person " + std::to_string(root) + " in '" + s.input + "'");
        StderrMessages ui;
        BuiltinStrings strings;
        FixedDateSettings dates(0, "/");
        auto listLine = [&](const Collection& col, int id) {
            return personListLine(col, id, s.settings.bSurnameFirst, s.settings.iMiddleMode, s.settings.bShowId,
                                  dates, strings);
        };
        int16_t ok = o.pedigree ? pedigree(c, t, ui, root, listLine) : descend(c, t, ui, root, listLine);
        if (!ok) return s.fam.fail(command);
    }
    if (kind == OutputKind::Pdf) return printReport(command, *findReport("chart"), s, o, out);
    return drawPicture(command, s, t, kind, out);
}

}  // namespace kh::cli
