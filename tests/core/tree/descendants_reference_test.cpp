// The descendants found by the worklist against the whole-table passes they
// replace, on generated families of every shape: the same marks on every
// entry and the same pass and id in the info panes at the end.
#include <random>
#include <tuple>

#include "core/tree/layout_steps.h"
#include "family_shapes.h"
#include "tree/tree_fixture.h"

using namespace kh;

namespace {

// The empty TestBody makes the fixture a concrete class, so one test can hold two charts side by
// side. gtest does not run these objects, so SetUp must be called by hand.
struct Chart : treetest::ChartTest {
    void TestBody() override {}
};

// The passes as they were: each visits the unvisited ids in order until one
// finds nobody.
void passes(Collection& c, ProgressPanes& progress) {
    auto found = [&](int id) { return id > 0 && c.livePerson(id) && c.entry(id).iVisited == 1; };
    // Marks count at once, so a child with a higher id than its parent is found in the same pass
    // and one with a lower id waits for the next. With root 5, its child 7 and 7's child 3, pass 1
    // finds 7, pass 2 finds 3 and pass 3 ends the loop. Visited entries are skipped, so even a
    // loop of parents comes to an end.
    for (int pass = 1;; ++pass) {
        progress.number(2, pass);
        bool any = false;
        for (int i = 1; i <= c.iMaxId; ++i) {
            PersonTableEntry& e = c.entry(i);
            if (e.deleted() || e.iVisited) continue;
            progress.number(3, i);
            if (found(e.iMother)) e.iGeneration = int16_t(c.entry(e.iMother).iGeneration + 1);
            // Runs after the mother's line, so the father decides when both are found: mother in
            // generation 2, father in 4, child in 5.
            if (found(e.iFather)) e.iGeneration = int16_t(c.entry(e.iFather).iGeneration + 1);
            if (e.iGeneration > 0) {
                e.iVisited = 1;
                e.wFlags |= PF_PLACED;
                any = true;
            }
        }
        if (!any) break;
    }
}

// The same seed gives the same damage, so both charts stay comparable. A random parent may be the
// person himself or his own descendant.
void disturb(Collection& c, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> id(1, c.iMaxId), percent(0, 99);
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (percent(rng) < 3) e.wFlags |= PF_DELETED;
        if (percent(rng) < 2) (percent(rng) < 50 ? e.iFather : e.iMother) = int16_t(id(rng));
    }
}

void markRoot(Collection& c, int root) {
    clearLayoutMarks(c);
    // disturb may have deleted the root; then nothing is marked and no descendants can be found.
    if (!c.livePerson(root)) return;
    PersonTableEntry& r = c.entry(root);
    r.wFlags |= PF_PLACED;
    r.iVisited = 1;
    r.iGeneration = 1;
}

TEST(LayoutShapes, DescendantsMatchTheWholeTablePassesOnEveryShape) {
    int compared = 0;
    for (shapes::Shape shape : shapes::kAllShapes)
        for (int n : {1, 2, 9, 200, 3000})
            for (bool disturbed : {false, true}) {
                const shapes::Family f = shapes::make(shape, n, uint32_t(n));
                std::mt19937 rng(uint32_t(n) * 11 + disturbed);
                const int roots[] = {f.descendantsRoot, f.pedigreeRoot, 1 + int(rng() % f.persons.size())};
                for (int root : roots) {
                    SCOPED_TRACE(std::string(shapes::shapeName(shape)) + " n=" + std::to_string(n) +
                                 (disturbed ? " disturbed" : "") + " root=" + std::to_string(root));
                    Chart before, after;
                    before.SetUp();
                    after.SetUp();
                    for (Chart* run : {&before, &after}) {
                        ASSERT_TRUE(shapes::fillTable(run->c, f));
                        if (disturbed) disturb(run->c, uint32_t(n));
                        markRoot(run->c, root);
                    }
                    {
                        ProgressPanes p(before.ui);
                        passes(before.c, p);
                    }
                    {
                        ProgressPanes p(after.ui);
                        findDescendants(after.c, p, root);
                    }
                    int found = 0;
                    for (int i = 1; i <= before.c.iMaxId; ++i) {
                        const PersonTableEntry& a = before.c.entry(i);
                        const PersonTableEntry& b = after.c.entry(i);
                        ASSERT_EQ(std::tie(a.wFlags, a.iVisited, a.iGeneration),
                                  std::tie(b.wFlags, b.iVisited, b.iGeneration))
                            << "entry " << i;
                        found += b.iVisited;
                    }
                    EXPECT_EQ(before.ui.panes, after.ui.panes);
                    // Two runs that both found nobody would also agree, so the intact families
                    // must yield more than the root.
                    if (!disturbed && root == f.descendantsRoot && n >= 9) {
                        EXPECT_GT(found, 1);
                    }
                    ++compared;
                }
            }
    // Shapes, sizes, intact or disturbed, and roots: 180 comparisons. Another shape in kAllShapes
    // needs a new count here.
    EXPECT_EQ(compared, 6 * 5 * 2 * 3);
}

}  // namespace
