// The chart of a freshly imported family: measured boxes, wives beside their
// husbands, and without a pedigree everybody in one column.
#include "core/tree/chart.h"

namespace kh {

namespace {

bool isHusband(const PersonTableEntry& e) { return e.iWifeSlot > 0 && e.iHusband == 0 && e.cSex != 'F'; }

void boxSize(Collection& c, int id) {
    PersonTableEntry& e = c.entry(id);
    uint32_t ext = getnamext(c, treeName(c, id));
    e.iBoxWidth = int16_t(ext & 0xFFFF);
    e.iBoxHeight = int16_t(ext >> 16);
}

void lineUpWives(Collection& c, const TreeChart& t) {
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!e.deleted() && e.placed() && isHusband(e)) setwives(c, id, t.metrics.iHGap);
    }
}

}  // namespace

void measureImported(Collection& c, const TreeChart& t) {
    for (int id = 1; id <= c.iMaxId; ++id) boxSize(c, id);
    lineUpWives(c, t);
}

void singleColumn(Collection& c, TreeChart& t) {
    int y = 10;
    for (int id = 1; id <= c.iMaxId; ++id) {
        PersonTableEntry& e = c.entry(id);
        if (e.deleted() || !e.placed()) continue;
        if (c.livePerson(e.iHusband) && c.entry(e.iHusband).placed()) continue;
        e.iPosX = 0;
        e.iPosY = int16_t(y);
        y += t.metrics.iRowPitch;
        boxSize(c, id);
    }
    lineUpWives(c, t);
}

void arrangeImported(Collection& c, TreeChart& t) {
    measureImported(c, t);
    singleColumn(c, t);
    setscrol(c, t, true);
    t.view.iHScrollPos = t.view.iVScrollPos = 0;
}

}  // namespace kh
