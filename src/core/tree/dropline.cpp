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

bool onChart(const Collection& c, int id) { return c.validId(id) && c.entry(id).placed() && !c.entry(id).deleted(); }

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

namespace {

// The lines under a person's name, from the table's fields: dates when any
// date of the dates line is set, a detail line for each listed field that
// holds text.
int linesUnder(const PersonTableEntry& e, const std::vector<Line>& lines, const TreeSettings& st,
               const TreeMetrics& m) {
    int h = 0;
    for (Line l : lines) {
        if (l == Line::Dates) {
            if (hasDates(e)) h += m.iDateLineHt;
        } else if (l == Line::Occupation ? e.szOccupation[0] != 0 : st.bUser2On && e.szUser2[0] != 0) {
            h += m.iDetailLineHt;
        }
    }
    return h;
}

}  // namespace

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

    ChartTextCache& cache = t.texts;
    cache.begin(c,
                {c.iMiddleMode,
                 c.bShowId,
                 ds.dateOrder(),
                 ds.dateSeparator(),
                 {nameFont.height, nameFont.ascent, nameFont.descent, nameFont.externalLeading, nameFont.aveCharWidth},
                 eqWidth});
    const std::vector<Line> lines = styleLines(st.iBoxStyle);
    const size_t n = size_t(std::max<int>(c.iMaxId, 0)) + 1;
    std::vector<ChartTextCache::Widths> width(n);
    std::vector<char> known(n, 0);       // widths from an earlier paint
    std::vector<char> shown(n, 0);       // the person's texts are drawn
    std::vector<int> linesHeight(n, 0);  // height of the lines under each name
    auto drawn = [&](int i) { return c.entry(i).placed() && !c.entry(i).deleted(); };
    auto left = [&](const PersonTableEntry& e) { return e.iPosX - v.iHScrollPos; };
    auto top = [&](const PersonTableEntry& e) { return e.iPosY - v.iVScrollPos; };
    auto married = [&](const PersonTableEntry& e) { return e.iHusband != 0 && onChart(c, e.iHusband); };

    // Everything a person draws lies in this rectangle, with a character's
    // width to spare for overhanging glyphs.
    auto extent = [&](const PersonTableEntry& e, const ChartTextCache::Widths& w, int under) {
        const int l = left(e), tp = top(e), widest = std::max({w.dates, w.occupation, w.user2});
        Rect r{std::min(l, l + (w.name - widest) / 2), tp, std::max(l + w.name, l + (w.name + widest + 1) / 2),
               tp + std::max<int>(e.iBoxHeight, nameFont.height) + e.iBoxHeight / 5 + under};
        if (e.iHusband != 0) {
            r.left = std::min(r.left, l - halfGap - std::max(eqWidth, w.label) / 2 - 1);
            r.top = tp - (3 * m.iDateLineHt) / 2;
        }
        const int spare = nameFont.aveCharWidth + 2;
        return Rect{r.left - spare, r.top - spare, r.right + spare, r.bottom + spare};
    };
    bool detailMeasured = false;
    std::vector<int> unknown;  // persons whose widths no earlier paint stored
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i)) continue;
        const PersonTableEntry& e = c.entry(i);
        linesHeight[size_t(i)] = linesUnder(e, lines, st, m);
        if (const ChartTextCache::Widths* w = cache.find(c, i)) {
            width[size_t(i)] = *w;
            known[size_t(i)] = 1;
        } else {
            unknown.push_back(i);
        }
    }
    // The others are measured first, a font at a time, and stored: then
    // every person drawn is one whose texts reach the paint area, also on
    // the first paint of a large chart.
    auto measured = [&](const std::string& text) { return text.empty() ? 0 : cv.textExtent(text).cx; };
    for (int i : unknown) width[size_t(i)].name = measured(treeName(c, i));
    if (!unknown.empty()) cv.selectFont(fonts.date);
    for (int i : unknown) {
        const PersonTableEntry& e = c.entry(i);
        width[size_t(i)].label = measured(marriageLabel(e, ds, strings));
        width[size_t(i)].dates = measured(datesLine(e, ds, strings));
    }
    for (int i : unknown) {
        const std::string occ = getoccpn(c, i), user2 = getuser2(c, i);
        if (occ.empty() && user2.empty()) continue;
        if (!detailMeasured) cv.selectFont(fonts.detail);
        detailMeasured = true;
        width[size_t(i)].occupation = measured(occ);
        width[size_t(i)].user2 = measured(user2);
    }
    for (int i : unknown) {
        cache.store(c, i, width[size_t(i)]);
        known[size_t(i)] = 1;
    }
    if (!unknown.empty()) cv.selectFont(fonts.name);
    for (int i = 1; i <= c.iMaxId; ++i)
        if (drawn(i)) shown[size_t(i)] = cv.rectVisible(extent(c.entry(i), width[size_t(i)], linesHeight[size_t(i)]));
    auto measure = [&](int i, int ChartTextCache::Widths::*field, const std::string&) {
        return width[size_t(i)].*field;
    };

    // Names, "=" markers and the current person's underline.
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i) || !shown[size_t(i)]) continue;
        const PersonTableEntry& e = c.entry(i);
        if (married(e)) cv.textOut(left(e) - eqWidth / 2 - halfGap, top(e), "=");
        const std::string name = treeName(c, i);
        const int nw = measure(i, &ChartTextCache::Widths::name, name);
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
        if (!drawn(i) || !shown[size_t(i)]) continue;
        const PersonTableEntry& e = c.entry(i);
        const std::string label = marriageLabel(e, ds, strings);
        const int lw = measure(i, &ChartTextCache::Widths::label, label);
        if (married(e) && !label.empty())
            cv.textOut(left(e) - lw / 2 - halfGap, top(e) - (3 * m.iDateLineHt) / 2, label);
        const std::string d = datesLine(e, ds, strings);
        const int dw = measure(i, &ChartTextCache::Widths::dates, d);
        if (d.empty()) continue;
        cv.textOut(left(e) + (width[size_t(i)].name - dw) / 2, top(e) + e.iBoxHeight + e.iBoxHeight / 5, d);
    }

    // Detail lines, under the dates line in the order of the box style.
    bool detailFont = false;
    auto useDetailFont = [&] {
        if (!detailFont) cv.selectFont(fonts.detail);
        detailFont = true;
    };
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!drawn(i) || !shown[size_t(i)]) continue;
        const PersonTableEntry& e = c.entry(i);
        int y = top(e) + e.iBoxHeight + e.iBoxHeight / 5 + (hasDates(e) ? m.iDateLineHt : 0);
        for (Line l : lines) {
            if (l == Line::Dates || (l == Line::User2 && !st.bUser2On)) continue;
            const std::string text = l == Line::Occupation ? getoccpn(c, i) : getuser2(c, i);
            if (text.empty()) continue;
            useDetailFont();
            const int w = measure(
                i, l == Line::Occupation ? &ChartTextCache::Widths::occupation : &ChartTextCache::Widths::user2, text);
            cv.textOut(left(e) + (width[size_t(i)].name - w) / 2, y, text);
            y += m.iDetailLineHt;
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
        int cx = left(e) + width[size_t(i)].name / 2;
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
            px = left(c.entry(e.iFather)) + width[size_t(e.iFather)].name / 2;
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
