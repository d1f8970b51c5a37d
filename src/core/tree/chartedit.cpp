// The rules of editing the chart with the mouse, and the chart commands'
// changes to the person table.
#include <algorithm>
#include <memory>
#include <new>

#include "core/tree/chart.h"
#include "core/tree/wives_index.h"

namespace kh {

namespace {

// Chart positions are 16-bit, so a value out of range stops at the limit (40000 becomes 32767)
// instead of wrapping to the other side of the chart.
int16_t clamp16(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

bool onChart(const Collection& c, int id) { return c.livePerson(id) && c.entry(id).placed(); }

// A wife whose husband is on the chart moves only with him.
bool wifeOfPlaced(const Collection& c, const PersonTableEntry& e) { return e.iHusband != 0 && onChart(c, e.iHusband); }

bool husbandWithWives(const PersonTableEntry& e) { return e.cSex == 'M' && e.iWifeSlot > 0; }

// Asks about the occupation line when occupation is true, about user field 2 when it is false.
bool listsLine(int iBoxStyle, bool occupation) {
    switch (iBoxStyle) {
        case kBoxDatesOccupation: return occupation;
        case kBoxDatesUser2: return !occupation;
        case kBoxDatesOccupationUser2:
        case kBoxDatesUser2Occupation: return true;
        default: return false;
    }
}

}  // namespace

bool pointInRect(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

int hitTest(const Collection& c, const TreeView& v, Point p) {
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.placed() || e.deleted()) continue;
        const int left = e.iPosX - v.iHScrollPos, top = e.iPosY - v.iVScrollPos;
        // The name's width is measured here because a husband's iBoxWidth is widened over his
        // wives; with that width a press on a wife could find him instead.
        if (pointInRect({left, top, left + treeNameWidth(c, i), top + e.iBoxHeight}, p)) return i;
    }
    return 0;
}

bool hasDates(const PersonTableEntry& e) {
    return e.dtBirth != 0 || e.dtBaptism != 0 || e.dtDeath != 0 || e.dtBurial != 0;
}

int detailLineCount(const PersonTableEntry& e, int iBoxStyle) {
    int n = 0;
    if (e.szOccupation[0] != 0 && listsLine(iBoxStyle, true)) ++n;
    if (e.szUser2[0] != 0 && listsLine(iBoxStyle, false)) ++n;
    return n;
}

int groupHead(const Collection& c, int p) {
    const int h = c.entry(p).iHusband;
    return h != 0 && onChart(c, h) ? h : p;
}

DragStart beginDrag(const Collection& c, const TreeChart& t, int p, Point press) {
    const PersonTableEntry& e = c.entry(p);
    const int style = t.settings.iBoxStyle;
    bool dates = hasDates(e);
    int lines = detailLineCount(e, style);
    // Husbands and wives both have a wife slot above 0, so either one leads to the husband's id
    // and from there to all his wives.
    if (e.iWifeSlot > 0) {
        // The outline is as tall as the tallest box of the couple's row.
        const int husband = e.cSex == 'M' ? p : e.iHusband;
        if (husband != 0) {
            for (int i = 1; i <= c.iMaxId; ++i) {
                const PersonTableEntry& w = c.entry(i);
                if (w.iHusband != husband) continue;
                dates = dates || hasDates(w);
                lines = std::max(lines, detailLineCount(w, style));
            }
        }
    }
    DragStart d;
    d.head = groupHead(c, p);
    d.clickedNameWidth = treeNameWidth(c, p);
    const PersonTableEntry& h = c.entry(d.head);
    const int left = h.iPosX - t.view.iHScrollPos, top = h.iPosY - t.view.iVScrollPos;
    int height = h.iBoxHeight;
    // The 3 pixels are added once, however many lines follow: dates and two detail lines add 3 +
    // iDateLineHt + 2 * iDetailLineHt.
    if (dates || lines > 0) height += 3;
    if (dates) height += t.metrics.iDateLineHt;
    height += lines * t.metrics.iDetailLineHt;
    d.outline = {left, top, left + h.iBoxWidth, top + height};
    // Measured from the outline's corner, so pointer minus grab gives the corner position that
    // dropGroup expects.
    d.grab = {press.x - left, press.y - top};
    return d;
}

void dropGroup(Collection& c, TreeChart& t, int head, Point pos) {
    PersonTableEntry& h = c.entry(head);
    // Client to chart coordinates: the scroll position is added before snapping, so the grid is
    // fixed to the chart and not to the window.
    int x = pos.x + t.view.iHScrollPos, y = pos.y + t.view.iVScrollPos;
    if (t.settings.bSnapToGrid) {
        x = snapToGrid(x, t.metrics.iGridStepX);
        y = snapToGrid(y, t.metrics.iGridStepY);
    }
    h.iPosX = clamp16(x);
    h.iPosY = clamp16(y);
    if (husbandWithWives(h)) setwives(c, head, t.metrics.iHGap);
    // Tests the stored position, after snapping, so a box that snapping brought back to 0 does not
    // shift the chart.
    setscrol(c, t, h.iPosX < 0 || h.iPosY < 0);
}

bool moveSelection(Collection& c, TreeChart& t, const Rect& start, int dx, int dy) {
    bool moved = false, negative = false;
    const WivesIndex wives(c);
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        // Wives of placed husbands are skipped because setwives places them with him; moving them
        // here as well would be undone or doubled.
        if (!e.placed() || e.deleted() || wifeOfPlaced(c, e)) continue;
        const int left = e.iPosX - t.view.iHScrollPos, top = e.iPosY - t.view.iVScrollPos;
        // A husband's box covers his wives too, so a selection touching only a wife still moves
        // the whole row.
        if (!RectsOverlap({left, top, left + e.iBoxWidth, top + e.iBoxHeight}, start)) continue;
        int x = e.iPosX + dx, y = e.iPosY + dy;
        if (t.settings.bSnapToGrid) {
            x = snapToGrid(x, t.metrics.iGridStepX);
            y = snapToGrid(y, t.metrics.iGridStepY);
        }
        e.iPosX = clamp16(x);
        e.iPosY = clamp16(y);
        negative = negative || e.iPosX < 0 || e.iPosY < 0;
        if (husbandWithWives(e)) setwives(c, i, t.metrics.iHGap, wives);
        moved = true;
    }
    // Runs once after the loop: it may shift every box and the view, which would spoil the overlap
    // test for persons still to come.
    setscrol(c, t, negative);
    return moved;
}

bool editSpace(Collection& c, TreeChart& t, Point p, SpaceButtons b) {
    if (!b.any()) return false;
    bool modified = false;
    const WivesIndex wives(c);
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (!e.placed() || e.deleted() || wifeOfPlaced(c, e)) continue;
        // Taken before any shift, so opposite buttons test the same position: with inh and deh
        // both latched and 20 columns, a box at 300 goes to 320 and back to 300.
        const int cx = e.iPosX - t.view.iHScrollPos, cy = e.iPosY - t.view.iVScrollPos;
        // The grid settings themselves, as pixels, not the grid steps.
        auto shift = [&](int16_t& v, int by) {
            v = clamp16(long(v) + by);
            modified = true;
        };
        if (b.inh && cx > p.x) shift(e.iPosX, t.settings.iGridCols);
        if (b.deh && cx > p.x) shift(e.iPosX, -t.settings.iGridCols);
        if (b.inv && cy > p.y) shift(e.iPosY, t.settings.iGridRows);
        if (b.dev && cy > p.y) shift(e.iPosY, -t.settings.iGridRows);
        if (husbandWithWives(e)) setwives(c, i, t.metrics.iHGap, wives);
    }
    setscrol(c, t, false);
    return modified;
}

int16_t placeFromList(Collection& c, TreeChart& t, int id, Point client) {
    if (!c.livePerson(id)) return 0;
    std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
    if (!readkdf(c, *buf, id)) return 0;
    PersonRecord r(*buf);
    // The table entry holds the current flags; the record's may be older.
    r.setWFlags(uint16_t(c.entry(id).wFlags | PF_PLACED));
    r.setIPosX(clamp16(long(client.x) + t.view.iHScrollPos));
    r.setIPosY(clamp16(long(client.y) + t.view.iVScrollPos));
    // The record is written first and the table entry then refreshed from it; the name is measured
    // only afterwards because treeName reads the entry.
    if (!writekdf(c, *buf, id) || !settabid(c, *buf, id, true)) return 0;
    PersonTableEntry& e = c.entry(id);
    const uint32_t ext = getnamext(c, treeName(c, id));
    // getnamext packs the width in the low 16 bits and the height in the high 16: 0x00100050 is 80
    // wide and 16 high.
    e.iBoxWidth = int16_t(ext & 0xFFFF);
    e.iBoxHeight = int16_t(ext >> 16);
    // A newly placed wife is lined up through her husband; if he is not on the chart, setwives
    // does nothing and she stays at the drop point.
    if (e.iWifeSlot > 0) setwives(c, e.cSex == 'M' ? id : e.iHusband, t.metrics.iHGap);
    return 1;
}

void takeOffChart(Collection& c, TreeChart& t, Ui& ui, int id, const PersonListLineFn& listLine) {
    if (!c.livePerson(id)) return;
    PersonTableEntry& e = c.entry(id);
    // Without this flag a husband no longer counts as on the chart, so his wives become heads of
    // their own for dragging and moving.
    e.wFlags &= uint16_t(~PF_PLACED);
    e.iPosX = e.iPosY = 0;
    if (e.cSex == 'F' && e.iHusband != 0 && onChart(c, e.iHusband)) setwives(c, e.iHusband, t.metrics.iHGap);
    ui.addToPersonList(listLine(c, id), id);
    ui.setButtonState(ID_BTN_LST, BtnUp);
    setcurid(c, ui, 0);
    setscrol(c, t, false);
}

Point findScroll(const Collection& c, const TreeView& v, int id) {
    const PersonTableEntry& e = c.entry(id);
    // A box at x 1000, 100 wide, in a window 800 wide gives 1000 + 50 - 400 = 650, or 500 if the
    // scroll range ends there.
    int x = e.iPosX + e.iBoxWidth / 2 - v.iClientWidth / 2;
    int y = e.iPosY + e.iBoxHeight / 2 - v.iClientHeight / 2;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return {std::clamp(x, 0, std::max(0, v.iHScrollMax)), std::clamp(y, 0, std::max(0, v.iVScrollMax))};
}

void scaleChart(Collection& c, TreeChart& t, double s) {
    for (int i = 1; i <= c.iMaxId; ++i) {
        const std::string name = treeName(c, i);
        if (name.empty()) continue;
        PersonTableEntry& e = c.entry(i);
        // The fraction is cut off towards zero: 101 at scale 0.5 becomes 50.
        e.iPosX = clamp16(long(e.iPosX * s));
        e.iPosY = clamp16(long(e.iPosY * s));
        const uint32_t ext = getnamext(c, name);
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
    }
    // A second pass, because a wife may have a higher id than her husband and her new box size
    // must be known before the row is lined up. It also widens the husbands' boxes again, which
    // the first pass reset to their names alone.
    const WivesIndex wives(c);
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.placed() && !e.deleted() && husbandWithWives(e)) setwives(c, i, t.metrics.iHGap, wives);
    }
}

}  // namespace kh
