// descend: the root's descendants as a tidy tree, one row per generation.
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "core/tree/chart.h"
#include "core/tree/layout_steps.h"
#include "core/tree/wives_index.h"

namespace kh {

namespace {

int16_t clamp16(long v) {
    return int16_t(std::clamp<long>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The horizontal span a row of a subtree takes, relative to a head's x.
struct Span {
    long left = 0, right = 0;
};
// The left and right ends of a subtree's boxes by row (generation). The
// spans are kept relative to offset, so that a whole contour moves in one
// step: a parent takes over its largest child's contour instead of copying
// it, and a line of thousands of generations stays linear.
struct Contour {
    std::map<int, Span> rows;
    long offset = 0;

    // Widens row r to hold s (in the contour's own frame, offset included).
    void include(int r, Span s) {
        s.left -= offset;
        s.right -= offset;
        auto [it, fresh] = rows.try_emplace(r, s);
        if (!fresh) {
            it->second.left = std::min(it->second.left, s.left);
            it->second.right = std::max(it->second.right, s.right);
        }
    }
};

// A box on the chart with the wives lined up beside it: a descendant, or the
// husband of a descendant with her beside him.
struct Unit {
    int head = 0;
    int row = 0;
    Span extent;      // relative to the head's x
    int parent = -1;  // unit index
    std::vector<int> children;
    long offset = 0;  // head x relative to the parent's head x
    Contour contour;  // of the whole subtree, relative to the head's x
};

class DescendantsLayout {
public:
    DescendantsLayout(Collection& c, TreeChart& t, ProgressPanes& progress, int root)
        : c_(c),
          t_(t),
          progress_(progress),
          root_(root),
          wives_(c),
          beside_(size_t(c.iMaxId) + 1, 0),
          unitOf_(size_t(c.iMaxId) + 1, -1) {}

    void run() {
        if (!c_.livePerson(root_)) return;
        findWives();
        makeUnits();
        linkUnits();
        setRows();
        for (Unit& u : units_) measure(u);
        // Children before their parents: a unit's index is above its parent's
        // only when it was made later, so the order is taken from the links.
        std::vector<int> order;
        order.reserve(units_.size());
        long right = 0;
        bool first = true;
        for (size_t r = 0; r < units_.size(); ++r) {
            if (units_[r].parent >= 0) continue;
            postOrder(int(r), order);
            for (int u : order) arrange(units_[size_t(u)]);
            order.clear();
            // A second tree (a descendant reached only through a cycle) stands
            // to the right of the first.
            Unit& top = units_[r];
            long x = 0;
            if (!first) {
                long shift = std::numeric_limits<long>::min();
                for (const auto& [row, span] : top.contour.rows)
                    shift = std::max(shift, right - (span.left + top.contour.offset));
                x = shift + t_.metrics.iHGap;
            }
            first = false;
            place(int(r), x);
            for (const auto& [row, span] : top.contour.rows)
                right = std::max(right, x + span.right + top.contour.offset);
        }
    }

private:
    bool found(int id) const { return id > 0 && c_.livePerson(id) && c_.entry(id).iVisited == 1; }
    // The wives setwives lines up beside each live husband: for each of his
    // wife slots the first entry in id order that holds it (one it would
    // take although deleted keeps the slot from the others).
    void findWives() {
        for (int h = 1; h <= c_.iMaxId; ++h) {
            if (!c_.livePerson(h)) continue;
            for (int k = 1; k <= c_.entry(h).iWifeSlot; ++k)
                for (const int* w = wives_.begin(h); w != wives_.end(h); ++w) {
                    const PersonTableEntry& e = c_.entry(*w);
                    if (e.iWifeSlot != k || !(c_.livePerson(*w) || e.placed() || e.lAhnenNo != 0)) continue;
                    if (c_.livePerson(*w)) beside_[size_t(*w)] = h;
                    break;
                }
        }
    }
    // The husband a wife stands beside, or 0.
    int husbandOf(int id) const { return beside_[size_t(id)]; }
    int headOf(int id) const { return husbandOf(id) ? husbandOf(id) : id; }

    // Every descendant, and every husband of a descendant, heads a unit with
    // his wives; descendants in generation order, so that a unit's row is
    // that of its oldest descendant.
    void makeUnits() {
        for (int i = 1; i <= c_.iMaxId; ++i)
            if (found(i)) descendants_.push_back(i);
        std::stable_sort(descendants_.begin(), descendants_.end(),
                         [&](int a, int b) { return c_.entry(a).iGeneration < c_.entry(b).iGeneration; });
        for (int d : descendants_) {
            const int h = headOf(d);
            if (unitOf_[size_t(h)] >= 0) continue;
            Unit u;
            u.head = h;
            u.row = c_.entry(d).iGeneration;
            const int index = int(units_.size());
            unitOf_[size_t(h)] = index;
            c_.entry(h).wFlags |= PF_PLACED;
            for (const int* w = wives_.begin(h); w != wives_.end(h); ++w)
                if (husbandOf(*w) == h) {
                    c_.entry(*w).wFlags |= PF_PLACED;
                    unitOf_[size_t(*w)] = index;
                }
            units_.push_back(std::move(u));
        }
    }

    // A descendant hangs under the unit of the parent it took its generation
    // from (the father when both are descendants of the row above). A unit
    // hangs under one unit only, the one of its oldest descendant; that
    // parent's unit has an older descendant still, so no cycle can form.
    void linkUnits() {
        for (int d : descendants_) {
            if (d == root_) continue;
            const PersonTableEntry& e = c_.entry(d);
            auto parentAbove = [&](int p) { return found(p) && c_.entry(p).iGeneration + 1 == e.iGeneration; };
            int p = parentAbove(e.iFather) ? e.iFather : parentAbove(e.iMother) ? e.iMother : 0;
            if (!p) p = found(e.iFather) ? e.iFather : found(e.iMother) ? e.iMother : 0;
            if (!p) continue;
            const int pu = unitOf_[size_t(p)], du = unitOf_[size_t(d)];
            if (pu < 0 || du < 0 || pu == du || units_[size_t(du)].parent >= 0) continue;
            if (units_[size_t(du)].head == headOf(root_)) continue;
            units_[size_t(du)].parent = pu;
            units_[size_t(pu)].children.push_back(du);
        }
    }

    // A unit stands in the row of its youngest descendant (a husband and a
    // wife of different generations stand together in the lower row) and
    // below the units of its descendants' parents, as far as a few passes
    // settle that (marriages between generations can ask the impossible);
    // always below the unit it hangs under.
    void setRows() {
        auto below = [&](int u, int above) {
            Unit& unit = units_[size_t(u)];
            if (unit.row > units_[size_t(above)].row) return false;
            unit.row = units_[size_t(above)].row + 1;
            return true;
        };
        for (int d : descendants_)
            if (int u = unitOf_[size_t(d)]; u >= 0)
                units_[size_t(u)].row = std::max<int>(units_[size_t(u)].row, c_.entry(d).iGeneration);
        for (int pass = 0; pass < 64; ++pass) {
            bool moved = false;
            for (int d : descendants_) {
                const int u = unitOf_[size_t(d)];
                for (int p : {int(c_.entry(d).iMother), int(c_.entry(d).iFather)})
                    if (found(p) && unitOf_[size_t(p)] >= 0 && unitOf_[size_t(p)] != u && u >= 0)
                        moved = below(u, unitOf_[size_t(p)]) || moved;
            }
            if (!moved) break;
        }
        std::vector<int> order;
        for (size_t r = 0; r < units_.size(); ++r) {
            if (units_[r].parent >= 0) continue;
            order.clear();
            postOrder(int(r), order);
            for (auto u = order.rbegin(); u != order.rend(); ++u)
                for (int k : units_[size_t(*u)].children) below(k, *u);
        }
    }

    // Width of a text in a tree font, 0 without a canvas.
    int width(FontRole role, std::string_view text) {
        if (!c_.treeCanvas || text.empty()) return 0;
        c_.treeCanvas->selectFont(role);
        return c_.treeCanvas->textExtent(text).cx;
    }
    // The widest line under a person's name (centred under it).
    int linesUnder(int id) {
        const PersonTableEntry& e = c_.entry(id);
        int w = width(FontRole::TreeDate, datesLine(e, dates_, strings_));
        const int style = t_.settings.iBoxStyle;
        if (style == kBoxDatesOccupation || style == kBoxDatesOccupationUser2 || style == kBoxDatesUser2Occupation)
            w = std::max(w, width(FontRole::TreeDetail, fieldText(e.szOccupation)));
        if (t_.settings.bUser2On &&
            (style == kBoxDatesUser2 || style == kBoxDatesOccupationUser2 || style == kBoxDatesUser2Occupation))
            w = std::max(w, width(FontRole::TreeDetail, fieldText(e.szUser2)));
        return w;
    }

    // The unit's span with its wives lined up beside the head at x 0.
    void measure(Unit& u) {
        PersonTableEntry& h = c_.entry(u.head);
        h.iPosX = 0;
        setwives(c_, u.head, t_.metrics.iHGap, wives_);
        u.extent = {0, 0};
        auto add = [&](int id) {
            const PersonTableEntry& e = c_.entry(id);
            const long name = treeNameWidth(c_, id), under = linesUnder(id);
            u.extent.left = std::min(u.extent.left, e.iPosX + std::min(0L, (name - under) / 2));
            u.extent.right = std::max(u.extent.right, e.iPosX + std::max(name, (name + under + 1) / 2));
        };
        add(u.head);
        for (const int* w = wives_.begin(u.head); w != wives_.end(u.head); ++w)
            if (husbandOf(*w) == u.head) add(*w);
    }

    void postOrder(int root, std::vector<int>& out) {
        // Iterative: a line of descent may be thousands of generations deep.
        std::vector<std::pair<int, size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto& [u, next] = stack.back();
            const std::vector<int>& kids = units_[size_t(u)].children;
            if (next < kids.size()) {
                const int k = kids[next++];
                stack.push_back({k, 0});
                continue;
            }
            out.push_back(u);
            stack.pop_back();
        }
    }

    static long centre(const Span& s) { return (s.left + s.right) / 2; }

    // Puts u's children side by side, each subtree as close to the one
    // before as its rows allow, and centres u over them.
    void arrange(Unit& u) {
        const long gap = t_.metrics.iHGap;
        u.contour = Contour{};
        if (u.children.empty()) {
            u.contour.include(u.row, u.extent);
            return;
        }
        // The children's contours in the frame of the first child's head.
        Contour all;
        std::vector<long> at;
        for (int k : u.children) {
            Unit& child = units_[size_t(k)];
            Contour& cc = child.contour;
            long shift = 0;
            if (!at.empty()) {
                shift = std::numeric_limits<long>::min();
                // The rows both have, looked up from the smaller side.
                auto touch = [&](long allRight, long childLeft) {
                    shift = std::max(shift, allRight + gap - childLeft);
                };
                if (cc.rows.size() <= all.rows.size()) {
                    for (const auto& [r, span] : cc.rows)
                        if (auto it = all.rows.find(r); it != all.rows.end())
                            touch(it->second.right + all.offset, span.left + cc.offset);
                } else {
                    for (const auto& [r, span] : all.rows)
                        if (auto it = cc.rows.find(r); it != cc.rows.end())
                            touch(span.right + all.offset, it->second.left + cc.offset);
                }
                if (shift == std::numeric_limits<long>::min()) {
                    const Unit& before = units_[size_t(u.children[at.size() - 1])];
                    shift = at.back() + before.extent.right + gap - child.extent.left;
                }
            }
            at.push_back(shift);
            cc.offset += shift;
            if (cc.rows.size() > all.rows.size()) std::swap(all, cc);
            for (const auto& [r, span] : cc.rows) all.include(r, Span{span.left + cc.offset, span.right + cc.offset});
            cc = Contour{};  // merged: the child's own copy is no longer needed
        }
        const Unit& firstChild = units_[size_t(u.children.front())];
        const Unit& lastChild = units_[size_t(u.children.back())];
        const long mid = (at.front() + centre(firstChild.extent) + at.back() + centre(lastChild.extent)) / 2;
        const long head = mid - centre(u.extent);
        for (size_t i = 0; i < u.children.size(); ++i) units_[size_t(u.children[i])].offset = at[i] - head;
        u.contour = std::move(all);
        u.contour.offset -= head;
        u.contour.include(u.row, u.extent);
    }

    void place(int root, long x) {
        std::vector<std::pair<int, long>> stack{{root, x}};
        while (!stack.empty()) {
            auto [u, ux] = stack.back();
            stack.pop_back();
            const Unit& unit = units_[size_t(u)];
            PersonTableEntry& h = c_.entry(unit.head);
            progress_.number(3, unit.head);
            h.iPosX = clamp16(ux);
            h.iPosY = clamp16(long(unit.row) * t_.metrics.iRowPitch);
            setwives(c_, unit.head, t_.metrics.iHGap, wives_);
            for (int k : unit.children) stack.push_back({k, ux + units_[size_t(k)].offset});
        }
    }

    Collection& c_;
    TreeChart& t_;
    ProgressPanes& progress_;
    int root_;
    WivesIndex wives_;
    // Widths of the dates line; only the year of a date is shown.
    FixedDateSettings dates_;
    BuiltinStrings strings_;
    std::vector<int> beside_;
    std::vector<int> unitOf_;
    std::vector<int> descendants_;
    std::vector<Unit> units_;
};

}  // namespace

int16_t descend(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine) {
    ProgressPanes progress(ui);
    ui.setBusy(true);
    progress.phase("Finding descendants");

    clearLayoutMarks(c);
    ui.repaintMain();

    if (c.livePerson(root)) {
        PersonTableEntry& r = c.entry(root);
        r.wFlags |= PF_PLACED;
        r.iVisited = 1;
        r.iGeneration = 1;
        r.lAhnenNo = 1;
    }
    // A deleted parent keeps whatever marks it had; it never passes them on.
    findDescendants(c, progress, root);

    progress.phase("Calculating positions");
    DescendantsLayout(c, t, progress, root).run();

    progress.phase("Adding remaining persons to toolbar list");
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        e.iVisited = 0;
        e.iGeneration = 0;
        e.lAhnenNo = 0;
    }
    listUnplaced(c, ui, listLine, [&](int i) { progress.number(3, i); });
    progress.phase("");
    ui.setBusy(false);
    setscrol(c, t, true);
    return 1;
}

}  // namespace kh
