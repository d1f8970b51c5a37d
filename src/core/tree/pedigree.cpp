// pedigree: the root's ancestors in generation rows, the oldest at the top.
#include <algorithm>
#include <new>
#include <vector>

#include "core/tree/chart.h"
#include "core/tree/wives_index.h"

namespace kh {

namespace {

// Builds the ancestor chart of one root person, with the collection's entries carrying the state
// between steps. A reset wipes the old layout, repeated passes hand numbers and generations from
// child to parents, and the numbered entries are copied into slots sorted by row. The widest row
// is placed first, then younger rows under their parents and older ones over their children, so
// the order of the steps matters. setwives adds wives beside a placed husband, and whoever stays
// unplaced goes to the person list.
constexpr long kRowStart = 25;
// Limit of the row cursor, kept below 32767 so that the plain int16_t cast in the widest row
// cannot wrap.
constexpr long kRowEnd = 32700;

struct PedigreeSlot {
    int16_t iGeneration = 0;
    int32_t lAhnenNo = 0;
    int16_t iId = 0;
};

// Ahnentafel numbers double with each generation; past 31 generations they
// wrap instead of overflowing.
int32_t father(int32_t n) { return int32_t(uint32_t(n) * 2u); }
// The root's mother is 3, and her parents are 6 and 7, so ascending numbers put a father before
// the mother.
int32_t mother(int32_t n) { return int32_t(uint32_t(n) * 2u + 1u); }

int16_t clamp16(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

}  // namespace

int16_t pedigree(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine) {
    const int gap = t.metrics.iHGap, pitch = t.metrics.iRowPitch;
    auto clearPanes = [&] {
        ui.setInfo(2, "");
        ui.setInfo(3, "");
    };
    auto isMan = [&](int id) { return c.entry(id).cSex == 'M' && c.entry(id).iWifeSlot > 0; };
    auto link = [&](int id) { return c.validId(id) ? id : 0; };
    // Deleted entries are never placed, even when a link still names them.
    auto live = [&](int id) { return c.livePerson(id) ? id : 0; };

    ui.setBusy(true);
    ui.setInfo(1, "Finding antecedents");
    clearPanes();

    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        e.wFlags &= uint16_t(~PF_PLACED);
        e.iVisited = 0;
        e.lAhnenNo = 0;
        e.iGeneration = 0;
        e.iPosX = e.iPosY = 0;
    }
    ui.repaintMain();

    long links = 1;
    int maxGeneration = 1;
    if (c.livePerson(root)) {
        c.entry(root).lAhnenNo = 1;
        c.entry(root).iGeneration = 1;
    }
    // Each numbered entry hands numbers to its parents once. A parent with a higher id than the
    // child has its turn in the same pass, one with a lower id in the next. iVisited makes the
    // loop end even when the links form a circle.
    for (int pass = 1;; ++pass) {
        ui.setInfo(2, std::to_string(pass));
        bool assigned = false;
        for (int i = 1; i <= c.iMaxId; ++i) {
            ui.setInfo(3, std::to_string(i));
            PersonTableEntry& e = c.entry(i);
            if (e.deleted() || e.iVisited || e.lAhnenNo == 0) continue;
            e.iVisited = 1;
            const int16_t next = int16_t(e.iGeneration + 1);
            if (int f = link(e.iFather)) {
                c.entry(f).lAhnenNo = father(e.lAhnenNo);
                c.entry(f).iGeneration = next;
                ++links;
                maxGeneration = std::max<int>(maxGeneration, next);
                assigned = true;
            }
            if (int m = link(e.iMother)) {
                // The generation alone gives him no slot: entries without an ahnentafel number are
                // skipped when the slots are filled.
                if (int h = link(c.entry(m).iHusband)) c.entry(h).iGeneration = next;
                c.entry(m).lAhnenNo = mother(e.lAhnenNo);
                c.entry(m).iGeneration = next;
                ++links;
                maxGeneration = std::max<int>(maxGeneration, next);
                assigned = true;
            }
        }
        if (!assigned) break;
    }

    ui.setInfo(1, "Calculating positions");
    clearPanes();
    std::vector<int32_t> rowWidth;
    std::vector<PedigreeSlot> slots;
    try {
        rowWidth.assign(size_t(maxGeneration) + 1, 0);
        // links counts every parent link followed, so an ancestor reached twice leaves spare
        // slots. Those and slot 0 keep generation 0, which is no row.
        slots.assign(size_t(links) + 1, PedigreeSlot{});
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "pedigree", 188, false);
        ui.setInfo(1, "");
        ui.setBusy(false);
        return 0;
    }
    int widest = 1;
    int32_t largest = 0;
    size_t n = 1;
    for (int i = 1; i <= c.iMaxId && n < slots.size(); ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.deleted() || e.lAhnenNo == 0) continue;
        slots[n++] = {e.iGeneration, e.lAhnenNo, e.iId};
        if (e.iGeneration < 1 || e.iGeneration > maxGeneration) continue;
        int32_t& w = rowWidth[size_t(e.iGeneration)];
        w += e.iBoxWidth + gap;
        // Of two rows with equal totals, the one that reached the total first in id order stays
        // the widest.
        if (w > largest) {
            largest = w;
            widest = e.iGeneration;
        }
    }
    // A stable sort gives exactly the order of repeated adjacent exchanges.
    std::stable_sort(slots.begin(), slots.end(), [](const PedigreeSlot& a, const PedigreeSlot& b) {
        if (a.iGeneration != b.iGeneration) return a.iGeneration > b.iGeneration;
        return a.lAhnenNo < b.lAhnenNo;
    });

    const WivesIndex wives(c);
    auto lineUp = [&](int id) {
        if (isMan(id)) setwives(c, id, gap, wives);
    };
    auto advance = [&](int id) {
        // Must follow lineUp, which widens a husband's iBoxWidth to take in his wives. A box at 25
        // that is 200 wide, with a gap of 20, puts the next one at 245.
        return std::min(kRowEnd, long(c.entry(id).iPosX) + c.entry(id).iBoxWidth + gap);
    };

    ui.setInfo(1, "Positioning widest row");
    ui.setInfo(2, std::to_string(widest));
    ui.setInfo(3, "");
    long x = kRowStart;
    long rowY = pitch;
    size_t s = 0;
    while (s < slots.size() && slots[s].iGeneration != widest) ++s;
    for (; s < slots.size() && slots[s].iGeneration == widest; ++s) {
        const int p = slots[s].iId;
        if (c.entry(p).placed()) continue;
        ui.setInfo(3, std::to_string(p));
        int target = p;
        // A live husband takes the place at the cursor in his wife's stead, and lineUp then sets
        // her to his right.
        if (int h = live(c.entry(p).iHusband)) {
            if (c.entry(h).placed()) continue;
            target = h;
        }
        PersonTableEntry& e = c.entry(target);
        e.iPosX = int16_t(x);
        e.iPosY = clamp16(rowY);
        e.wFlags |= PF_PLACED;
        lineUp(target);
        x = advance(target);
    }

    ui.setInfo(1, "Positioning rows below widest");
    clearPanes();
    for (int previous = widest; s < slots.size() && slots[s].iGeneration > 0; ++s) {
        const int p = slots[s].iId;
        if (slots[s].iGeneration != previous) {
            previous = slots[s].iGeneration;
            ui.setInfo(2, std::to_string(previous));
            x = kRowStart;
            rowY += pitch;
        }
        PersonTableEntry& e = c.entry(p);
        if (e.placed()) continue;
        ui.setInfo(3, std::to_string(p));
        // A wife whose husband is numbered too gets no place of her own here; she is left to his
        // lineUp.
        if (int h = link(e.iHusband); h && c.entry(h).lAhnenNo != 0) continue;
        long px = x, py = rowY;
        const int m = link(e.iMother), f = link(e.iFather);
        if (m && f) {
            // Midway between the parents: a father at 100 and a mother at 300 give 200.
            px = c.entry(f).iPosX + (c.entry(m).iPosX - c.entry(f).iPosX) / 2;
            py = c.entry(f).iPosY + pitch;
        } else if (m) {
            px = c.entry(m).iPosX;
            py = c.entry(m).iPosY + pitch;
        } else if (f) {
            px = c.entry(f).iPosX;
            py = c.entry(f).iPosY + pitch;
        }
        // The cursor wins over the parents' position, or the box could cover its left neighbour.
        if (px < x) px = x;
        e.iPosX = clamp16(px);
        e.iPosY = clamp16(py);
        e.wFlags |= PF_PLACED;
        lineUp(p);
        x = advance(p);
        // A husband of the root who is no ancestor has no slot, so he is placed here,
        // provisionally to her left. He must be flagged as placed first, because setwives does
        // nothing for an unplaced husband; it then moves her to his right.
        if (p == root && e.iHusband > 0 && live(e.iHusband)) {
            PersonTableEntry& h = c.entry(e.iHusband);
            h.wFlags |= PF_PLACED;
            h.iPosX = clamp16(long(e.iPosX) - e.iBoxWidth - gap);
            h.iPosY = e.iPosY;
            setwives(c, e.iHusband, gap, wives);
        }
    }

    ui.setInfo(1, "Positioning rows above widest");
    clearPanes();
    std::stable_sort(slots.begin(), slots.end(), [](const PedigreeSlot& a, const PedigreeSlot& b) {
        if (a.iGeneration != b.iGeneration) return a.iGeneration < b.iGeneration;
        return a.lAhnenNo < b.lAhnenNo;
    });
    s = 0;
    while (s < slots.size() && slots[s].iGeneration != widest) ++s;
    for (int previous = -1; s < slots.size(); ++s) {
        if (slots[s].iGeneration != previous) {
            previous = slots[s].iGeneration;
            ui.setInfo(2, std::to_string(previous + 1));
            x = kRowStart;
        }
        const PersonTableEntry& e = c.entry(slots[s].iId);
        const int m = link(e.iMother), f = link(e.iFather);
        if (!m && !f) continue;
        int target = f;
        // Without a father link the mother's husband is placed instead, since setwives positions
        // her from him; with no husband she is placed herself.
        if (!target) target = link(c.entry(m).iHusband) ? c.entry(m).iHusband : m;
        if (!live(target)) continue;
        PersonTableEntry& tg = c.entry(target);
        long tx = e.iPosX;
        // Rows above the widest leave the positive range: with a pitch of 40 the widest lies at
        // 40, the next at 0 and the one above at -40. setscrol shifts them back at the end.
        tg.iPosY = clamp16(long(e.iPosY) - pitch);
        tg.wFlags |= PF_PLACED;
        if (tx < x) tx = x;
        tg.iPosX = clamp16(tx);
        lineUp(target);
        x = advance(target);
    }

    ui.setInfo(1, "Adding remaining persons to toolbar list");
    clearPanes();
    ui.clearPersonList();
    ui.setButtonState(ID_BTN_LST, BtnDisabled);
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.deleted() || e.placed()) continue;
        ui.addToPersonList(listLine(c, i), i);
        ui.setButtonState(ID_BTN_LST, BtnUp);
    }
    // setwives also takes an unplaced wife whose lAhnenNo is not 0, so numbers left behind would
    // pull people onto the chart in later calls.
    for (int i = 1; i <= c.iMaxId; ++i) {
        c.entry(i).lAhnenNo = 0;
        c.entry(i).iGeneration = 0;
    }
    ui.setInfo(1, "");
    clearPanes();
    ui.setBusy(false);
    // Normalising shifts the scroll positions as well, so they are zeroed only afterwards.
    setscrol(c, t, true);
    // The view goes back to the origin; the caller moves the scroll bars.
    t.view.iHScrollPos = 0;
    t.view.iVScrollPos = 0;
    return 1;
}

}  // namespace kh
