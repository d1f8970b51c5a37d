// The pedigree layout on generated families of every shape, against the
// layout as it was before (pedigree_reference.cpp): every table entry, the
// toolbar list, the info panes at the end and the view must be the same.
// Some variants delete persons and add stray parent links (cycles, a
// person reached by two lines, links against the id order).
#include <random>
#include <tuple>

#include "family_shapes.h"
#include "tree/tree_fixture.h"

namespace kh::reference {
int16_t pedigree(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine);
}

using namespace kh;

namespace {

struct Chart : treetest::ChartTest {
    void TestBody() override {}
};

// Deletes about one person in thirty and gives about one in fifty a parent
// drawn at random.
void disturb(Collection& c, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> id(1, c.iMaxId), percent(0, 99);
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (percent(rng) < 3) e.wFlags |= PF_DELETED;
        if (percent(rng) < 2) (percent(rng) < 50 ? e.iFather : e.iMother) = int16_t(id(rng));
    }
}

auto fields(const PersonTableEntry& e) {
    return std::tuple(e.iId, e.wFlags, e.iPosX, e.iPosY, e.iVisited, e.lAhnenNo, e.iGeneration, e.iBoxWidth,
                      e.iBoxHeight, e.iWifeSlot, e.iHusband, e.iMother, e.iFather);
}

TEST(LayoutShapes, PedigreeMatchesTheWholeTablePassesOnEveryShape) {
    const PersonListLineFn line = [](const Collection&, int id) { return "L" + std::to_string(id); };
    int compared = 0;
    for (shapes::Shape shape : shapes::kAllShapes)
        for (int n : {1, 2, 9, 200, 3000})
            for (bool disturbed : {false, true}) {
                const shapes::Family f = shapes::make(shape, n, uint32_t(n));
                std::mt19937 rng(uint32_t(n) * 7 + disturbed);
                const int roots[] = {f.pedigreeRoot, f.descendantsRoot, 1 + int(rng() % f.persons.size())};
                for (int root : roots) {
                    SCOPED_TRACE(std::string(shapes::shapeName(shape)) + " n=" + std::to_string(n) +
                                 (disturbed ? " disturbed" : "") + " root=" + std::to_string(root));
                    Chart before, after;
                    before.SetUp();
                    after.SetUp();
                    for (Chart* run : {&before, &after}) {
                        ASSERT_TRUE(shapes::fillTable(run->c, f));
                        if (disturbed) disturb(run->c, uint32_t(n));
                    }
                    ASSERT_EQ(reference::pedigree(before.c, before.t, before.ui, root, line),
                              pedigree(after.c, after.t, after.ui, root, line));
                    ASSERT_EQ(before.c.iMaxId, after.c.iMaxId);
                    int placed = 0;
                    for (int i = 1; i <= before.c.iMaxId; ++i) {
                        ASSERT_EQ(fields(before.c.entry(i)), fields(after.c.entry(i))) << "entry " << i;
                        placed += after.c.entry(i).placed();
                    }
                    EXPECT_EQ(before.ui.list, after.ui.list);
                    EXPECT_EQ(before.ui.buttons, after.ui.buttons);
                    EXPECT_EQ(before.ui.panes, after.ui.panes);
                    EXPECT_EQ(before.ui.busyLog, after.ui.busyLog);
                    EXPECT_EQ(std::tie(before.t.view.iHScrollMax, before.t.view.iVScrollMax),
                              std::tie(after.t.view.iHScrollMax, after.t.view.iVScrollMax));
                    if (!disturbed && root == f.pedigreeRoot && n >= 9) {
                        EXPECT_GT(placed, 1);
                    }
                    ++compared;
                }
            }
    EXPECT_EQ(compared, 6 * 5 * 2 * 3);
}

}  // namespace
