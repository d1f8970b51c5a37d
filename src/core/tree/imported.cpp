// The chart of a freshly imported family: measured boxes, wives beside their
// husbands, and without a pedigree everybody in one column.
#include <algorithm>
#include <limits>

#include "core/tree/chart.h"
#include "core/tree/wives_index.h"

namespace kh {

namespace {

bool isHusband(const PersonTableEntry& e) { return e.iWifeSlot > 0 && e.iHusband == 0 && e.cSex != 'F'; }

void boxSize(Collection& c, int id) {
    PersonTableEntry& e = c.entry(id);
    uint32_t ext = getnamext(c, treeName(c, id));
    e.iBoxWidth = int16_t(ext & 0xFFFF);
    e.iBoxHeight = int16_t(ext >> 16);
}

// The links stay as they are meanwhile, so one index of the wives serves
// every husband (a search of the whole table for each made a large import
// grow as the square of its couples).
void lineUpWives(Collection& c, const TreeChart& t) {
    const WivesIndex wives(c);
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!e.deleted() && e.placed() && isHusband(e)) setwives(c, id, t.metrics.iHGap, wives);
    }
}

}  // namespace

void measureImported(Collection& c, const TreeChart& t) {
    for (int id = 1; id <= c.iMaxId; ++id) boxSize(c, id);
    lineUpWives(c, t);
}

void singleColumn(Collection& c, TreeChart& t) {
    // Positions are 16-bit: a family longer than that goes on in a next
    // column to the right of the widest box (with wives) of the one before.
    // Two pitches stay free below the last row for its box and setscrol.
    const int pitch = std::max(1, t.metrics.iRowPitch);
    const int lastRow = std::numeric_limits<int16_t>::max() - 2 * pitch;
    int x = 0, y = 10, widest = 0;
    const WivesIndex wives(c);
    for (int id = 1; id <= c.iMaxId; ++id) {
        PersonTableEntry& e = c.entry(id);
        if (e.deleted() || !e.placed()) continue;
        if (c.livePerson(e.iHusband) && c.entry(e.iHusband).placed()) continue;
        if (y > lastRow && widest > 0) {
            x = std::min<int>(x + widest + t.metrics.iHGap, std::numeric_limits<int16_t>::max());
            y = 10;
            widest = 0;
        }
        e.iPosX = int16_t(x);
        e.iPosY = int16_t(y);
        y += pitch;
        // The box as measureImported left it: the names have not changed.
        if (isHusband(e)) setwives(c, id, t.metrics.iHGap, wives);
        widest = std::max<int>(widest, e.iBoxWidth);
    }
}

void arrangeImported(Collection& c, TreeChart& t) {
    measureImported(c, t);
    singleColumn(c, t);
    setscrol(c, t, true);
    t.view.iHScrollPos = t.view.iVScrollPos = 0;
}

}  // namespace kh
