// Chart printout: the tree chart at its screen positions scaled to the
// printer, cut into a grid of pages printed row by row.
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "core/printing/reports.h"
#include "core/tree/chart.h"

namespace kh {

namespace {

int roundedMulDiv(int v, int num, int den) {
    if (den == 0) return v;
    return int(std::lround(double(v) * num / den));
}

struct ChartLine {
    std::string text;
    bool dateFont;
};

}  // namespace

int16_t prtchart(ReportContext& ctx) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    const PageGeometry& g = job.geo;
    const PrintSettings& s = job.settings;

    const Rect area{0, g.rcPrtText.top, g.iPrtHorzRes - g.mmToPxX(10), g.rcPrtText.bottom};
    const int W = area.width(), H = area.height();
    cv.selectFont(FontRole::ReportName);
    const FontMetrics nameFont = cv.fontMetrics();
    const int gap = 5 * nameFont.aveCharWidth, halfGap = gap / 2;
    const int groupHeight = job.iPrtNameHt + job.iPrtDateHt + 2 * job.iPrtDetailHt;
    const int eqWidth = cv.textExtent("=").cx;

    auto nameSize = [&](int id) {
        cv.selectFont(FontRole::ReportName);
        return cv.textExtent(treeName(c, id));
    };
    auto husbandPlaced = [&](const PersonTableEntry& e) {
        return e.iHusband != 0 && c.livePerson(e.iHusband) && c.entry(e.iHusband).placed();
    };

    // Printer positions; wives of placed husbands stand beside them at
    // printer spacing.
    std::vector<std::optional<Point>> pos;
    try {
        pos.resize(size_t(c.iMaxId) + 1);
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "prtchart", 111, false);
        return 0;
    }
    int chartW = 0, chartH = 0;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.placed() || e.deleted()) continue;
        if (e.cSex == 'F' && e.iWifeSlot > 0 && husbandPlaced(e)) continue;
        int px = roundedMulDiv(e.iPosX, g.iPrtDpiX, g.iScrDpiX) + g.mmToPxX(s.iMarginLeft);
        int py = roundedMulDiv(e.iPosY, g.iPrtDpiY, g.iScrDpiY) + g.rcPrtText.top + nameFont.height;
        pos[size_t(i)] = Point{px, py};
        int w = nameSize(i).cx;
        if (e.cSex == 'M' && e.iWifeSlot > 0) {
            for (int k = 1; k <= e.iWifeSlot; ++k) {
                for (int j = 1; j <= c.iMaxId; ++j) {
                    const PersonTableEntry& wife = c.entry(j);
                    if (wife.deleted() || wife.iHusband != i || wife.iWifeSlot != k) continue;
                    if (!wife.placed() && wife.lAhnenNo == 0) continue;
                    pos[size_t(j)] = Point{px + w + gap, py};
                    w += nameSize(j).cx + gap;
                    break;
                }
            }
        }
        chartW = std::max(chartW, px + w);
        chartH = std::max(chartH, py + groupHeight);
    }

    // A page without width or height prints as one page rather than an
    // endless grid.
    int across = 1, down = 1;
    if (W > 0 && g.mmToPxX(10) + W < chartW) across = (chartW + W - 1) / W;
    if (H > 0 && H < chartH) down = (chartH + H - 1) / H;

    auto lines = [&](int id) {
        const PersonTableEntry& e = c.entry(id);
        std::vector<ChartLine> out;
        std::string dates = datesLine(e, ctx.dates, ctx.strings, "  ");
        std::string occ = getoccpn(c, id), user2 = getuser2(c, id);
        auto add = [&](char which) {
            if (which == 'd' && !dates.empty()) out.push_back({dates, true});
            if (which == 'o' && !occ.empty()) out.push_back({occ, false});
            if (which == 'u' && !user2.empty()) out.push_back({user2, false});  // whatever bUser2On says
        };
        const char* order = "d";
        switch (ctx.iBoxStyle) {
            case kBoxDatesOccupation: order = "do"; break;
            case kBoxDatesUser2: order = "du"; break;
            case kBoxDatesOccupationUser2: order = "dou"; break;
            case kBoxDatesUser2Occupation: order = "duo"; break;
            default: break;
        }
        for (const char* p = order; *p; ++p) add(*p);
        return out;
    };
    auto parentBottom = [&](int id, Point p) {
        int y = p.y + roundedMulDiv(nameSize(id).cy, 6, 5);
        for (const ChartLine& l : lines(id)) y += l.dateFont ? job.iPrtDateHt : job.iPrtDetailHt;
        return y;
    };
    const int straight = g.mmToPxX(3);

    for (int row = 1; row <= down; ++row) {
        for (int colm = 1; colm <= across; ++colm) {
            const int dx = -(colm - 1) * W, dy = -(row - 1) * H;
            // A cancelled job still starts and ends its pages; the printer
            // driver drops them.
            job.device.startPage();
            job.bPageOpen = true;
            if (g.bPrtFrameRule) job.PrtRule(true);
            cv.selectFont(FontRole::ReportName);
            if (row == 1 && colm == 1 && s.bChartCaption) {
                std::unique_ptr<RecordBuffer> buf;
                try {
                    buf = newRecordBuffer();
                } catch (const std::bad_alloc&) {
                    c.errors.FatalError(IDS_NOMEMORY, "prtchart", 219, false);
                    return 0;
                }
                if (readkdf(c, *buf, 0)) {
                    std::string caption = FamilyRecord(*buf).text2();
                    if (!caption.empty()) cv.textOut(0, g.rcPrtText.top, caption);
                }
            }
            for (int i = 1; i <= c.iMaxId; ++i) {
                if (job.gbPrtAbort()) break;
                const PersonTableEntry& e = c.entry(i);
                if (!e.placed() || e.deleted() || !pos[size_t(i)]) continue;
                const int x = pos[size_t(i)]->x + dx, y = pos[size_t(i)]->y + dy;
                TextSize nm = nameSize(i);
                cv.textOut(x, y, treeName(c, i));
                const int w = nm.cx, h = nm.cy;

                if (husbandPlaced(e)) {
                    std::string label = marriageLabel(e, ctx.dates, ctx.strings);
                    if (!label.empty()) {
                        cv.selectFont(FontRole::ReportDate);
                        cv.textOut(x - cv.textExtent(label).cx / 2 - halfGap, y - (3 * job.iPrtDateHt) / 2, label);
                    }
                    cv.selectFont(FontRole::ReportName);
                    cv.textOut(x - (eqWidth / 2 + halfGap), y, "=");
                }

                int ly = y + roundedMulDiv(h, 6, 5);
                for (const ChartLine& l : lines(i)) {
                    cv.selectFont(l.dateFont ? FontRole::ReportDate : FontRole::ReportDetail);
                    cv.textOut(x + (w - cv.textExtent(l.text).cx) / 2, ly, l.text);
                    ly += l.dateFont ? job.iPrtDateHt : job.iPrtDetailHt;
                }

                auto at = [&](int id) -> std::optional<Point> {
                    if (!c.livePerson(id) || !c.entry(id).placed() || !pos[size_t(id)]) return std::nullopt;
                    return Point{pos[size_t(id)]->x + dx, pos[size_t(id)]->y + dy};
                };
                std::optional<Point> mother = at(e.iMother), father = at(e.iFather);
                if (mother || father) {
                    Point parent;
                    if (mother && father && c.entry(e.iMother).iHusband == e.iFather)
                        parent = {mother->x - halfGap, mother->y + nameSize(e.iMother).cy};
                    else if (mother)
                        parent = {mother->x + nameSize(e.iMother).cx / 2, parentBottom(e.iMother, *mother)};
                    else
                        parent = {father->x + nameSize(e.iFather).cx / 2, parentBottom(e.iFather, *father)};
                    Point child{x + w / 2, y - h / 8};
                    if (std::abs(child.x - parent.x) <= straight) child.x = parent.x;
                    int bend = parent.y + roundedMulDiv(child.y - parent.y, ctx.iBendPercent, 100);
                    cv.selectPen(e.wFlags & PF_SOLIDLINE ? PenKind::Solid : PenKind::Dotted);
                    cv.moveTo(child.x, child.y);
                    cv.lineTo(child.x, bend);
                    cv.lineTo(parent.x, bend);
                    cv.lineTo(parent.x, parent.y);
                    cv.selectPen(PenKind::Solid);
                    if (!(e.wFlags & PF_NOSTROKE)) {
                        cv.moveTo(child.x - nameFont.aveCharWidth / 2, child.y);
                        cv.lineTo(child.x + nameFont.aveCharWidth / 2, child.y - nameFont.height);
                    }
                }
                cv.selectFont(FontRole::ReportName);
            }
            if (row == down && colm == 1) {
                cv.selectFont(FontRole::ReportName);
                std::string foot = "Kinhaven " + job.szVersion;
                if (s.bFootFileName) foot += "  " + baseFileName(job.szFileName);
                if (s.bFootDate) foot += "  " + job.gszPrtDate;
                if (s.bFootTime) foot += "  " + job.gszPrtTime;
                cv.textOut(0, area.bottom - nameFont.height, foot);
            }
            if (g.bPrtFrameRule) job.PrtRule(false);
            job.device.endPage();
            job.bPageOpen = false;
        }
    }
    return 1;
}

}  // namespace kh
