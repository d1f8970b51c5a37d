// dropline: the person boxes, marriage markers and drop lines of the chart.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/dates/date.h"
#include "core/tree/chart.h"

namespace kh {

namespace {

constexpr size_t kDatesLineMax = 29;  // a 30-character buffer

bool onChart(const Collection& c, int id) {
    return c.validId(id) && c.entry(id).placed() && !c.entry(id).deleted();
}

std::string year(DateValue v, const DateSettings& ds, const Strings& strings) {
    return FormatDate(v, YearOnly, ds, strings);
}

enum class Line { Dates, Occupation, User2 };

// The lines the box style lists, in its order.
std::vector<Line> styleLines(int iBoxStyle) {
    switch (iBoxStyle) {
        case kBoxDatesOccupation: return {Line::Dates, Line::Occupation};
        case kBoxDatesUser2: return {Line::Dates, Line::User2};
        case kBoxDatesOccupationUser2: return {Line::Dates, Line::Occupation, Line::User2};
        case kBoxDatesUser2Occupation: return {Line::Dates, Line::User2, Line::Occupation};
        default: return {Line::Dates};
    }
}

int roundedMulDiv(int v, int num, int den) { return int(std::lround(double(v) * num / den)); }

// The date order and separator, read once for a whole paint rather than for
// every date of every box.
class PaintDateSettings : public DateSettings {
public:
    explicit PaintDateSettings(const DateSettings& s) : order_(s.dateOrder()), sep_(s.dateSeparator()) {}
    int dateOrder() const override { return order_; }
    std::string dateSeparator() const override { return sep_; }

private:
    int order_;
    std::string sep_;
};

}  // namespace

std::string datesLine(const PersonTableEntry& e, const DateSettings& ds, const Strings& strings,
                      std::string_view separator) {
    if (e.dtBirth == 0 && e.dtBaptism == 0 && e.dtDeath == 0 && e.dtBurial == 0) return {};
    std::string out;
    if (e.dtBirth != 0)
        out = "b." + year(e.dtBirth, ds, strings);
    else if (e.dtBaptism != 0)
        out = "bap." + year(e.dtBaptism, ds, strings);
    if (!out.empty() && (e.dtDeath != 0 || e.dtBurial != 0)) out += separator;
    if (e.dtDeath != 0)
        out += "d." + year(e.dtDeath, ds, strings);
    else if (e.dtBurial != 0)
        out += std::string(e.wFlags & PF_BURIED ? "bur." : "cr.") + year(e.dtBurial, ds, strings);
    if (out.size() > kDatesLineMax) out.resize(kDatesLineMax);
    return out;
}

std::string marriageLabel(const PersonTableEntry& e, const DateSettings& ds, const Strings& strings) {
    if (e.dtMarriage != 0) return "m." + year(e.dtMarriage, ds, strings);
    if (e.dtDivorce != 0) return "div." + year(e.dtDivorce, ds, strings);
    return {};
}

// The persons are drawn font by font (names, then dates, then details, then
// the drop lines): black text and lines on the background come out the same
// in any order, and every change of font costs the device dearly.
void dropline(const Collection& c, const TreeChart& t, Canvas& cv, const DateSettings& profileDates,
              const Strings& strings, const DroplineFonts& fonts) {
    const PaintDateSettings ds(profileDates);
    const TreeMetrics& m = t.metrics;
    const TreeView& v = t.view;
    const TreeSettings& st = t.settings;
    cv.selectFont(fonts.name);
    const int eqWidth = cv.textExtent("=").cx;
    const FontMetrics nameFont = cv.fontMetrics();
    const int halfGap = m.iHGap / 2;
    cv.selectPen(PenKind::Solid);

    const size_t n = size_t(std::max<int>(c.iMaxId, 0)) + 1;
    std::vector<int> nameWidth(n, 0);   // this paint's name widths
    std::vector<int> linesHeight(n, 0); // height of the lines under each name
    auto drawn = [&](int i) { return c.entry(i).placed() && !c.entry(i).deleted(); };
    auto left = [&](const PersonTableEntry& e) { return e.iPosX - v.iHScrollPos; };
    auto top = [&](const PersonTableEntry& e) { return e.iPosY - v.iVScrollPos; };

    // Names, "=" markers and the current person's underline.
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i)) continue;
        const PersonTableEntry& e = c.entry(i);
        if (e.iHusband != 0 && onChart(c, e.iHusband)) cv.textOut(left(e) - eqWidth / 2 - halfGap, top(e), "=");
        const std::string name = treeName(c, i);
        const int nw = cv.textExtent(name).cx;
        nameWidth[size_t(i)] = nw;
        cv.textOut(left(e), top(e), name);
        if (c.iCurrent == i) {
            const int bottom = top(e) + e.iBoxHeight;
            cv.moveTo(left(e), bottom);
            cv.lineTo(left(e) + nw - 1, bottom);
        }
    }

    // Marriage labels and dates lines.
    cv.selectFont(fonts.date);
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i)) continue;
        const PersonTableEntry& e = c.entry(i);
        if (e.iHusband != 0 && onChart(c, e.iHusband)) {
            std::string label = marriageLabel(e, ds, strings);
            if (!label.empty()) {
                int w = cv.textExtent(label).cx;
                cv.textOut(left(e) - w / 2 - halfGap, top(e) - (3 * m.iDateLineHt) / 2, label);
            }
        }
        std::string d = datesLine(e, ds, strings);
        if (d.empty()) continue;
        int w = cv.textExtent(d).cx;
        cv.textOut(left(e) + (nameWidth[size_t(i)] - w) / 2, top(e) + e.iBoxHeight + e.iBoxHeight / 5, d);
        linesHeight[size_t(i)] = m.iDateLineHt;
    }

    // Detail lines, under the dates line in the order of the box style.
    bool detailFont = false;
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i)) continue;
        const PersonTableEntry& e = c.entry(i);
        int y = top(e) + e.iBoxHeight + e.iBoxHeight / 5 + linesHeight[size_t(i)];
        for (Line l : styleLines(st.iBoxStyle)) {
            if (l == Line::Dates || (l == Line::User2 && !st.bUser2On)) continue;
            const std::string text = l == Line::Occupation ? getoccpn(c, i) : getuser2(c, i);
            if (text.empty()) continue;
            if (!detailFont) {
                cv.selectFont(fonts.detail);
                detailFont = true;
            }
            int w = cv.textExtent(text).cx;
            cv.textOut(left(e) + (nameWidth[size_t(i)] - w) / 2, y, text);
            y += m.iDetailLineHt;
            linesHeight[size_t(i)] += m.iDetailLineHt;
        }
    }

    // Drop lines from each child up to its parents.
    auto parentBottom = [&](int id) {
        const PersonTableEntry& p = c.entry(id);
        return top(p) + roundedMulDiv(p.iBoxHeight, 6, 5) + linesHeight[size_t(id)];
    };
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i)) continue;
        const PersonTableEntry& e = c.entry(i);
        // A parent that is deleted is not on the chart, whatever its flags say.
        const bool mother = e.iMother != 0 && onChart(c, e.iMother);
        const bool father = e.iFather != 0 && onChart(c, e.iFather);
        if (!mother && !father) continue;
        int cx = left(e) + nameWidth[size_t(i)] / 2;
        const int cy = top(e) - e.iBoxHeight / 8;
        int px, py;
        if (mother) {
            const PersonTableEntry& mo = c.entry(e.iMother);
            if (father && mo.iHusband == e.iFather) {
                px = left(mo) - halfGap;
                py = top(mo) + mo.iBoxHeight;
            } else {
                px = left(mo) + mo.iBoxWidth / 2;
                py = parentBottom(e.iMother);
            }
        } else {
            px = left(c.entry(e.iFather)) + nameWidth[size_t(e.iFather)] / 2;
            py = parentBottom(e.iFather);
        }
        if (std::abs(px - cx) <= 3) cx = px;
        const int bend = py + roundedMulDiv(cy - py, st.iBendPercent, 100);
        // A child above its parents gives an upside-down rectangle; test it the
        // right way up so that such a line is drawn like any other.
        Rect bounds{std::min(px, cx) - 1, std::min(py, cy) - 1, std::max(px, cx) + 1, std::max(py, cy) + 1};
        if (!cv.rectVisible(bounds)) continue;
        cv.selectPen(e.wFlags & PF_SOLIDLINE ? PenKind::Solid : PenKind::Dotted);
        cv.moveTo(px, py);
        cv.lineTo(px, bend);
        cv.lineTo(cx, bend);
        cv.lineTo(cx, cy);
        cv.selectPen(PenKind::Solid);
        if (!(e.wFlags & PF_NOSTROKE)) {
            cv.moveTo(cx - nameFont.aveCharWidth / 2, cy);
            cv.lineTo(cx + nameFont.aveCharWidth / 2, cy - nameFont.height);
        }
    }
}

}  // namespace kh
