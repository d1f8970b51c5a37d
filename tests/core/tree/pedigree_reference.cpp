// The pedigree layout as it was before its search for the ancestors became
// a worklist: passes over the whole table until nothing changes. Kept only
// as the reference the layout must match entry for entry.
#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "core/tree/chart.h"
#include "core/tree/layout_steps.h"
#include "core/tree/wives_index.h"

namespace kh::reference {

namespace {

// Left edge of the first box in each row that restarts x_. kRowEnd caps the running x_, so that it
// always fits the 16-bit iPosX.
constexpr long kRowStart = 25;
constexpr long kRowEnd = 32700;
constexpr uint64_t kNumberMax = std::numeric_limits<uint64_t>::max();

// A default slot has generation 0, which marks it as empty. Real ancestors start at generation 1,
// so the descending sort moves the empty slots to the end.
struct PedigreeSlot {
    int16_t iGeneration = 0;
    uint64_t lAhnenNo = 0;
    int16_t iId = 0;
};

// Ahnentafel numbers double with each generation and fill 64 bits after 63
// generations above the root. Further up they stay at the largest number:
// the parents are still followed, and the rows of those generations keep
// id order, since the number only orders a row.
uint64_t parentNumber(uint64_t child, unsigned mother) {
    // Testing before doubling keeps the product from wrapping: the mother of 2^63 - 1 still gets
    // exactly 2^64 - 1, while a child numbered 2^63 already gives the maximum.
    if (child > (kNumberMax - mother) / 2) return kNumberMax;
    return 2 * child + mother;
}

int16_t clamp16(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

// One run of the layout: the phases in the order they run, sharing the
// table, the spacing and the working storage.
class PedigreeLayout {
public:
    PedigreeLayout(Collection& c, const TreeChart& t, ProgressPanes& progress, int root)
        : c_(c), progress_(progress), root_(root), gap_(t.metrics.iHGap), pitch_(t.metrics.iRowPitch) {}

    void findAntecedents();
    bool calculatePositions();
    void positionWidestRow();
    void positionRowsBelowWidest();
    void positionRowsAboveWidest();
    void clearNumbers();

private:
    // True only for a man with a wife slot; an unmarried man gives false and lineUp leaves him
    // alone.
    bool isMan(int id) const { return c_.entry(id).cSex == 'M' && c_.entry(id).iWifeSlot > 0; }
    int link(int id) const { return c_.validId(id) ? id : 0; }
    // Deleted entries are never placed, even when a link still names them.
    int live(int id) const { return c_.livePerson(id) ? id : 0; }
    void number(int id, uint64_t n, int16_t generation);
    // Needs wives_, which calculatePositions builds, so no positioning phase may run before it.
    void lineUp(int id) {
        if (isMan(id)) setwives(c_, id, gap_, *wives_);
    }
    // Left edge for the next box. A couple's box 91 wide at x 25 with gap 35 gives 151; past the
    // end the result stays at 32700, so later boxes pile up there.
    long advance(int id) const { return std::min(kRowEnd, long(c_.entry(id).iPosX) + c_.entry(id).iBoxWidth + gap_); }
    void sortSlots(bool youngestFirst);
    size_t firstOfWidest() const {
        size_t s = 0;
        while (s < slots_.size() && slots_[s].iGeneration != widest_) ++s;
        return s;
    }

    Collection& c_;
    ProgressPanes& progress_;
    const int root_;
    const int gap_, pitch_;
    // Each id's Ahnentafel number; the table's lAhnenNo only marks the
    // ancestors (setwives lines up a wife so marked).
    std::vector<uint64_t> numbers_;
    // The root plus one for each parent link followed. Somebody reached twice counts twice, so
    // this is an upper bound for the slots needed, not a head count.
    long links_ = 1;
    int maxGeneration_ = 1;
    std::vector<PedigreeSlot> slots_;
    int widest_ = 1;
    std::unique_ptr<WivesIndex> wives_;
    long x_ = kRowStart;
    long rowY_ = 0;
    size_t next_ = 0;  // the slot after the widest row
};

// A later call for the same id overwrites its number and generation, so the last link followed
// decides the row.
void PedigreeLayout::number(int id, uint64_t n, int16_t generation) {
    numbers_[size_t(id)] = n;
    c_.entry(id).lAhnenNo = 1;
    c_.entry(id).iGeneration = generation;
}

// Repeats passes over the table until one follows no link. A parent with a higher id than the
// child is expanded in the same pass, one with a lower id in the next. In a cycle where 1 and 2
// are each other's father, root 1 numbers 2 in generation 2, then 2 renumbers 1 as 4 in generation
// 3; both are visited, so the next pass ends the search.
void PedigreeLayout::findAntecedents() {
    numbers_.assign(size_t(std::max<int>(c_.iMaxId, 0)) + 1, 0);
    if (c_.livePerson(root_)) number(root_, 1, 1);
    for (int pass = 1;; ++pass) {
        progress_.number(2, pass);
        bool assigned = false;
        for (int i = 1; i <= c_.iMaxId; ++i) {
            progress_.number(3, i);
            PersonTableEntry& e = c_.entry(i);
            // iVisited lets each person pass on parents only once, which is what ends a cycle. A
            // deleted parent may hold a number but is not followed further.
            if (e.deleted() || e.iVisited || numbers_[size_t(i)] == 0) continue;
            e.iVisited = 1;
            const uint64_t n = numbers_[size_t(i)];
            const int16_t next = int16_t(e.iGeneration + 1);
            auto follow = [&] {
                ++links_;
                maxGeneration_ = std::max<int>(maxGeneration_, next);
                assigned = true;
            };
            if (int f = link(e.iFather)) {
                number(f, parentNumber(n, 0), next);
                follow();
            }
            if (int m = link(e.iMother)) {
                // The husband gets the mother's generation but no number. Unless a parent link
                // numbers him too, calculatePositions gives him no slot.
                if (int h = link(c_.entry(m).iHusband)) c_.entry(h).iGeneration = next;
                number(m, parentNumber(n, 1), next);
                follow();
            }
        }
        if (!assigned) break;
    }
}

bool PedigreeLayout::calculatePositions() {
    std::vector<int32_t> rowWidth;
    rowWidth.assign(size_t(maxGeneration_) + 1, 0);
    slots_.assign(size_t(links_) + 1, PedigreeSlot{});
    int32_t largest = 0;
    // Slot 0 stays empty, and so do the slots left over when links_ counted somebody more than
    // once.
    size_t n = 1;
    for (int i = 1; i <= c_.iMaxId && n < slots_.size(); ++i) {
        const PersonTableEntry& e = c_.entry(i);
        if (e.deleted() || numbers_[size_t(i)] == 0) continue;
        slots_[n++] = {e.iGeneration, numbers_[size_t(i)], e.iId};
        // rowWidth has no element for such a generation; the slot is kept, only the width is not
        // counted.
        if (e.iGeneration < 1 || e.iGeneration > maxGeneration_) continue;
        int32_t& w = rowWidth[size_t(e.iGeneration)];
        w += e.iBoxWidth + gap_;
        // Strictly greater, so on a tie the row that reached the width first in id order wins:
        // with rows 1 and 2 both at 28 + 35 = 63, the one met first stays the widest.
        if (w > largest) {
            largest = w;
            widest_ = e.iGeneration;
        }
    }
    sortSlots(true);
    wives_ = std::make_unique<WivesIndex>(c_);
    return true;
}

// A stable sort gives exactly the order of repeated adjacent exchanges.
void PedigreeLayout::sortSlots(bool youngestFirst) {
    // With true the highest generation, the oldest ancestors, comes first. Within a row a father
    // (2n) precedes the mother (2n + 1), and equal numbers keep their id order.
    std::stable_sort(slots_.begin(), slots_.end(), [youngestFirst](const PedigreeSlot& a, const PedigreeSlot& b) {
        if (a.iGeneration != b.iGeneration)
            return youngestFirst ? a.iGeneration > b.iGeneration : a.iGeneration < b.iGeneration;
        return a.lAhnenNo < b.lAhnenNo;
    });
}

void PedigreeLayout::positionWidestRow() {
    progress_.set(2, std::to_string(widest_));
    progress_.set(3, "");
    x_ = kRowStart;
    rowY_ = pitch_;
    size_t s = firstOfWidest();
    for (; s < slots_.size() && slots_[s].iGeneration == widest_; ++s) {
        const int p = slots_[s].iId;
        if (c_.entry(p).placed()) continue;
        progress_.number(3, p);
        int target = p;
        // A wife is placed through her husband, even one who is no ancestor, and lineUp then sets
        // her beside him. If he already stands, there is nothing more to do for her.
        if (int h = live(c_.entry(p).iHusband)) {
            if (c_.entry(h).placed()) continue;
            target = h;
        }
        PersonTableEntry& e = c_.entry(target);
        e.iPosX = int16_t(x_);
        e.iPosY = clamp16(rowY_);
        e.wFlags |= PF_PLACED;
        // Must come before advance, because lining up the wives widens the husband's box to cover
        // them.
        lineUp(target);
        x_ = advance(target);
    }
    next_ = s;
}

// Continues from next_ down to generation 1, where the root stands, and stops at the first empty
// slot. Parents are already placed one row up, so each person can be set under them.
void PedigreeLayout::positionRowsBelowWidest() {
    for (int previous = widest_; next_ < slots_.size() && slots_[next_].iGeneration > 0; ++next_) {
        const int p = slots_[next_].iId;
        if (slots_[next_].iGeneration != previous) {
            previous = slots_[next_].iGeneration;
            progress_.number(2, previous);
            x_ = kRowStart;
            rowY_ += pitch_;
        }
        PersonTableEntry& e = c_.entry(p);
        if (e.placed()) continue;
        progress_.number(3, p);
        // An ancestor's wife is left to her husband's lineUp; one whose husband has no number is
        // placed here by herself.
        if (int h = link(e.iHusband); h && numbers_[size_t(h)] != 0) continue;
        long px = x_, py = rowY_;
        const int m = link(e.iMother), f = link(e.iFather);
        if (m && f) {
            // Midpoint of the parents' left edges: father at 25 and mother at 88 give 25 + 63 / 2
            // = 56.
            px = c_.entry(f).iPosX + (c_.entry(m).iPosX - c_.entry(f).iPosX) / 2;
            py = c_.entry(f).iPosY + pitch_;
        } else if (m) {
            px = c_.entry(m).iPosX;
            py = c_.entry(m).iPosY + pitch_;
        } else if (f) {
            px = c_.entry(f).iPosX;
            py = c_.entry(f).iPosY + pitch_;
        }
        // Centring must not push a box back over its left neighbour, so x_ is the lower limit.
        if (px < x_) px = x_;
        e.iPosX = clamp16(px);
        e.iPosY = clamp16(py);
        e.wFlags |= PF_PLACED;
        lineUp(p);
        x_ = advance(p);
        // Only a husband without a number gets here, since the check above skips the others. He
        // goes to the root's left and may land at a negative x: 25 - 28 - 35 = -38.
        if (p == root_ && e.iHusband > 0 && live(e.iHusband)) {
            PersonTableEntry& h = c_.entry(e.iHusband);
            h.wFlags |= PF_PLACED;
            h.iPosX = clamp16(long(e.iPosX) - e.iBoxWidth - gap_);
            h.iPosY = e.iPosY;
            setwives(c_, e.iHusband, gap_, *wives_);
        }
    }
}

// Sorts again with the lowest generation first and walks from the widest row upwards, each person
// placing the parents one pitch higher. A row must be finished before its own parents are placed,
// as they take their position from it.
void PedigreeLayout::positionRowsAboveWidest() {
    sortSlots(false);
    for (int previous = -1, s = int(firstOfWidest()); size_t(s) < slots_.size(); ++s) {
        if (slots_[size_t(s)].iGeneration != previous) {
            previous = slots_[size_t(s)].iGeneration;
            progress_.number(2, previous + 1);
            x_ = kRowStart;
        }
        const PersonTableEntry& e = c_.entry(slots_[size_t(s)].iId);
        const int m = link(e.iMother), f = link(e.iFather);
        if (!m && !f) continue;
        int target = f;
        // Without a recorded father, the mother's husband takes the place and lineUp brings her
        // along; if she has none, she stands alone.
        if (!target) target = link(c_.entry(m).iHusband) ? c_.entry(m).iHusband : m;
        if (!live(target)) continue;
        PersonTableEntry& tg = c_.entry(target);
        long tx = e.iPosX;
        tg.iPosY = clamp16(long(e.iPosY) - pitch_);
        tg.wFlags |= PF_PLACED;
        if (tx < x_) tx = x_;
        tg.iPosX = clamp16(tx);
        lineUp(target);
        x_ = advance(target);
    }
}

// Covers deleted entries as well, so no stale number is left in the table. iVisited is not reset
// here.
void PedigreeLayout::clearNumbers() {
    for (int i = 1; i <= c_.iMaxId; ++i) {
        c_.entry(i).lAhnenNo = 0;
        c_.entry(i).iGeneration = 0;
    }
}

}  // namespace

int16_t pedigree(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine) {
    ProgressPanes progress(ui);
    ui.setBusy(true);
    progress.phase("Finding antecedents");
    // Has to precede the search, which skips entries already visited, and the positioning, which
    // skips entries already placed.
    clearLayoutMarks(c);
    ui.repaintMain();

    PedigreeLayout layout(c, t, progress, root);
    layout.findAntecedents();

    progress.phase("Calculating positions");
    if (!layout.calculatePositions()) {
        progress.phase("", false);
        ui.setBusy(false);
        return 0;
    }

    progress.phase("Positioning widest row", false);
    layout.positionWidestRow();

    progress.phase("Positioning rows below widest");
    layout.positionRowsBelowWidest();

    progress.phase("Positioning rows above widest");
    layout.positionRowsAboveWidest();

    progress.phase("Adding remaining persons to toolbar list");
    listUnplaced(c, ui, listLine, [](int) {});
    layout.clearNumbers();
    progress.phase("");
    ui.setBusy(false);
    setscrol(c, t, true);
    // The view goes back to the origin; the caller moves the scroll bars.
    t.view.iHScrollPos = 0;
    t.view.iVScrollPos = 0;
    return 1;
}

}  // namespace kh::reference
