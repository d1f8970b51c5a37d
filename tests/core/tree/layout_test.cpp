// The pedigree and descendants layouts on small families. Every name is four
// characters (28 pixels); gap 35, row pitch 65; normalising moves the chart
// to (14, 39).
#include <algorithm>
#include <filesystem>
#include <map>

#include "core/interchange/gedcom_import.h"
#include "tree/tree_fixture.h"

using namespace kh;

namespace {

struct Layout : treetest::ChartTest {
    PersonListLineFn line = [](const Collection&, int id) { return "L" + std::to_string(id); };
    PersonTableEntry& p(int id, char sex = 'M') { return person(id, sex, "P" + std::to_string(id % 10), "X"); }
    void expectAt(int id, int x, int y) {
        EXPECT_TRUE(c.entry(id).placed()) << id;
        EXPECT_EQ(c.entry(id).iPosX, x) << id;
        EXPECT_EQ(c.entry(id).iPosY, y) << id;
    }
    void expectScratchCleared() {
        for (int i = 1; i <= c.iMaxId; ++i) {
            EXPECT_EQ(c.entry(i).lAhnenNo, 0) << i;
            EXPECT_EQ(c.entry(i).iGeneration, 0) << i;
        }
    }
    // An unrelated person and a deleted one that must stay as they are.
    void bystanders(int unrelated, int deleted) {
        p(unrelated);
        place(unrelated, 500, 500);
        p(deleted);
        place(deleted, 999, 888).wFlags |= PF_DELETED;
        c.entry(deleted).lAhnenNo = 77;
    }
    void expectBystanders(int unrelated, int deleted) {
        EXPECT_FALSE(c.entry(unrelated).placed());
        EXPECT_EQ(c.entry(deleted).wFlags, PF_PLACED | PF_DELETED);
        EXPECT_EQ(c.entry(deleted).iPosX, 999);
        EXPECT_EQ(c.entry(deleted).iPosY, 888);
        EXPECT_EQ(ui.listedIds(), std::vector<int>{unrelated});
        EXPECT_EQ(ui.list[0].first, "L" + std::to_string(unrelated));
        EXPECT_EQ(ui.buttons[ID_BTN_LST], 1);
    }
};

TEST_F(Layout, PedigreeRowsWithTheOldestGenerationWidest) {
    p(1);             // root
    p(2), p(3, 'F');  // father and mother (his wife)
    p(4), p(5, 'F');  // father's parents
    p(6);             // mother's father; her mother unknown
    marry(2, 3);
    marry(4, 5);
    parents(1, 3, 2);
    parents(2, 5, 4);
    parents(3, 0, 6);
    bystanders(7, 8);
    t.view.iHScrollPos = 50;

    ASSERT_EQ(pedigree(c, t, ui, 1, line), 1);
    // Widest row (generation 3) at y 65 from x 25: 4 with 5 beside him, then
    // 6; the father centred between his parents with the mother beside him;
    // the root centred between them. Then shifted by (-11, -26).
    expectAt(4, 14, 39);
    expectAt(5, 77, 39);
    expectAt(6, 140, 39);
    expectAt(2, 25 + (88 - 25) / 2 - 11, 104);
    expectAt(3, 56 + 28 + 35 - 11, 104);
    expectAt(1, 56 + (119 - 56) / 2 - 11, 169);
    EXPECT_EQ(c.entry(2).iBoxWidth, 28 + 35 + 28) << "a husband's box covers his wife";
    expectBystanders(7, 8);
    expectScratchCleared();
    EXPECT_EQ(t.view.iHScrollPos, 0);
    EXPECT_EQ(t.view.iVScrollPos, 0);
    EXPECT_EQ(ui.busyLog, (std::vector<bool>{true, false}));
    for (const char* phase :
         {"Finding antecedents", "Calculating positions", "Positioning widest row", "Positioning rows below widest",
          "Positioning rows above widest", "Adding remaining persons to toolbar list"})
        EXPECT_NE(std::find(ui.infoLog.begin(), ui.infoLog.end(), std::string("1:") + phase), ui.infoLog.end())
            << phase;
    EXPECT_EQ(ui.panes[1], "");
    EXPECT_EQ(ui.panes[3], "");
}

TEST_F(Layout, PedigreeOfAWifeWithTheRowsAboveTheWidest) {
    p(1, 'F');  // root, married, with a father only
    p(2);       // her husband, no ancestor
    p(3);
    marry(2, 1);
    parents(1, 0, 3);
    ASSERT_EQ(pedigree(c, t, ui, 1, line), 1);
    // Rows 1 and 2 are equally wide; row 1 reached that width first and is
    // the widest. The husband stands left of the root, the father above her.
    expectAt(2, 14, 104);
    expectAt(1, 77, 104);
    expectAt(3, 77, 39);
    EXPECT_TRUE(ui.list.empty());
}

TEST_F(Layout, PedigreeOfAMarriedManLeavesHisWivesInTheList) {
    p(1);
    p(2, 'F');
    marry(1, 2);
    ASSERT_EQ(pedigree(c, t, ui, 1, line), 1);
    expectAt(1, 14, 39);
    EXPECT_EQ(ui.listedIds(), std::vector<int>{2});
    EXPECT_EQ(c.entry(1).iBoxWidth, 28);
}

TEST_F(Layout, PedigreeEndsOnACycleInTheParentLinks) {
    p(1);
    p(2);
    parents(1, 0, 2);
    parents(2, 0, 1);  // 1 is recorded as his own grandfather
    ASSERT_EQ(pedigree(c, t, ui, 1, line), 1);
    EXPECT_TRUE(c.entry(1).placed());
    EXPECT_TRUE(c.entry(2).placed());
    EXPECT_EQ(c.entry(1).iVisited, 1) << "the marks of the search stay";
    expectScratchCleared();
}

TEST_F(Layout, PedigreeRowsStopAt32700) {
    // Nine full generations; long names make the top row (256 boxes of
    // 168 + 35 pixels) run past the end.
    const int n = 511;
    for (int i = 1; i <= n; ++i) person(i, i % 2 ? 'F' : 'M', "Abcdefghijklmnopq", "Rstuvw");
    for (int i = 1; 2 * i + 1 <= n; ++i) {
        parents(i, 2 * i + 1, 2 * i);
        marry(2 * i, 2 * i + 1);
    }
    ASSERT_EQ(pedigree(c, t, ui, 1, line), 1);
    int atEnd = 0;
    for (int i = 256; i <= n; i += 2) {
        EXPECT_LE(c.entry(i).iPosX, 32700 - 11) << i;
        if (c.entry(i).iPosX == 32700 - 11) ++atEnd;
        // The wives beside them run on to the end of the chart, never round.
        EXPECT_GE(c.entry(i + 1).iPosX, c.entry(i).iPosX) << i + 1;
    }
    EXPECT_GT(atEnd, 1) << "the boxes past the end pile up at 32700";
    EXPECT_EQ(c.entry(256).iPosY, 39) << "the oldest generation at the top";
    EXPECT_EQ(c.entry(1).iPosY, 39 + 8 * kPitch);
}

TEST_F(Layout, PedigreeFollowsALineOfSeventyGenerations) {
    // A straight line of fathers, 1 the youngest, 70 the oldest, who has a
    // wife: past 32 and past 64 generations the numbers outgrow 32 and 64
    // bits, and every ancestor must still be found and placed.
    const int n = 70;
    for (int i = 1; i <= n; ++i) p(i);
    p(n + 1, 'F');
    marry(n, n + 1);
    for (int i = 1; i < n; ++i) parents(i, 0, i + 1);
    parents(n - 1, n + 1, n);
    ASSERT_EQ(pedigree(c, t, ui, 1, line), 1);
    EXPECT_TRUE(ui.list.empty()) << "nobody is left over";
    // The oldest couple's son stands centred under the couple, and every
    // younger man under his father.
    for (int i = 1; i <= n && !HasFailure(); ++i)
        expectAt(i, i == n ? 14 : 14 + (28 + kGap) / 2, 39 + (n - i) * kPitch);
    expectAt(n + 1, 14 + 28 + kGap, 39);
    expectScratchCleared();
}

TEST_F(Layout, DescendantsOneRowPerGeneration) {
    p(1, 'F');   // root
    p(2, 'F');   // daughter
    p(3);        // son
    p(4), p(5);  // children of the daughter, 4's father found later
    p(6);        // son's son
    p(7);        // daughter's and grandson's child
    parents(2, 1, 0);
    parents(3, 1, 0);
    parents(4, 2, 6);
    parents(6, 0, 3);
    parents(7, 2, 6);
    parents(1, 4, 0);  // a cycle through the root
    bystanders(8, 9);
    p(10);  // child of the deleted person, whose stale mark must not count
    parents(10, 9, 0);
    c.entry(9).iVisited = 1;

    ASSERT_EQ(descend(c, t, ui, 1, line), 1);
    auto expectRow = [&](int id, int y) {
        EXPECT_TRUE(c.entry(id).placed()) << id;
        EXPECT_EQ(c.entry(id).iPosY, y) << id;
    };
    expectRow(1, 39);
    expectRow(2, 104);
    expectRow(3, 104);
    EXPECT_NE(c.entry(2).iPosX, c.entry(3).iPosX) << "two children side by side";
    expectRow(4, 169);  // its father was not found yet: the mother's row
    expectRow(6, 169);
    expectRow(7, 234);  // both parents found: the father wins
    EXPECT_FALSE(c.entry(5).placed());
    EXPECT_FALSE(c.entry(10).placed());
    EXPECT_EQ(ui.listedIds(), (std::vector<int>{5, 8, 10}));
    expectScratchCleared();
    for (int i = 1; i <= c.iMaxId; ++i) EXPECT_EQ(c.entry(i).iVisited, 0);
    EXPECT_EQ(c.entry(9).iPosX, 999);
    EXPECT_EQ(ui.busyLog, (std::vector<bool>{true, false}));
}

// Each child's subtree beside its siblings', parents centred over their
// children, wives beside their husbands (a daughter's husband with her), one
// row per generation.
TEST_F(Layout, DescendantsStandAsATidyTree) {
    p(1), p(2, 'F');        // root and his wife
    p(3), p(4, 'F'), p(5);  // their children
    p(6, 'F');              // 3's wife
    p(7), p(8);             // their children
    p(9);                   // 4's husband
    p(10);                  // their child
    marry(1, 2);
    marry(3, 6);
    marry(9, 4);
    for (int child : {3, 4, 5}) parents(child, 2, 1);
    parents(7, 6, 3);
    parents(8, 6, 3);
    parents(10, 4, 9);
    bystanders(11, 12);

    ASSERT_EQ(descend(c, t, ui, 1, line), 1);
    // Names 28 wide, gap 35: a couple is 91 wide. 3's family and 9's family
    // side by side, 5 after them; 1 centred over 3's couple and 5, 9 over his
    // son. Then shifted by (124, -26).
    expectAt(1, 124, 39);
    expectAt(2, 187, 39);
    expectAt(3, 14, 104);
    expectAt(6, 77, 104);
    expectAt(9, 140, 104);
    expectAt(4, 203, 104);
    expectAt(5, 266, 104);
    expectAt(7, 14, 169);
    expectAt(8, 77, 169);
    expectAt(10, 171, 169);
    expectBystanders(11, 12);
    expectScratchCleared();
}

// Wider dates lines than names keep their boxes apart too; a deep line of
// descent and a childless root work as before.
TEST_F(Layout, DescendantsKeepWideDatesApart) {
    p(1);
    for (int child = 2; child <= 4; ++child) {
        p(child);
        parents(child, 0, 1);
        c.entry(child).dtBirth = DateValue(1850u << 16 | 3u << 8 | 4u);
        c.entry(child).dtDeath = DateValue(1901u << 16 | 1u << 8 | 2u);
    }
    ASSERT_EQ(descend(c, t, ui, 1, line), 1);
    // "b.1850   d.1901" is 15 characters (105) under a 28-wide name.
    for (int child = 2; child < 4; ++child)
        EXPECT_EQ(c.entry(child + 1).iPosX - c.entry(child).iPosX, 105 + kGap) << child;
    EXPECT_EQ(c.entry(1).iPosX, (c.entry(2).iPosX + c.entry(4).iPosX) / 2);
}

TEST_F(Layout, DescendantsOfAChildlessRoot) {
    p(1);
    p(2);
    ASSERT_EQ(descend(c, t, ui, 1, line), 1);
    expectAt(1, 14, 39);
    EXPECT_EQ(ui.listedIds(), std::vector<int>{2});
}

}  // namespace

// After an import everybody is placed at (0, 0) without a box size; without
// a pedigree the family stands in one column, wives beside their husbands.
TEST_F(Layout, ImportedFamilyWithoutAPedigreeStandsInOneColumn) {
    for (auto [id, sex] : {std::pair{1, 'M'}, {2, 'F'}, {3, 'F'}, {4, 'M'}, {5, 'M'}}) {
        p(id, sex);
        place(id, 0, 0);
        c.entry(id).iBoxWidth = c.entry(id).iBoxHeight = 0;
    }
    marry(1, 2);
    marry(1, 3);
    parents(4, 2, 1);
    c.entry(5).wFlags |= PF_DELETED;
    arrangeImported(c, t);

    for (int id : {1, 2, 3, 4}) EXPECT_EQ(c.entry(id).iBoxHeight, treetest::RecordingCanvas::kLineHeight) << id;
    const PersonTableEntry &h = c.entry(1), &w1 = c.entry(2), &w2 = c.entry(3), &child = c.entry(4);
    EXPECT_EQ(child.iPosX, h.iPosX) << "one column";
    EXPECT_EQ(child.iPosY - h.iPosY, kPitch) << "one row pitch apart";
    EXPECT_EQ(w1.iPosY, h.iPosY);
    EXPECT_EQ(w2.iPosY, h.iPosY);
    EXPECT_EQ(w1.iPosX, h.iPosX + width("P1 X") + kGap) << "the first wife beside him";
    EXPECT_GT(w2.iPosX, w1.iPosX);
    expectAt(1, 14, 39);  // normalised
    EXPECT_EQ(c.entry(5).iPosY, 0) << "a deleted person stays where it was";
    EXPECT_EQ(t.view.iHScrollPos, 0);
    EXPECT_EQ(t.view.iVScrollPos, 0);
}

// Chart positions are 16-bit: a family too long for one column goes on in a
// next column to the right instead of wrapping round onto the top boxes.
TEST_F(Layout, ImportedFamilyTooLongForOneColumnGoesOnInTheNext) {
    const int n = 1200;  // 1200 rows of kPitch are more than 32767 pixels
    for (int id = 1; id <= n; ++id) {
        p(id, id % 2 ? 'M' : 'F');
        place(id, 0, 0);
    }
    for (int h = 1; h < n; h += 10) marry(h, h + 1);
    arrangeImported(c, t);

    std::vector<Rect> boxes;
    for (int id = 1; id <= n; ++id) {
        const PersonTableEntry& e = c.entry(id);
        ASSERT_GE(e.iPosY, 0) << id;
        ASSERT_GE(e.iPosX, 0) << id;
        // a husband's box width spans his wives; his own box is his name
        boxes.push_back({e.iPosX, e.iPosY, e.iPosX + treeNameWidth(c, id), e.iPosY + e.iBoxHeight});
    }
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            ASSERT_FALSE(RectsOverlap(boxes[a], boxes[b])) << "persons " << a + 1 << " and " << b + 1;
    EXPECT_EQ(c.entry(2).iPosY, c.entry(1).iPosY) << "a wife still stands beside her husband";
    EXPECT_GT(c.entry(n).iPosX, c.entry(1).iPosX) << "the last person is in a later column";
}

namespace {

std::string sampleGedcom(const char* name) {
    const std::string p = std::string(KH_TEST_DATA) + "/gedcom/" + name;
    return std::filesystem::exists(p) ? p : std::string();
}

// Real families: no two boxes of a row overlap (names and the lines under
// them), and every placed child stands below its placed parents.
TEST_F(Layout, DescendantsOfRealFamiliesNeverOverlap) {
    const struct {
        const char* file;
        int root;
        int atLeast;  // persons on the chart
    } cases[] = {{"kennedy.ged", 1, 60}, {"royal92.ged", 1, 400}};
    for (const auto& k : cases) {
        const std::string path = sampleGedcom(k.file);
        if (path.empty()) GTEST_SKIP() << k.file << " is missing: the sample GEDCOM files of tests/data/gedcom";
        FixedDateSettings dates;
        BuiltinStrings strings;
        ASSERT_EQ(initkdf(c, false), 1);
        ASSERT_EQ(impged(c, path, ui, dates, strings), 1) << k.file;
        measureImported(c, t);
        ASSERT_EQ(descend(c, t, ui, k.root, line), 1) << k.file;
        std::map<int, std::vector<std::tuple<int, int, int>>> rows;  // y -> (left, right, id)
        int placed = 0;
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (!e.placed() || e.deleted()) continue;
            ++placed;
            const int name = treeNameWidth(c, i), under = width(datesLine(e, dates, strings));
            rows[e.iPosY].push_back(std::tuple{e.iPosX + std::min(0, (name - under) / 2),
                                               e.iPosX + std::max(name, (name + under + 1) / 2), i});
            for (int parent : {int(e.iMother), int(e.iFather)})
                if (c.livePerson(parent) && c.entry(parent).placed()) {
                    EXPECT_GT(e.iPosY, c.entry(parent).iPosY) << k.file << " " << i;
                }
        }
        EXPECT_GE(placed, k.atLeast) << k.file;

        for (auto& [y, spans] : rows) {
            std::sort(spans.begin(), spans.end());
            // A husband's wives stand a gap after his name (setwives); the
            // lines under the names of one couple may meet.
            auto couple = [&](int a, int b) {
                const int ha = c.entry(a).iHusband, hb = c.entry(b).iHusband;
                return ha == b || hb == a || (ha != 0 && ha == hb);
            };
            for (size_t j = 1; j < spans.size(); ++j)
                if (!couple(std::get<2>(spans[j - 1]), std::get<2>(spans[j]))) {
                    EXPECT_LT(std::get<1>(spans[j - 1]), std::get<0>(spans[j]))
                        << k.file << " row " << y << ": " << std::get<2>(spans[j - 1]) << " and "
                        << std::get<2>(spans[j]);
                }
        }
    }
}

}  // namespace
