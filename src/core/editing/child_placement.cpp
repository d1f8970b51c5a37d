// setchild and setparnt.
#include "core/editing/child_placement.h"

#include "core/editing/record_batch.h"

namespace kh {

namespace {

// The id is checked before the entry is read, so callers may pass a parent that is not known.
bool placedParent(const Collection& c, int id) { return c.validId(id) && c.entry(id).placed(); }

// A married woman's placed husband follows her by dx onto her row, and his
// wives (she among them) are lined up again.
void bringHusband(Collection& c, const PersonTableEntry& woman, int dx, int iHGap) {
    // A woman without a husband on the chart leaves everything as it is. Otherwise his row is
    // copied from her entry, so her own iPosY must be final before this call.
    if (!placedParent(c, woman.iHusband)) return;
    PersonTableEntry& h = c.entry(woman.iHusband);
    h.iPosX = clampChart(h.iPosX + dx);
    h.iPosY = woman.iPosY;
    setwives(c, woman.iHusband, iHGap);
}

bool refresh(Collection& c, TreeChart& t, bool bBusy) {
    if (bBusy) return false;
    setscrol(c, t, false);
    return true;
}

}  // namespace

bool setchild(Collection& c, TreeChart& t, int mother, int father, int child, bool bBusy) {
    const int gap = t.metrics.iHGap, rowPitch = t.metrics.iRowPitch;
    PersonTableEntry& k = c.entry(child);
    // Taken before the move: the husband is later shifted by the difference between her new and
    // old position, after clamping.
    int oldX = k.iPosX;
    k.iMother = int16_t(mother);
    k.iFather = int16_t(father);
    // The mother's box takes precedence; the father's is used when hers is not on the chart. With
    // neither placed, the child stays where it is but is still linked and made current.
    int under = placedParent(c, mother) ? mother : placedParent(c, father) ? father : 0;
    if (under) {
        const PersonTableEntry& p = c.entry(under);
        // Centres the child under that one parent: a parent at 100 with width 80 and a child of
        // width 60 give 100 + 40 - 30 = 110.
        k.iPosX = clampChart(p.iPosX + p.iBoxWidth / 2 - k.iBoxWidth / 2);
        k.iPosY = clampChart(p.iPosY + rowPitch);
    }
    if (k.iWifeSlot > 0) {
        if (k.cSex == 'F')
            bringHusband(c, k, k.iPosX - oldX, gap);
        else
            setwives(c, child, gap);
    }
    c.iCurrent = int16_t(child);
    return refresh(c, t, bBusy);
}

bool setparnt(Collection& c, TreeChart& t, int mother, int father, int child, bool bBusy) {
    const int gap = t.metrics.iHGap, rowPitch = t.metrics.iRowPitch;
    PersonTableEntry& k = c.entry(child);
    k.iMother = int16_t(mother);
    k.iFather = int16_t(father);
    if (placedParent(c, mother)) {
        PersonTableEntry& m = c.entry(mother);
        // The distance must be worked out before her position is overwritten, or her husband would
        // be shifted by 0. He is found through her own entry, so the father argument is not
        // consulted in this branch.
        int dx = k.iPosX - m.iPosX;
        m.iPosX = k.iPosX;
        m.iPosY = clampChart(k.iPosY - rowPitch);
        bringHusband(c, m, dx, gap);
    } else if (placedParent(c, father)) {
        PersonTableEntry& f = c.entry(father);
        f.iPosX = k.iPosX;
        f.iPosY = clampChart(k.iPosY - rowPitch);
        if (f.iWifeSlot > 0) setwives(c, father, gap);
    }
    return refresh(c, t, bBusy);
}

}  // namespace kh
