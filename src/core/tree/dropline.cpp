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

struct BoxLine {
    std::string text;
    bool dateFont = false;
};

// The lines drawn under a person's name.
std::vector<BoxLine> boxLines(const Collection& c, const TreeSettings& s, int id, const DateSettings& ds,
                              const Strings& strings) {
    std::vector<BoxLine> out;
    for (Line l : styleLines(s.iBoxStyle)) {
        if (l == Line::Dates) {
            std::string d = datesLine(c.entry(id), ds, strings);
            if (!d.empty()) out.push_back({d, true});
        } else if (l == Line::Occupation) {
            std::string o = getoccpn(c, id);
            if (!o.empty()) out.push_back({o, false});
        } else if (s.bUser2On) {
            std::string u = getuser2(c, id);
            if (!u.empty()) out.push_back({u, false});
        }
    }
    return out;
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

void dropline(const Collection& c, const TreeChart& t, Canvas& cv, const DateSettings& profileDates,
              const Strings& strings, const DroplineFonts& fonts) {
    const PaintDateSettings ds(profileDates);
    const TreeMetrics& m = t.metrics;
    const TreeView& v = t.view;
    cv.selectFont(fonts.name);
    const int eqWidth = cv.textExtent("=").cx;
    const FontMetrics nameFont = cv.fontMetrics();
    const int halfGap = m.iHGap / 2;
    cv.selectPen(PenKind::Solid);

    auto nameWidth = [&](int id) {
        cv.selectFont(fonts.name);
        return cv.textExtent(treeName(c, id)).cx;
    };
    // Where a drop line leaves a parent: under the parent's last line.
    auto parentBottom = [&](int id) {
        const PersonTableEntry& p = c.entry(id);
        int y = p.iPosY - v.iVScrollPos + roundedMulDiv(p.iBoxHeight, 6, 5);
        for (const BoxLine& l : boxLines(c, t.settings, id, ds, strings))
            y += l.dateFont ? m.iDateLineHt : m.iDetailLineHt;
        return y;
    };

    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.placed() || e.deleted()) continue;
        const int left = e.iPosX - v.iHScrollPos;
        const int top = e.iPosY - v.iVScrollPos;
        const int bottom = top + e.iBoxHeight;

        if (e.iHusband != 0 && onChart(c, e.iHusband)) {
            std::string label = marriageLabel(e, ds, strings);
            if (!label.empty()) {
                cv.selectFont(fonts.date);
                int w = cv.textExtent(label).cx;
                cv.textOut(left - w / 2 - halfGap, top - (3 * m.iDateLineHt) / 2, label);
            }
            cv.selectFont(fonts.name);
            cv.textOut(left - eqWidth / 2 - halfGap, top, "=");
        }

        cv.selectFont(fonts.name);
        const std::string name = treeName(c, i);
        const int nw = cv.textExtent(name).cx;
        cv.textOut(left, top, name);
        if (c.iCurrent == i) {
            cv.moveTo(left, bottom);
            cv.lineTo(left + nw - 1, bottom);
        }

        int y = bottom + e.iBoxHeight / 5;
        for (const BoxLine& l : boxLines(c, t.settings, i, ds, strings)) {
            cv.selectFont(l.dateFont ? fonts.date : fonts.detail);
            int w = cv.textExtent(l.text).cx;
            cv.textOut(left + (nw - w) / 2, y, l.text);
            y += l.dateFont ? m.iDateLineHt : m.iDetailLineHt;
        }

        // A parent that is deleted is not on the chart, whatever its flags say.
        const bool mother = e.iMother != 0 && onChart(c, e.iMother);
        const bool father = e.iFather != 0 && onChart(c, e.iFather);
        if (!mother && !father) continue;
        int cx = left + nw / 2;
        const int cy = top - e.iBoxHeight / 8;
        int px, py;
        if (mother) {
            const PersonTableEntry& mo = c.entry(e.iMother);
            const int mLeft = mo.iPosX - v.iHScrollPos, mTop = mo.iPosY - v.iVScrollPos;
            if (father && mo.iHusband == e.iFather) {
                px = mLeft - halfGap;
                py = mTop + mo.iBoxHeight;
            } else {
                px = mLeft + mo.iBoxWidth / 2;
                py = parentBottom(e.iMother);
            }
        } else {
            const PersonTableEntry& fa = c.entry(e.iFather);
            px = fa.iPosX - v.iHScrollPos + nameWidth(e.iFather) / 2;
            py = parentBottom(e.iFather);
        }
        if (std::abs(px - cx) <= 3) cx = px;
        const int bend = py + roundedMulDiv(cy - py, t.settings.iBendPercent, 100);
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
