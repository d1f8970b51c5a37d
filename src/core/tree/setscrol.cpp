// setcurid, setscrol, setwives, RectsOverlap and the snapping rule.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/tree/chart.h"
#include "core/tree/wives_index.h"

namespace kh {

namespace {

// Arranges placed people and derives the scroll ranges from where they stand. Both forms of
// setwives share lineUpWives and differ only in where the candidates come from: a scan of the
// whole table or the prepared WivesIndex. setscrol then works on the finished positions,
// optionally moving the whole chart to its margins before it measures it. Apart from that,
// setcurid keeps the commands and buttons in step with the current person.
int16_t clamp16(long v) {
    return int16_t(std::clamp<long>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool onChart(const PersonTableEntry& e) { return e.placed() && !e.deleted(); }

}  // namespace

std::string treeName(const Collection& c, int id) { return getname(c, id, false, c.iMiddleMode, c.bShowId); }

// Only the low 16 bits count, read as signed: 0x00140064 gives 100.
int treeNameWidth(const Collection& c, int id) { return int(int16_t(getnamext(c, treeName(c, id)) & 0xFFFF)); }

void setcurid(Collection& c, Ui& ui, int id) {
    if (!c.validId(id)) id = 0;
    c.iCurrent = int16_t(id);
    if (id == 0) {
        ui.setInfo(2, "");
        for (int cmd :
             {IDM_EDITPERSON, IDM_PRINTGROUP, IDM_PRINTPERSON, IDM_PRINTAHNEN, IDM_PRINTKINSHIP, IDM_RELATIONSHIP})
            ui.enableCommand(cmd, false);
        ui.setButtonState(ID_BTN_HID, BtnDisabled);
        ui.setButtonState(ID_BTN_SEP, BtnDisabled);
        return;
    }
    const PersonTableEntry& e = c.entry(id);
    ui.setInfo(2, std::to_string(id));
    ui.enableCommand(IDM_EDITPERSON, true);
    ui.enableCommand(IDM_PRINTPERSON, true);
    ui.enableCommand(IDM_PRINTAHNEN, true);
    ui.enableCommand(IDM_PRINTKINSHIP, true);
    ui.enableCommand(IDM_RELATIONSHIP, true);
    ui.setButtonState(ID_BTN_HID, BtnUp);
    // A man's iWifeSlot is the highest wife number that lineUpWives looks for, so 2 or more turns
    // the command off.
    bool family = e.cSex == 'F' || (e.cSex == 'M' && e.iWifeSlot <= 1);
    ui.enableCommand(IDM_PRINTGROUP, family);
    ui.setButtonState(ID_BTN_SEP, e.cSex == 'F' && e.iHusband != 0 ? BtnUp : BtnDisabled);
}

// With a step of 10, 25 goes to 20 and 26 to 30. A negative v has no positive remainder and always
// goes down: -3 gives -10.
int snapToGrid(int v, int step) {
    if (step <= 0) return v;
    double q = double(v) / double(step);
    double r = v % step > step / 2 ? std::ceil(q) : std::floor(q);
    return int(double(step) * r);
}

void setscrol(Collection& c, TreeChart& t, bool normalise) {
    const TreeMetrics& m = t.metrics;
    if (normalise) {
        int minX = 32767, minY = 32767;
        bool any = false;
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (!onChart(e)) continue;
            any = true;
            minX = std::min<int>(minX, e.iPosX);
            minY = std::min<int>(minY, e.iPosY);
        }
        // An empty chart has nothing to shift, and the view stays where it is.
        if (any) {
            // Brings the leftmost box to the margin: with a character width of 8 and minX 25, dx
            // is 16 - 25 = -9.
            int dx = 2 * m.iNameCharWidth - minX;
            int dy = 2 * m.iDateLineHt + m.iNameLineHt - minY;
            for (int i = 1; i <= c.iMaxId; ++i) {
                PersonTableEntry& e = c.entry(i);
                if (!onChart(e)) continue;
                int x = e.iPosX + dx, y = e.iPosY + dy;
                if (t.settings.bSnapToGrid) {
                    x = snapToGrid(x, m.iGridStepX);
                    y = snapToGrid(y, m.iGridStepY);
                }
                e.iPosX = clamp16(x);
                e.iPosY = clamp16(y);
            }
            // The view moves with the chart, so the same part stays visible unless that would
            // scroll below 0.
            t.view.iHScrollPos = std::max(0, t.view.iHScrollPos + dx);
            t.view.iVScrollPos = std::max(0, t.view.iVScrollPos + dy);
        }
    }
    int maxX = 0, maxY = 0;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!onChart(e)) continue;
        maxX = std::max<int>(maxX, e.iPosX);
        maxY = std::max<int>(maxY, e.iPosY);
    }
    const int w = t.view.iClientWidth, h = t.view.iClientHeight;
    // With a client width of 800, a rightmost box at 500 gives 800, and one at 2000 gives 2000 -
    // 100 = 1900.
    t.view.iHScrollMax = w > maxX ? w : maxX - w / 8;
    t.view.iVScrollMax = h > maxY ? h : maxY - h / 8;
}

namespace {

// Lines up h's wives from the candidates (entries whose iHusband is h, in
// id order).
template <class Candidates>
void lineUpWives(Collection& c, int h, int iHGap, const Candidates& candidates) {
    if (!c.validId(h)) return;
    PersonTableEntry& hus = c.entry(h);
    if (!hus.placed()) return;
    // Starts from his name alone, because iBoxWidth may already include the wives from an earlier
    // call; repeated calls thus do not add up.
    int width = treeNameWidth(c, h);
    for (int k = 1; k <= hus.iWifeSlot; ++k) {
        candidates([&](int i) {
            PersonTableEntry& w = c.entry(i);
            // A wife not yet placed is taken only while pedigree has her numbered. Returning true
            // ends the search, so the lowest id wins if two share a number.
            if (w.iHusband != h || w.iWifeSlot != k || !(w.placed() || w.lAhnenNo != 0)) return false;
            w.iBoxWidth = int16_t(treeNameWidth(c, i));
            // Husband at 100, name 60 wide, gap 10: the first wife stands at 170. If she is 50
            // wide, width becomes 120 and the second stands at 230.
            w.iPosX = clamp16(long(hus.iPosX) + width + iHGap);
            w.iPosY = hus.iPosY;
            w.wFlags |= PF_PLACED;
            width += w.iBoxWidth + iHGap;
            return true;
        });
    }
    hus.iBoxWidth = clamp16(width);
}

}  // namespace

void setwives(Collection& c, int h, int iHGap) {
    lineUpWives(c, h, iHGap, [&](auto&& take) {
        for (int i = 1; i <= c.iMaxId; ++i)
            if (take(i)) return;
    });
}

WivesIndex::WivesIndex(const Collection& c) : start_(size_t(c.iMaxId) + 2, 0) {
    auto husband = [&](int i) {
        int h = c.entry(i).iHusband;
        return c.validId(h) ? h : 0;
    };
    // Counts go one place further on, so that the running sum turns start_[h] into the beginning
    // and start_[h + 1] into the end of h's range. If 2 has wives 5 and 7 and 4 has wife 6, the
    // ranges are 0 to 2 and 2 to 3.
    for (int i = 1; i <= c.iMaxId; ++i)
        if (int h = husband(i)) ++start_[size_t(h) + 1];
    for (size_t h = 1; h < start_.size(); ++h) start_[h] += start_[h - 1];
    ids_.resize(size_t(start_.back()));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    // Going up by id keeps each range ascending, so lineUpWives finds the same first match as in a
    // full scan.
    for (int i = 1; i <= c.iMaxId; ++i)
        if (int h = husband(i)) ids_[size_t(fill[size_t(h)]++)] = i;
}

// The index must cover h: begin and end read start_ without a bounds check.
void setwives(Collection& c, int h, int iHGap, const WivesIndex& wives) {
    if (!c.validId(h)) return;
    lineUpWives(c, h, iHGap, [&](auto&& take) {
        for (const int* i = wives.begin(h); i != wives.end(h); ++i)
            if (take(*i)) return;
    });
}

// Touching edges count as overlap: 0 to 10 meets 10 to 20, but not 11 to 20.
int RectsOverlap(const Rect& a, const Rect& b) {
    if (b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top) return 0;
    return 1;
}

}  // namespace kh
