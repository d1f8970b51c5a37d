// The relationship engine on a small family that holds every relationship
// it names, read both ways, for men, women and persons of unknown sex.
#include <gtest/gtest.h>

#include <chrono>

#include "core/dates/date.h"
#include "core/kinship/kinship.h"
#include "editing/family_fixture.h"

namespace kh::test {
namespace {

// (sex; = marriage, the wife's id last; x divorced; + died)
//
//          Walt14 M+ = Wilma15 F         Otto21 M          Adam1 M = Beth2 F      Adam1 = Vera18 F (his 2nd wife)
//            |                              |                    |                        |
//   +--------+-------+                      +--- Sam20 M (mother Vera18)                  |
// Wanda16 F      Wendy13 F = Luke3 M ------ siblings of Luke3: Rose9 F, Kim34 ?       Hal19 M (half-brother of Luke3)
//                              |              Rose9 = x Rex17 ?                           |
//                           Lily4 F                    |                              Hank23 ?
//                              |                     Ray10 M
//                           Lee5 ?                     |
//                              |                     Rita11 F
//                           Leo6 M                     |
//                              |                     Rob12 M
//                           Lia7 F
//                              |
//                           Lou8 ?                                     Zed22 ? (nobody's kin)
//
// Double first cousins: brothers P1 28 and P2 29 (of G1 24 = G2 25) married
// sisters Q1 30 and Q2 31 (of G3 26 = G4 27); X32 is P1's and Q1's child,
// Y33 P2's and Q2's.
struct KinshipTest : FamilyFixture {
    void SetUp() override {
        FamilyFixture::SetUp();
        auto p = [&](int id, const char* name, char sex, int father, int mother, int husband = 0, int slot = 0) {
            Person x;
            x.surname = "Test";
            x.forename = name;
            x.sex = sex;
            x.father = father;
            x.mother = mother;
            x.husband = husband;
            x.wifeSlot = slot;
            add(id, x);
        };
        p(1, "Adam", 'M', 0, 0, 0, 2);
        p(2, "Beth", 'F', 0, 0, 1, 1);
        p(3, "Luke", 'M', 1, 2, 0, 1);
        p(4, "Lily", 'F', 3, 13);
        p(5, "Lee", '?', 0, 4);
        p(6, "Leo", 'M', 0, 5);
        p(7, "Lia", 'F', 6, 0);
        p(8, "Lou", '?', 0, 7);
        p(9, "Rose", 'F', 1, 2, 17, 1);
        p(10, "Ray", 'M', 17, 9);
        p(11, "Rita", 'F', 10, 0);
        p(12, "Rob", 'M', 0, 11);
        p(13, "Wendy", 'F', 14, 15, 3, 1);
        p(14, "Walt", 'M', 0, 0, 0, 1);
        p(15, "Wilma", 'F', 0, 0, 14, 1);
        p(16, "Wanda", 'F', 14, 15);
        p(17, "Rex", '?', 0, 0, 0, 1);
        p(18, "Vera", 'F', 0, 0, 1, 2);
        p(19, "Hal", 'M', 1, 18);
        p(20, "Sam", 'M', 21, 18);
        p(21, "Otto", 'M', 0, 0);
        p(22, "Zed", '?', 0, 0);
        p(23, "Hank", '?', 19, 0);
        p(24, "G1", 'M', 0, 0, 0, 1);
        p(25, "G2", 'F', 0, 0, 24, 1);
        p(26, "G3", 'M', 0, 0, 0, 1);
        p(27, "G4", 'F', 0, 0, 26, 1);
        p(28, "P1", 'M', 24, 25, 0, 1);
        p(29, "P2", 'M', 24, 25, 0, 1);
        p(30, "Q1", 'F', 26, 27, 28, 1);
        p(31, "Q2", 'F', 26, 27, 29, 1);
        p(32, "X", 'M', 28, 30);
        p(33, "Y", 'F', 29, 31);
        p(34, "Kim", '?', 1, 2);
        e(14).dtDeath = makeDate(1900, 5, 1);
        e(9).dtDivorce = makeDate(1890, 1, 1);
    }
};

struct Row {
    int a, b;
    const char* words;    // a is b's ...
    const char* reverse;  // b is a's ...
    RelationKind kind;
    int upA, upB;
    bool half;
};

TEST_F(KinshipTest, NearestRelationshipReadsRightBothWays) {
    const Row rows[] = {
        // Direct lines, up to the third great-grandparent.
        {1, 3, "father", "son", RelationKind::Blood, 0, 1, false},
        {2, 9, "mother", "daughter", RelationKind::Blood, 0, 1, false},
        {5, 4, "child", "mother", RelationKind::Blood, 1, 0, false},
        {5, 6, "parent", "son", RelationKind::Blood, 0, 1, false},
        {5, 7, "grandparent", "granddaughter", RelationKind::Blood, 0, 2, false},
        {1, 4, "grandfather", "granddaughter", RelationKind::Blood, 0, 2, false},
        {1, 5, "great-grandfather", "great-grandchild", RelationKind::Blood, 0, 3, false},
        {3, 7, "2nd great-grandfather", "2nd great-granddaughter", RelationKind::Blood, 0, 4, false},
        {8, 3, "3rd great-grandchild", "3rd great-grandfather", RelationKind::Blood, 5, 0, false},
        {2, 8, "4th great-grandmother", "4th great-grandchild", RelationKind::Blood, 0, 6, false},
        // Siblings, whole and half.
        {3, 9, "brother", "sister", RelationKind::Blood, 1, 1, false},
        {34, 3, "sibling", "brother", RelationKind::Blood, 1, 1, false},
        {19, 3, "half-brother", "half-brother", RelationKind::Blood, 1, 1, true},
        // Uncles, aunts, nephews, nieces.
        {3, 10, "uncle", "nephew", RelationKind::Blood, 1, 2, false},
        {9, 4, "aunt", "niece", RelationKind::Blood, 1, 2, false},
        {34, 10, "uncle or aunt", "nephew", RelationKind::Blood, 1, 2, false},
        {11, 34, "grand-niece", "grand-uncle or grand-aunt", RelationKind::Blood, 3, 1, false},
        {3, 11, "grand-uncle", "grand-niece", RelationKind::Blood, 1, 3, false},
        {3, 12, "great-grand-uncle", "great-grand-nephew", RelationKind::Blood, 1, 4, false},
        {19, 4, "half-uncle", "half-niece", RelationKind::Blood, 1, 2, true},
        // Cousins.
        {4, 10, "first cousin", "first cousin", RelationKind::Blood, 2, 2, false},
        {5, 10, "first cousin once removed", "first cousin once removed", RelationKind::Blood, 3, 2, false},
        {5, 11, "second cousin", "second cousin", RelationKind::Blood, 3, 3, false},
        {6, 11, "second cousin once removed", "second cousin once removed", RelationKind::Blood, 4, 3, false},
        {6, 12, "third cousin", "third cousin", RelationKind::Blood, 4, 4, false},
        {12, 8, "third cousin twice removed", "third cousin twice removed", RelationKind::Blood, 4, 6, false},
        {23, 4, "half first cousin", "half first cousin", RelationKind::Blood, 2, 2, true},
        // Husband and wife: current, divorced, widowed.
        {3, 13, "husband", "wife", RelationKind::Spouse, 0, 0, false},
        {9, 17, "former wife", "former spouse", RelationKind::Spouse, 0, 0, false},
        {15, 14, "widow", "late husband", RelationKind::Spouse, 0, 0, false},
        // In-laws: the spouse's blood relatives and the relatives' spouses.
        {14, 3, "father-in-law", "son-in-law", RelationKind::InLaw, 0, 1, false},
        {15, 3, "mother-in-law", "son-in-law", RelationKind::InLaw, 0, 1, false},
        {16, 3, "sister-in-law", "brother-in-law", RelationKind::InLaw, 1, 1, false},
        {13, 9, "sister-in-law", "sister-in-law", RelationKind::InLaw, 1, 1, false},
        {17, 2, "child-in-law", "mother-in-law", RelationKind::InLaw, 1, 0, false},
        {17, 34, "sibling-in-law", "sibling-in-law", RelationKind::InLaw, 1, 1, false},
        {13, 10, "aunt-in-law", "nephew-in-law", RelationKind::InLaw, 1, 2, false},
        // Step-relations through a parent's spouse who is not the parent.
        {18, 3, "stepmother", "stepson", RelationKind::Step, 0, 1, false},
        {1, 20, "stepfather", "stepson", RelationKind::Step, 0, 1, false},
        {20, 3, "stepbrother", "stepbrother", RelationKind::Step, 1, 1, false},
        {18, 4, "step-grandmother", "step-granddaughter", RelationKind::Step, 0, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.a) + " to " + std::to_string(r.b));
        std::vector<Relationship> there = relationships(c, r.a, r.b), back = relationships(c, r.b, r.a);
        ASSERT_FALSE(there.empty());
        ASSERT_EQ(there.size(), back.size());
        const Relationship& t = there[0];
        EXPECT_EQ(t.words, r.words);
        EXPECT_EQ(t.reverse, r.reverse);
        EXPECT_EQ(t.kind, r.kind);
        EXPECT_EQ(t.upA, r.upA);
        EXPECT_EQ(t.upB, r.upB);
        EXPECT_EQ(t.half, r.half);
        EXPECT_EQ(t.path.front(), r.a);
        EXPECT_EQ(t.path.back(), r.b);
        EXPECT_EQ(back[0].words, r.reverse);
        EXPECT_EQ(back[0].reverse, r.words);
        EXPECT_EQ(back[0].upA, r.upB);
        std::vector<PersonId> reversed(t.path.rbegin(), t.path.rend());
        EXPECT_EQ(back[0].path, reversed);
    }
}

TEST_F(KinshipTest, PathsAndCommonAncestors) {
    // First cousins through the couple Adam and Beth, husband first.
    std::vector<Relationship> r = relationships(c, 4, 10);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ancestors, (std::vector<PersonId>{1, 2}));
    EXPECT_EQ(r[0].path, (std::vector<PersonId>{4, 3, 1, 9, 10}));
    // A direct line: the ancestor is its own common ancestor.
    r = relationships(c, 7, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ancestors, (std::vector<PersonId>{1}));
    EXPECT_EQ(r[0].path, (std::vector<PersonId>{7, 6, 5, 4, 3, 1}));
    // Half-siblings share one ancestor.
    r = relationships(c, 19, 3);
    EXPECT_EQ(r[0].ancestors, (std::vector<PersonId>{1}));
    EXPECT_EQ(r[0].path, (std::vector<PersonId>{19, 1, 3}));
    // In-law paths run through the marriage.
    EXPECT_EQ(relationships(c, 16, 3)[0].path, (std::vector<PersonId>{16, 14, 13, 3}));
    EXPECT_EQ(relationships(c, 20, 3)[0].path, (std::vector<PersonId>{20, 18, 1, 3}));
}

TEST_F(KinshipTest, DoubleFirstCousinsAreTwoRelationships) {
    std::vector<Relationship> r = relationships(c, 32, 33);
    ASSERT_EQ(r.size(), 2u);
    for (const Relationship& x : r) {
        EXPECT_EQ(x.words, "first cousin");
        EXPECT_FALSE(x.half);
    }
    EXPECT_EQ(r[0].ancestors, (std::vector<PersonId>{24, 25}));
    EXPECT_EQ(r[1].ancestors, (std::vector<PersonId>{26, 27}));
    EXPECT_EQ(r[1].path, (std::vector<PersonId>{32, 30, 26, 31, 33}));
    // Their fathers are brothers and nothing more.
    r = relationships(c, 28, 29);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].words, "brother");
}

TEST_F(KinshipTest, NotRelatedAndNobody) {
    EXPECT_TRUE(relationships(c, 22, 1).empty());
    EXPECT_TRUE(relationships(c, 21, 3).empty());  // his son's stepbrother
    EXPECT_TRUE(relationships(c, 3, 3).empty());
    EXPECT_TRUE(relationships(c, 3, 99).empty());
    EXPECT_TRUE(relationships(c, 0, 3).empty());
    e(3).wFlags |= PF_DELETED;
    EXPECT_TRUE(relationships(c, 3, 1).empty());
    EXPECT_EQ(notRelatedSentence("Zed Test", "Adam Test"), "Zed Test is not related to Adam Test");
    Relationship sis = relationships(c, 9, 34)[0];
    EXPECT_EQ(relationSentence("Rose Test", sis, "Kim Test"), "Rose Test is the sister of Kim Test");
}

TEST_F(KinshipTest, KinshipListsBloodAndInLawsNearestFirst) {
    std::vector<Kin> k = kinship(c, 3);
    auto find = [&](int id) -> const Kin* {
        for (const Kin& x : k)
            if (x.id == id) return &x;
        return nullptr;
    };
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(k[0].id, 13);  // his wife
    EXPECT_EQ(k[0].relationships[0].reverse, "wife");
    for (int id : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 34}) {
        SCOPED_TRACE(id);
        EXPECT_NE(find(id), nullptr);
    }
    for (int id : {3, 21, 22, 24, 32}) EXPECT_EQ(find(id), nullptr) << id;
    EXPECT_EQ(find(14)->relationships[0].reverse, "father-in-law");
    EXPECT_EQ(find(20)->relationships[0].reverse, "stepbrother");
    for (size_t i = 1; i < k.size(); ++i)
        EXPECT_LE(nearness(k[i - 1].relationships[0]), nearness(k[i].relationships[0])) << i;
    EXPECT_TRUE(kinship(c, 22).empty());
}

// 15 generations in which every ancestor is reached by many paths: the two
// parents of every generation are brother and sister. Each relationship
// counts once, with the shortest path.
TEST_F(KinshipTest, PedigreeCollapseOfFifteenGenerations) {
    // Generation g (1..15) is the couple 100 + 2g (man) and 101 + 2g (woman),
    // children of generation g + 1; 100 is their descendant.
    auto person = [&](int id, char sex, int father, int mother, int husband) {
        Person x;
        x.surname = "Collapse";
        x.forename = std::to_string(id);
        x.sex = sex;
        x.father = father;
        x.mother = mother;
        x.husband = husband;
        x.wifeSlot = husband ? 1 : 0;
        add(id, x);
    };
    person(100, 'M', 102, 103, 0);
    for (int g = 1; g <= 15; ++g) {
        int f = g < 15 ? 102 + 2 * g : 0, m = g < 15 ? 103 + 2 * g : 0;
        person(100 + 2 * g, 'M', f, m, 0);
        person(101 + 2 * g, 'F', f, m, 100 + 2 * g);
    }
    std::vector<Relationship> r = relationships(c, 100, 130);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].words, "13th great-grandson");
    EXPECT_EQ(r[0].reverse, "13th great-grandfather");
    EXPECT_EQ(r[0].path.size(), 16u);
    // The parents are brother and sister by their own parents only, and
    // husband and wife.
    r = relationships(c, 102, 103);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].words, "husband");
    EXPECT_EQ(r[1].words, "brother");
    EXPECT_EQ(r[1].ancestors, (std::vector<PersonId>{104, 105}));
    // Every one of the 30 ancestors once, plus nobody else.
    std::vector<Kin> k = kinship(c, 100);
    EXPECT_EQ(k.size(), 30u);
    EXPECT_EQ(k.back().relationships[0].reverse, "13th great-grandmother");
}

TEST_F(KinshipTest, SeventyGenerationLine) {
    for (int g = 0; g <= 70; ++g) {
        Person x;
        x.surname = "Line";
        x.forename = std::to_string(g);
        x.father = g < 70 ? 201 + g : 0;
        add(200 + g, x);
    }
    std::vector<Relationship> r = relationships(c, 270, 200);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].words, "68th great-grandfather");
    EXPECT_EQ(r[0].reverse, "68th great-grandson");
    EXPECT_EQ(r[0].upB, 70);
    EXPECT_EQ(r[0].path.size(), 71u);
    EXPECT_EQ(kinship(c, 200).size(), 70u);
}

TEST(KinshipWords, OrdinalsAndDegrees) {
    EXPECT_EQ(bloodWords(0, 13, false, 'F'), "11th great-grandmother");
    EXPECT_EQ(bloodWords(0, 23, false, 'M'), "21st great-grandfather");
    EXPECT_EQ(bloodWords(0, 24, false, 'M'), "22nd great-grandfather");
    EXPECT_EQ(bloodWords(0, 114, false, 'M'), "112th great-grandfather");
    EXPECT_EQ(bloodWords(11, 11, false, 'M'), "tenth cousin");
    EXPECT_EQ(bloodWords(12, 12, false, 'M'), "11th cousin");
    EXPECT_EQ(bloodWords(3, 8, false, '?'), "second cousin five times removed");
    EXPECT_EQ(bloodWords(2, 15, false, '?'), "first cousin 13 times removed");
    EXPECT_EQ(bloodWords(1, 6, true, 'F'), "half-3rd great-grand-aunt");
}

}  // namespace
}  // namespace kh::test
