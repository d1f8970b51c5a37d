// setwife, sethusb and the overlap-clearing walk.
#include "core/editing/spouse_placement.h"

#include "core/editing/record_batch.h"

namespace kh {

namespace {

Rect boxRect(const PersonTableEntry& e) {
    // Right and bottom are the last pixels inside the box, hence the 1 taken off: a box at 10 with
    // width 5 covers 10 to 14.
    return {e.iPosX, e.iPosY, e.iPosX + e.iBoxWidth - 1, e.iPosY + e.iBoxHeight - 1};
}

bool husbandPlaced(const Collection& c, const PersonTableEntry& e) {
    return c.validId(e.iHusband) && c.entry(e.iHusband).placed();
}

// The husband's count and the wife's links in the table.
void linkInTable(Collection& c, int husband, int wife) {
    PersonTableEntry& h = c.entry(husband);
    // The count goes up first and the new wife takes it as her place, so she becomes the last one:
    // with 2 wives before, both numbers are 3.
    h.iWifeSlot = int16_t(h.iWifeSlot + 1);
    PersonTableEntry& w = c.entry(wife);
    w.iHusband = int16_t(husband);
    w.iWifeSlot = h.iWifeSlot;
}

bool refresh(Collection& c, TreeChart& t, bool bBusy) {
    if (bBusy) return false;
    setscrol(c, t, false);
    return true;
}

}  // namespace

void clearOverlaps(Collection& c, int p, bool toRight, int iHGap) {
    // Each box moved lies wholly beyond the one before, so no box is moved
    // twice; the bound only matters once positions reach the chart's limit.
    for (int moves = 0; moves < c.iMaxId; ++moves) {
        const PersonTableEntry& P = c.entry(p);
        Rect pr = boxRect(P);
        int found = 0;
        for (int i = 1; i <= c.iMaxId && !found; ++i) {
            const PersonTableEntry& e = c.entry(i);
            // A wife whose husband is on the chart is passed over, because his box width already
            // spans hers and she moves with him.
            if (i == p || e.deleted() || !e.placed() || husbandPlaced(c, e)) continue;
            if (RectsOverlap(pr, boxRect(e))) found = i;
        }
        if (!found) return;
        PersonTableEntry& q = c.entry(found);
        // With P at 100, 50 wide, and a gap of 10, a box moved right lands at 160; one 40 wide
        // moved left lands at 50.
        q.iPosX = clampChart(toRight ? P.iPosX + P.iBoxWidth + iHGap : P.iPosX - q.iBoxWidth - iHGap);
        if (q.iWifeSlot > 0) setwives(c, found, iHGap);
        // The moved box may now cover another one, so the next search starts from it.
        p = found;
    }
}

bool setwife(Collection& c, TreeChart& t, int husband, int wife, bool bBusy) {
    const int gap = t.metrics.iHGap;
    linkInTable(c, husband, wife);
    PersonTableEntry& h = c.entry(husband);
    PersonTableEntry& w = c.entry(wife);
    // She is placed at the end of his old width, before it grows by her own. With him at 100 and
    // 50 wide, a gap of 10 and her width 40, she stands at 160 and his span becomes 100, ending
    // where her box ends.
    w.iPosX = clampChart(h.iPosX + h.iBoxWidth + gap);
    w.iPosY = h.iPosY;
    h.iBoxWidth = int16_t(h.iBoxWidth + w.iBoxWidth + gap);
    c.iCurrent = int16_t(wife);
    clearOverlaps(c, husband, true, gap);
    return refresh(c, t, bBusy);
}

bool sethusb(Collection& c, TreeChart& t, int husband, int wife, bool bBusy) {
    const int gap = t.metrics.iHGap;
    linkInTable(c, husband, wife);
    PersonTableEntry& h = c.entry(husband);
    const PersonTableEntry& w = c.entry(wife);
    // Uses his width as it is before setwives runs. He goes to the left of her, so overlaps are
    // cleared to the left as well.
    h.iPosX = clampChart(w.iPosX - h.iBoxWidth - gap);
    h.iPosY = w.iPosY;
    setwives(c, husband, gap);
    c.iCurrent = int16_t(husband);
    clearOverlaps(c, husband, false, gap);
    return refresh(c, t, bBusy);
}

}  // namespace kh
