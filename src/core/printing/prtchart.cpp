// Chart printout: the tree chart at its screen positions scaled to the
// printer, cut into a grid of pages printed row by row. Each page draws only
// the persons and drop lines that can reach it, so that a page costs what
// it shows.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/printing/reports.h"
#include "core/tree/chart.h"

namespace kh {

namespace {

// Rounds halves away from zero and works in double, so that the product cannot overflow an int;
// negative positions scale the same way. A zero den returns v unscaled. With a name height of 7, 7
// * 6 / 5 = 8.4 gives 8.
int roundedMulDiv(int v, int num, int den) {
    if (den == 0) return v;
    return int(std::lround(double(v) * num / den));
}

// Rectangles that merely share an edge do not meet, since the comparisons are strict.
bool meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
Rect moved(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

struct ChartLine {
    std::string text;
    bool dateFont;
    // Stays 0 until linesOf has measured the text in its own font.
    int width;
};

// What one person prints, at its printer position on the whole chart.
struct PrintedPerson {
    bool printed = false;
    Point pos;
    std::string name;
    TextSize nameSize;
    std::vector<ChartLine> lines;
    // Sum of the line heights in lines; measure adds to it, so measure may run once per object.
    int linesHeight = 0;
    bool married = false;  // a wife beside her placed husband: the marker
    std::string label;
    int labelWidth = 0;
    Rect extent;  // everything above, with room to spare
    bool hasDropLine = false;
    // Both ends and the bend are positions on the whole chart; printDropLine shifts them to the
    // page.
    Point child, parent;
    int bend = 0;
    Rect lineExtent;
};

// The steps depend on each other: placeGroups sizes people_ and sets positions and the chart's
// size, measure needs those positions, pageGrid needs the size, and printPages uses the results of
// all three. The page loop only shifts stored values by a page offset and measures nothing again.
class ChartPrintout {
public:
    explicit ChartPrintout(ReportContext& ctx);
    bool placeGroups();
    void measure();
    void pageGrid();
    bool printPages();

private:
    bool husbandPlaced(const PersonTableEntry& e) const {
        return e.iHusband != 0 && c_.livePerson(e.iHusband) && c_.entry(e.iHusband).placed();
    }
    // Leaves the name font selected, so a caller that needs another font must select it
    // afterwards.
    TextSize nameSize(int id) {
        cv_.selectFont(FontRole::ReportName);
        return cv_.textExtent(treeName(c_, id));
    }
    std::vector<ChartLine> linesOf(int id);
    void dropLine(int id);
    bool printPage(int row, int col);
    void printPerson(int id, int dx, int dy);
    void printDropLine(int id, int dx, int dy);

    ReportContext& ctx_;
    Collection& c_;
    PrintJob& job_;
    Canvas& cv_;
    const PageGeometry& g_;
    const PrintSettings& s_;
    Rect area_;
    int W_, H_;
    FontMetrics nameFont_;
    int gap_, halfGap_, groupHeight_, eqWidth_, straight_;
    // Indexed by person id; slot 0 is unused.
    std::vector<PrintedPerson> people_;
    int chartW_ = 0, chartH_ = 0;
    int across_ = 1, down_ = 1;
    Rect page_;  // what a page can show: the device's page and its margins
};

ChartPrintout::ChartPrintout(ReportContext& ctx)
    : ctx_(ctx), c_(ctx.c), job_(ctx.job), cv_(ctx.job.canvas), g_(ctx.job.geo), s_(ctx.job.settings) {
    area_ = {0, g_.rcPrtText.top, g_.iPrtHorzRes - g_.mmToPxX(10), g_.rcPrtText.bottom};
    W_ = area_.width();
    H_ = area_.height();
    cv_.selectFont(FontRole::ReportName);
    nameFont_ = cv_.fontMetrics();
    gap_ = 5 * nameFont_.aveCharWidth;
    halfGap_ = gap_ / 2;
    // One name line, one date line and two detail lines, which is the most that linesOf returns
    // for a person.
    groupHeight_ = job_.iPrtNameHt + job_.iPrtDateHt + 2 * job_.iPrtDetailHt;
    // Measured while the name font is still selected, the font in which printPerson draws the
    // sign.
    eqWidth_ = cv_.textExtent("=").cx;
    // Drop lines whose ends are at most this far apart sideways are drawn straight.
    straight_ = g_.mmToPxX(3);
    // Drawing beyond the printable area may still land in the sheet's
    // margins; nothing lands further out than this.
    const int marginX = g_.mmToPxX(25), marginY = g_.mmToPxY(25);
    const int right = std::max({g_.iPrtHorzRes, g_.rcPrtFrame.right, area_.right});
    const int bottom = std::max({g_.iPrtVertRes, g_.rcPrtFrame.bottom, area_.bottom});
    page_ = {-marginX, -marginY, right + marginX, bottom + marginY};
}

// Printer positions; wives of placed husbands stand beside them at printer
// spacing.
bool ChartPrintout::placeGroups() {
    people_.resize(size_t(std::max<int>(c_.iMaxId, 0)) + 1);
    for (int i = 1; i <= c_.iMaxId; ++i) {
        const PersonTableEntry& e = c_.entry(i);
        if (!e.placed() || e.deleted()) continue;
        // Such a wife gets her position from her husband's turn in this loop, whether his id is
        // lower or higher than hers.
        if (e.cSex == 'F' && e.iWifeSlot > 0 && husbandPlaced(e)) continue;
        int px = roundedMulDiv(e.iPosX, g_.iPrtDpiX, g_.iScrDpiX) + g_.mmToPxX(s_.iMarginLeft);
        // The extra name line keeps the top line of the text area free, where printPage puts the
        // caption on the first page.
        int py = roundedMulDiv(e.iPosY, g_.iPrtDpiY, g_.iScrDpiY) + g_.rcPrtText.top + nameFont_.height;
        people_[size_t(i)].printed = true;
        people_[size_t(i)].pos = {px, py};
        int w = nameSize(i).cx;
        if (e.cSex == 'M' && e.iWifeSlot > 0) {
            // Wives are placed in slot order, each after the widths already used. With px 100, a
            // name 200 wide and a gap of 50, the first wife stands at 350; if her name is 180
            // wide, w becomes 430 and the second stands at 580. A slot without a match leaves no
            // hole, and the break takes the lowest id if two share a slot.
            for (int k = 1; k <= e.iWifeSlot; ++k) {
                for (int j = 1; j <= c_.iMaxId; ++j) {
                    const PersonTableEntry& wife = c_.entry(j);
                    if (wife.deleted() || wife.iHusband != i || wife.iWifeSlot != k) continue;
                    if (!wife.placed() && wife.lAhnenNo == 0) continue;
                    people_[size_t(j)].printed = true;
                    people_[size_t(j)].pos = {px + w + gap_, py};
                    w += nameSize(j).cx + gap_;
                    break;
                }
            }
        }
        // A right edge counted from printer x 0, so the left margin is part of it.
        chartW_ = std::max(chartW_, px + w);
        chartH_ = std::max(chartH_, py + groupHeight_);
    }
    return true;
}

std::vector<ChartLine> ChartPrintout::linesOf(int id) {
    const PersonTableEntry& e = c_.entry(id);
    std::vector<ChartLine> out;
    std::string dates = datesLine(e, ctx_.dates, ctx_.strings, "  ");
    std::string occ = getoccpn(c_, id), user2 = getuser2(c_, id);
    auto add = [&](char which) {
        if (which == 'd' && !dates.empty()) out.push_back({dates, true, 0});
        if (which == 'o' && !occ.empty()) out.push_back({occ, false, 0});
        if (which == 'u' && !user2.empty()) out.push_back({user2, false, 0});  // whatever bUser2On says
    };
    // One letter per line, printed in this order: "duo" gives dates, second user field,
    // occupation. An empty text takes no line, so the lines below move up.
    const char* order = "d";
    switch (ctx_.iBoxStyle) {
        case kBoxDatesOccupation: order = "do"; break;
        case kBoxDatesUser2: order = "du"; break;
        case kBoxDatesOccupationUser2: order = "dou"; break;
        case kBoxDatesUser2Occupation: order = "duo"; break;
        default: break;
    }
    for (const char* p = order; *p; ++p) add(*p);
    // Each width must come from the font that printPerson selects for the line, or the line would
    // not be centred under the name.
    for (ChartLine& l : out) {
        cv_.selectFont(l.dateFont ? FontRole::ReportDate : FontRole::ReportDetail);
        l.width = cv_.textExtent(l.text).cx;
    }
    return out;
}

// Each person's texts, sizes and drop line, once for all pages.
void ChartPrintout::measure() {
    for (int i = 1; i <= c_.iMaxId; ++i) {
        PrintedPerson& p = people_[size_t(i)];
        const PersonTableEntry& e = c_.entry(i);
        // The drop line loop below and printPage make the same tests; a slot that fails them has
        // no measured sizes and must not be drawn.
        if (!p.printed || !e.placed() || e.deleted()) continue;
        p.name = treeName(c_, i);
        p.nameSize = nameSize(i);
        p.lines = linesOf(i);
        for (const ChartLine& l : p.lines) p.linesHeight += l.dateFont ? job_.iPrtDateHt : job_.iPrtDetailHt;
        p.married = husbandPlaced(e);
        if (p.married) {
            p.label = marriageLabel(e, ctx_.dates, ctx_.strings);
            cv_.selectFont(FontRole::ReportDate);
            if (!p.label.empty()) p.labelWidth = cv_.textExtent(p.label).cx;
        }
        const int x = p.pos.x, y = p.pos.y, w = p.nameSize.cx, h = p.nameSize.cy;
        int widest = 0;
        for (const ChartLine& l : p.lines) widest = std::max(widest, l.width);
        // The lines are centred under the name, so a wider line sticks out on both sides. With x
        // 100, w 200 and widest 300 the extent runs from 50 to 350; the + 1 rounds the right side
        // up. The bottom uses the same 6/5 step below the name as printPerson.
        Rect r{std::min(x, x + (w - widest) / 2), y, std::max(x + w, x + (w + widest + 1) / 2),
               y + std::max(h, roundedMulDiv(h, 6, 5) + p.linesHeight)};
        if (p.married) {
            // These offsets mirror where printPerson puts the label and the "="; a change there
            // has to be made here too.
            r.left = std::min(r.left, x - std::max(p.labelWidth, eqWidth_) / 2 - halfGap_ - 1);
            r.top = y - (3 * job_.iPrtDateHt) / 2;
        }
        // The extent decides whether a page draws the person at all: one too large costs a
        // needless call, one too small would cut text off at a page edge.
        const int spare = nameFont_.aveCharWidth + nameFont_.height;
        p.extent = {r.left - spare, r.top - spare, r.right + spare, r.bottom + spare};
    }
    // A second pass, because dropLine reads the parents' name sizes and line heights, and a parent
    // may have a higher id than the child.
    for (int i = 1; i <= c_.iMaxId; ++i)
        if (people_[size_t(i)].printed && c_.entry(i).placed() && !c_.entry(i).deleted()) dropLine(i);
}

// Finds where the line to the parents starts, bends and ends. A person with neither parent on the
// printout keeps hasDropLine false.
void ChartPrintout::dropLine(int id) {
    PrintedPerson& p = people_[size_t(id)];
    const PersonTableEntry& e = c_.entry(id);
    auto at = [&](int parent) -> const PrintedPerson* {
        if (!c_.livePerson(parent) || !c_.entry(parent).placed() || !people_[size_t(parent)].printed) return nullptr;
        return &people_[size_t(parent)];
    };
    const PrintedPerson* mother = at(e.iMother);
    const PrintedPerson* father = at(e.iFather);
    if (!mother && !father) return;
    auto bottom = [&](const PrintedPerson& q) { return q.pos.y + roundedMulDiv(q.nameSize.cy, 6, 5) + q.linesHeight; };
    Point parent;
    // For a couple the line ends at the middle of the gap left of the mother, under the marriage
    // sign. Otherwise it ends below the mother's own lines, or below the father's if she is not on
    // the printout.
    if (mother && father && c_.entry(e.iMother).iHusband == e.iFather)
        parent = {mother->pos.x - halfGap_, mother->pos.y + mother->nameSize.cy};
    else if (mother)
        parent = {mother->pos.x + mother->nameSize.cx / 2, bottom(*mother)};
    else
        parent = {father->pos.x + father->nameSize.cx / 2, bottom(*father)};
    Point child{p.pos.x + p.nameSize.cx / 2, p.pos.y - p.nameSize.cy / 8};
    // The child's end moves, not the parent's, so that lines of several children still meet at the
    // same point.
    if (std::abs(child.x - parent.x) <= straight_) child.x = parent.x;
    p.hasDropLine = true;
    p.child = child;
    p.parent = parent;
    // 0 percent bends at the parent's height, 100 at the child's. With the parent at 1000, the
    // child at 1400 and 25 percent the bend lies at 1100.
    p.bend = parent.y + roundedMulDiv(child.y - parent.y, ctx_.iBendPercent, 100);
    // Also covers the slanted stroke of printDropLine, which rises one name font height above the
    // child's end and reaches half a character to each side.
    const int spare = nameFont_.aveCharWidth + nameFont_.height + 2;
    p.lineExtent = {std::min(child.x, parent.x) - spare, std::min({child.y, parent.y, p.bend}) - spare,
                    std::max(child.x, parent.x) + spare, std::max({child.y, parent.y, p.bend}) + spare};
}

// A page without width or height prints as one page rather than an endless
// grid.
void ChartPrintout::pageGrid() {
    // area_ ends 10 mm short of the printable width, and a chart that needs only those 10 mm more
    // stays on one page. Beyond that the division rounds up: with W_ 4600, a chart 4900 wide takes
    // two pages across.
    if (W_ > 0 && g_.mmToPxX(10) + W_ < chartW_) across_ = (chartW_ + W_ - 1) / W_;
    if (H_ > 0 && H_ < chartH_) down_ = (chartH_ + H_ - 1) / H_;
}

bool ChartPrintout::printPages() {
    for (int row = 1; row <= down_; ++row)
        for (int col = 1; col <= across_; ++col)
            if (!printPage(row, col)) return false;
    return true;
}

bool ChartPrintout::printPage(int row, int col) {
    // Moves this page's cell of the chart to the device's origin. With W_ 4600, column 3 has dx
    // -9200, so chart position 9300 prints at 100.
    const int dx = -(col - 1) * W_, dy = -(row - 1) * H_;
    // A cancelled job still starts and ends its pages; the printer driver
    // drops them.
    job_.device.startPage();
    job_.bPageOpen = true;
    if (g_.bPrtFrameRule) job_.PrtRule(true);
    cv_.selectFont(FontRole::ReportName);
    if (row == 1 && col == 1 && s_.bChartCaption) {
        std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
        // Record 0 is the family record; if it cannot be read or its text is empty, the page has
        // no caption.
        if (readkdf(c_, *buf, 0)) {
            std::string caption = FamilyRecord(*buf).text2();
            if (!caption.empty()) cv_.textOut(0, g_.rcPrtText.top, caption);
        }
    }
    for (int i = 1; i <= c_.iMaxId; ++i) {
        // Leaves only the person loop; the rest of the page is still completed, so startPage and
        // endPage stay paired.
        if (job_.aborted()) break;
        const PrintedPerson& p = people_[size_t(i)];
        if (!p.printed || !c_.entry(i).placed() || c_.entry(i).deleted()) continue;
        // Text and drop line are tested apart, since a long line can cross pages on which neither
        // the child nor the parent appears.
        const bool box = meets(moved(p.extent, dx, dy), page_);
        const bool line = p.hasDropLine && meets(moved(p.lineExtent, dx, dy), page_);
        if (!box && !line) continue;
        if (box) printPerson(i, dx, dy);
        if (line) printDropLine(i, dx, dy);
        cv_.selectFont(FontRole::ReportName);
    }
    // The foot line stands once, on the lower left page of the grid.
    if (row == down_ && col == 1) {
        cv_.selectFont(FontRole::ReportName);
        std::string foot = "Kinhaven " + job_.szVersion;
        if (s_.bFootFileName) foot += "  " + baseFileName(job_.szFileName);
        if (s_.bFootDate) foot += "  " + job_.gszPrtDate;
        if (s_.bFootTime) foot += "  " + job_.gszPrtTime;
        if (!job_.szFootNote.empty()) foot += "  " + job_.szFootNote;
        cv_.textOut(0, area_.bottom - nameFont_.height, foot);
    }
    if (g_.bPrtFrameRule) job_.PrtRule(false);
    job_.device.endPage();
    job_.bPageOpen = false;
    return true;
}

void ChartPrintout::printPerson(int id, int dx, int dy) {
    const PrintedPerson& p = people_[size_t(id)];
    const int x = p.pos.x + dx, y = p.pos.y + dy;
    cv_.selectFont(FontRole::ReportName);
    cv_.textOut(x, y, p.name);
    if (p.married) {
        if (!p.label.empty()) {
            cv_.selectFont(FontRole::ReportDate);
            // Centred on the middle of the gap between husband and wife, as is the "=" below.
            cv_.textOut(x - p.labelWidth / 2 - halfGap_, y - (3 * job_.iPrtDateHt) / 2, p.label);
        }
        cv_.selectFont(FontRole::ReportName);
        cv_.textOut(x - (eqWidth_ / 2 + halfGap_), y, "=");
    }
    int ly = y + roundedMulDiv(p.nameSize.cy, 6, 5);
    for (const ChartLine& l : p.lines) {
        cv_.selectFont(l.dateFont ? FontRole::ReportDate : FontRole::ReportDetail);
        // The offset is negative for a line wider than the name: a name of 200 and a line of 300
        // start it 50 to the left.
        cv_.textOut(x + (p.nameSize.cx - l.width) / 2, ly, l.text);
        ly += l.dateFont ? job_.iPrtDateHt : job_.iPrtDetailHt;
    }
}

// Runs from the child vertically to the bend, across, and vertically to the parent. If both ends
// have the same x, the middle piece has no length.
void ChartPrintout::printDropLine(int id, int dx, int dy) {
    const PrintedPerson& p = people_[size_t(id)];
    const Point child{p.child.x + dx, p.child.y + dy}, parent{p.parent.x + dx, p.parent.y + dy};
    const int bend = p.bend + dy;
    cv_.selectPen(c_.entry(id).wFlags & PF_SOLIDLINE ? PenKind::Solid : PenKind::Dotted);
    cv_.moveTo(child.x, child.y);
    cv_.lineTo(child.x, bend);
    cv_.lineTo(parent.x, bend);
    cv_.lineTo(parent.x, parent.y);
    // The stroke is solid even on a dotted line, and the pen is left solid for what is drawn next.
    cv_.selectPen(PenKind::Solid);
    if (!(c_.entry(id).wFlags & PF_NOSTROKE)) {
        cv_.moveTo(child.x - nameFont_.aveCharWidth / 2, child.y);
        cv_.lineTo(child.x + nameFont_.aveCharWidth / 2, child.y - nameFont_.height);
    }
}

}  // namespace

int16_t prtchart(ReportContext& ctx) {
    ChartPrintout chart(ctx);
    if (!chart.placeGroups()) return 0;
    chart.measure();
    chart.pageGrid();
    return chart.printPages() ? 1 : 0;
}

}  // namespace kh
