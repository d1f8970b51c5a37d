// The duplicate finder's scores and rules, and the side file of pairs that
// are not the same person.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/dates/date.h"
#include "core/duplicates/duplicates.h"
#include "core/duplicates/merge_persons.h"
#include "core/duplicates/name_match.h"
#include "editing/family_fixture.h"

namespace kh::test {
namespace {

TEST(NameMatch, FoldsSoundsAndShortForms) {
    struct {
        const char* in;
        const char* folded;
        const char* sound;
        const char* canonical;
    } cases[] = {
        {"\xC9luard", "eluard", "E463", "eluard"},  // Éluard
        {"Eluard", "eluard", "E463", "eluard"},
        {"\xD8stergaard", "ostergaard", "O236", "ostergaard"},  // Østergaard
        {"M\xFC\x6Cler-Smith", "mullersmith", "M462", "mullersmith"},
        {"O'Brien", "obrien", "O165", "obrien"},
        {"Robert", "robert", "R163", "robert"},
        {"Rupert", "rupert", "R163", "rupert"},
        {"Tymczak", "tymczak", "T522", "tymczak"},
        {"Pfister", "pfister", "P236", "pfister"},
        {"Ashcraft", "ashcraft", "A261", "ashcraft"},
        {"Bill", "bill", "B400", "william"},
        {"Peggy", "peggy", "P200", "margaret"},
        {"Wm", "wm", "W500", "william"},
        {"", "", "", ""},
        {"?", "", "", ""},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(foldName(k.in), k.folded) << k.in;
        EXPECT_EQ(soundex(k.in), k.sound) << k.in;
        EXPECT_EQ(canonicalForename(k.in), k.canonical) << k.in;
    }
}

struct Duplicates : FamilyFixture {
    // A person with a middle name, places and notes besides the fixture's fields.
    int addFull(int id, const Person& p, const std::string& middle = "", const std::string& birthPlace = "",
                const std::string& notes = "") {
        add(id, p);
        auto b = record(id);
        PersonRecord r(*b);
        r.setMiddle(middle);
        r.setPlace(Event::Birth, birthPlace);
        r.setNotes(notes);
        r.setLengthFromNotes(464);
        EXPECT_EQ(writekdf(c, *b, id), 1);
        EXPECT_EQ(settabid(c, *b, id, true), 1);
        return id;
    }
};

TEST_F(Duplicates, ScoresWhatSpeaksForAndAgainstOnePerson) {
    const DateValue b1850 = makeDate(1850, 3, 4);
    addFull(1, {"Smith", "John", 'M', b1850, 0, makeDate(1920, 1, 2)}, "Henry", "Leeds, Yorkshire");
    struct Case {
        const char* what;
        Person p;
        std::string middle, place;
        bool above;  // at least the default threshold
    } cases[] = {
        {"the same in every field",
         {"Smith", "John", 'M', b1850, 0, makeDate(1920, 1, 2)},
         "Henry",
         "Leeds, Yorkshire",
         true},
        {"an accent and a typo", {"Smyth", "John", 'M', b1850, 0, makeDate(1920, 1, 2)}, "Henry", "Leeds", true},
        {"the year alone, a year off",
         {"Smith", "John", 'M', makeDate(1851, 0, 0), 0, makeDate(1920, 0, 0)},
         "",
         "",
         true},
        {"circa within five years", {"Smith", "John", 'M', makeDate(1854, 0, DateCirca), 0, 0}, "H", "", true},
        {"the name alone", {"Smith", "John", 'M'}, "", "", false},
        {"a short form and the initial", {"Smith", "Jno", 'M', b1850, 0, makeDate(1920, 1, 2)}, "H", "", true},
        {"born twelve years later",
         {"Smith", "John", 'M', makeDate(1862, 3, 4), 0, makeDate(1920, 1, 2)},
         "Henry",
         "",
         false},
        {"another forename", {"Smith", "Thomas", 'M', b1850, 0, makeDate(1920, 1, 2)}, "Henry", "", false},
        {"unknown sex", {"Smith", "John", 'U', b1850, 0, makeDate(1920, 1, 2)}, "Henry", "", true},
    };
    int id = 10;
    for (const Case& k : cases) {
        addFull(id, k.p, k.middle, k.place);
        int s = duplicateScore(c, 1, id);
        EXPECT_EQ(s >= kDefaultDuplicateThreshold, k.above) << k.what << ": " << s;
        ++id;
    }
    // A circa date that allows the other year adds to the score; one that
    // cannot be the same birth takes from it.
    addFull(30, {"Smith", "John", 'M', makeDate(1847, 0, DateCirca)});
    addFull(31, {"Smith", "John", 'M', makeDate(1843, 0, DateCirca)});
    EXPECT_GT(duplicateScore(c, 1, 30), duplicateScore(c, 1, 31));
}

TEST_F(Duplicates, RulesOutPairsThatCannotBeOnePerson) {
    add(1, {"Smith", "John", 'M', makeDate(1850, 3, 4)});
    add(2, {"Smith", "John", 'F', makeDate(1850, 3, 4)});                                  // other sex
    add(3, {"Smith", "John", 'M', makeDate(1850, 3, 4), 0, 0, 0, PF_PLACED, 0, 0, 0, 1});  // his son
    add(4, {"Smith", "John", 'M', makeDate(1850, 3, 4), 0, 0, 0, PF_PLACED, 0, 0, 0, 3});  // his grandson
    add(5, {"Smith", "Joan", 'F', makeDate(1850, 3, 4), 0, 0, 0, PF_PLACED, 0, 0, 1, 1});  // his wife
    add(6, {"Smith", "John", 'M', makeDate(1850, 3, 4)});                                  // the same man
    for (int other : {2, 3, 4, 5}) EXPECT_EQ(duplicateScore(c, 1, other), -1) << other;
    EXPECT_GE(duplicateScore(c, 1, 6), kDefaultDuplicateThreshold);
    std::vector<DuplicatePair> found = findDuplicates(c, kDefaultDuplicateThreshold);
    // 6 and the son or grandson are no ancestors of each other.
    ASSERT_FALSE(found.empty());
    for (const DuplicatePair& p : found) {
        EXPECT_LT(p.a, p.b);
        EXPECT_NE(std::pair(p.a, p.b), std::pair(1, 3));
        EXPECT_NE(std::pair(p.a, p.b), std::pair(1, 4));
        EXPECT_NE(std::pair(p.a, p.b), std::pair(1, 2));
    }
    EXPECT_EQ(found.front().a, 1);
    EXPECT_EQ(found.front().b, 6);
}

// Ancestor and descendant of one name are never a pair, however they are
// linked: through fathers, through a mother, or round a loop of a damaged
// file; cousins of one name are. A long line of one name costs a search
// of few persons for each pair, not a climb to the line's first man.
TEST_F(Duplicates, LinealPairsOfOneNameRuledOutWithoutClimbingTheLine) {
    const DateValue born = makeDate(1850, 3, 4);
    // Fathers and sons: 1, 3, 5, ... each the son of the one before, wives between.
    const int generations = 150;
    for (int g = 0; g < generations; ++g) {
        const int man = 1 + 2 * g, wife = man + 1;
        add(man, {"Line", "John", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, g ? man - 1 : 0, g ? man - 2 : 0});
        add(wife, {"Wife" + std::to_string(g), "Mary", 'F', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 0, man, 1});
    }
    struct Case {
        const char* what;
        std::vector<std::pair<int, Person>> persons;
    } cases[] = {
        {"a grandson through his mother",
         {{1001, {"Grand", "Thomas", 'M', born}},
          {1002, {"Other", "Ann", 'F', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1001}},
          {1003, {"Grand", "Thomas", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 1002, 0}}}},
        {"a loop of fathers",
         {{1011, {"Loop", "Hugh", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1013}},
          {1012, {"Loop", "Hugh", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1011}},
          {1013, {"Loop", "Hugh", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1012}}}},
        {"cousins",
         {{1021, {"Cousin", "Peter", 'M', born}},
          {1022, {"Cousin", "Paul", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1021}},
          {1023, {"Cousin", "Mark", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1021}},
          {1024, {"Cousin", "Simon", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1022}},
          {1025, {"Cousin", "Simon", 'M', born, 0, 0, 0, PF_PLACED, 0, 0, 0, 1023}}}},
    };
    for (const Case& k : cases)
        for (const auto& [id, p] : k.persons) add(id, p);
    for (const auto& [a, b] : {std::pair(1001, 1003), std::pair(1011, 1012), std::pair(1012, 1013), std::pair(1, 299)})
        EXPECT_EQ(duplicateScore(c, a, b), -1) << a << " " << b;
    DuplicatesWork work;
    std::vector<DuplicatePair> found = findDuplicates(c, kDefaultDuplicateThreshold, {}, {}, &work);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::pair(found[0].a, found[0].b), std::pair(1024, 1025));
    // 11 175 pairs of the line, each ruled out at a glance; climbing the
    // line for each took over two million steps.
    const long pairs = long(generations) * (generations - 1) / 2;
    EXPECT_LE(work.ancestorSteps, pairs / 100) << work.ancestorSteps;
}

TEST_F(Duplicates, FindsBestFirstAndRemembersPairsThatAreNotTheSame) {
    add(1, {"Brontë", "Charlotte", 'F', makeDate(1816, 4, 21), 0, makeDate(1855, 3, 31)});
    add(2, {"Bronte", "Charlotte", 'F', makeDate(1816, 0, 0), 0, makeDate(1855, 3, 31)});
    add(3, {"Brontë", "Charlotte", 'F', makeDate(1816, 4, 21), 0, makeDate(1855, 3, 31)});
    add(4, {"Brontë", "Emily", 'F', makeDate(1818, 7, 30)});
    add(5, {"Brunty", "Emily", 'F', makeDate(1818, 7, 30)});
    std::vector<DuplicatePair> found = findDuplicates(c, kDefaultDuplicateThreshold);
    std::vector<std::pair<int, int>> pairs;
    for (const DuplicatePair& p : found) pairs.push_back({p.a, p.b});
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs.front(), std::pair(1, 3));  // equal in every field
    for (size_t i = 1; i < found.size(); ++i) EXPECT_LE(found[i].score, found[i - 1].score);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::pair(4, 5)), pairs.end());

    NotSamePairs no;
    no.add(c, 3, 1);
    no.add(c, 4, 5);
    NotSamePairs back = NotSamePairs::parse(no.text() + "junk\n7\tx\ta\tb\n9\t9\ta\ta\n");
    EXPECT_EQ(back.size(), 2u);
    found = findDuplicates(c, kDefaultDuplicateThreshold, back);
    EXPECT_EQ(found.size(), 2u);
    for (const DuplicatePair& p : found) EXPECT_NE(std::pair(p.a, p.b), std::pair(1, 3));
    // Once id 3 names somebody else, the pair is offered again.
    auto b = record(3);
    PersonRecord(*b).setForename("Charlotta");
    ASSERT_EQ(writekdf(c, *b, 3), 1);
    ASSERT_EQ(settabid(c, *b, 3, true), 1);
    EXPECT_FALSE(back.contains(c, 1, 3));
}

// Generated and numbered names ("Child 2", "Surname523") differ in their
// digits, which Soundex does not hear; thousands of one name keep only the
// best pairs; the progress reaches the whole family.
TEST_F(Duplicates, NumberedNamesAndManyOfOneName) {
    add(1, {"Surname523", "Forename40", 'M', makeDate(1850, 3, 4)});
    add(2, {"Surname524", "Forename40", 'M', makeDate(1850, 3, 4)});
    add(3, {"Surname523", "Forename41", 'M', makeDate(1850, 3, 4)});
    EXPECT_TRUE(findDuplicates(c, kDefaultDuplicateThreshold).empty());
    EXPECT_LT(duplicateScore(c, 1, 2), kDefaultDuplicateThreshold);
    // Each meets his next neighbours in a block this large: still over
    // 10 000 pairs of one name and birth.
    const int n = 1300;
    for (int id = 10; id < 10 + n; ++id) add(id, {"Smith", "John", 'M', makeDate(1850, 3, 4)});
    int last = 0, total = 0;
    std::vector<DuplicatePair> found =
        findDuplicates(c, kDefaultDuplicateThreshold, {}, [&](int done, int all) { last = done, total = all; });
    EXPECT_EQ(found.size(), kMaxDuplicatePairs);
    EXPECT_EQ(found.front().a, 10);
    EXPECT_EQ(found.front().b, 11);
    EXPECT_EQ(last, c.iMaxId);
    EXPECT_EQ(total, c.iMaxId);
}

// Thousands of one surname and a few forenames cost a bounded number of
// comparisons for each person, not one for every other person of the name
// (over 750 000 here), and every copy of a person is still found.
TEST_F(Duplicates, ComparesThousandsOfOneNameInNLogNPairs) {
    const char* forenames[] = {"John", "William",   "Thomas", "James", "George", "Henry",
                               "Mary", "Elizabeth", "Sarah",  "Ann",   "Jane",   "Margaret"};
    const int n = 4000;
    for (int id = 1; id <= n; ++id) {
        // Every tenth person is a copy of the one before.
        const int of = id % 10 == 0 ? id - 1 : id;
        const int f = of % 12;
        add(id, {"Smith", forenames[f], f < 6 ? 'M' : 'F', makeDate(1800 + of * 7 % 100, 1 + of % 12, 1 + of % 28)});
    }
    DuplicatesWork work;
    std::vector<DuplicatePair> found = findDuplicates(c, kDefaultDuplicateThreshold, {}, {}, &work);
    const double nLogN = n * std::log2(double(n));
    EXPECT_LE(work.comparisons, long(2 * nLogN)) << work.comparisons;
    std::set<std::pair<int, int>> pairs;
    for (const DuplicatePair& p : found) pairs.insert({p.a, p.b});
    for (int id = 10; id <= n; id += 10) EXPECT_TRUE(pairs.count({id - 1, id})) << id;
}

// A family and a copy of it (ids + 20) with slips in the copy: pairs held
// to be one person speak for the pairs of their parents, spouses and
// children, but never make brothers, sisters, twins or a father and his
// son of the same name one person.
TEST_F(Duplicates, RelativesFoundSpeakForThePair) {
    const DateValue b1340 = makeDate(1340, 3, 2), d1420 = makeDate(1420, 9, 3), b1362 = makeDate(1362, 5, 5);
    for (int copy : {0, 20}) {
        add(1 + copy, {"", copy ? "Robbert" : "Robert", 'M', b1340, 0, d1420});
        add(2 + copy, {"", "Muriel", 'F', 0, 0, 0, 0, PF_PLACED, 0, 0, 0, 0, 1 + copy, 1});
        auto child = [&](int id, const char* name, DateValue birth = 0) {
            add(id + copy, {"", name, 'M', birth, 0, 0, 0, PF_PLACED, 0, 0, 2 + copy, 1 + copy});
        };
        child(3, "Murdoch");                // no date: only his parents tell
        child(4, copy ? "So 1" : "Son 1");  // a slip that moves him to another block
        child(5, "Twin-Boy 1", b1362);
        child(6, "Twin-Boy 2", b1362);
        // Three Patricks, each the son of the one before.
        add(11 + copy, {"Kennedy", "Patrick", 'M'});
        add(12 + copy, {"Kennedy", "Patrick", 'M', makeDate(1823, 1, 1), 0, 0, 0, PF_PLACED, 0, 0, 0, 11 + copy});
        add(13 + copy, {"Kennedy", "Patrick", 'M', makeDate(1858, 1, 14), 0, 0, 0, PF_PLACED, 0, 0, 0, 12 + copy});
        // Two sisters of one name, born three years apart.
        add(14 + copy, {"Kennedy", "Mary", 'F', makeDate(1956, 9, 9), 0, 0, 0, PF_PLACED, 0, 0, 0, 13 + copy});
        add(15 + copy, {"Kennedy", "Mary", 'F', makeDate(1959, 9, 8), 0, 0, 0, PF_PLACED, 0, 0, 0, 13 + copy});
    }
    std::vector<DuplicatePair> found = findDuplicates(c, kDefaultDuplicateThreshold);
    auto offered = [&](int a, int b) {
        for (const DuplicatePair& p : found)
            if (p.a == a && p.b == b) return true;
        return false;
    };
    struct {
        const char* what;
        int a, b;
        bool offered;
    } cases[] = {
        {"the father, by his dates and a slip", 1, 21, true},
        {"his wife, through him", 2, 22, true},
        {"a son with nothing but his parents", 3, 23, true},
        {"a numbered son with a slip", 4, 24, true},
        {"a twin and his copy", 5, 25, true},
        {"the twins", 5, 6, false},
        {"a twin and his brother's copy", 5, 26, false},
        {"the eldest Patrick", 11, 31, true},
        {"the middle Patrick", 12, 32, true},
        {"the youngest Patrick", 13, 33, true},
        {"a father and his son's copy", 11, 32, false},
        {"a son and his father's copy", 12, 31, false},
        {"a Mary and her copy", 14, 34, true},
        {"the two sisters", 14, 15, false},
        {"a Mary and her sister's copy", 14, 35, false},
    };
    for (const auto& k : cases) EXPECT_EQ(offered(k.a, k.b), k.offered) << k.what;
    // Murdoch's own record and his parents' names fall short.
    EXPECT_LT(duplicateScore(c, 3, 23), kDefaultDuplicateThreshold);
    // Twins of one birth and parents are brothers, whatever else they share.
    EXPECT_EQ(duplicateScore(c, 5, 6), -1);
}

// The list of pairs (the program's and the command line's) and the lines of
// what a merge moved name a person the same way: id, name and years.
TEST_F(Duplicates, NamesPersonsWithTheirYears) {
    struct {
        Person p;
        const char* text;
    } cases[] = {
        {{"Bront\xEB", "Charlotte", 'F', makeDate(1816, 4, 21), 0, makeDate(1855, 3, 31)},
         "1 Charlotte Bront\xEB (1816\x96"
         "1855)"},
        {{"Grey", "Son", 'M', makeDate(1461, 0, DateBefore)}, "2 Son Grey (bef 1461\x96)"},
        {{"Grey", "Anne", 'F', 0, 0, makeDate(1511, 0, DateCirca)},
         "3 Anne Grey (\x96"
         "c1511)"},
        {{"Grey", "Thomas", 'M'}, "4 Thomas Grey"},
        {{"", "", 'M'}, "5 (no name)"},
    };
    int id = 1;
    for (const auto& k : cases) {
        add(id, k.p);
        EXPECT_EQ(duplicatePersonText(c, id), k.text);
        ++id;
    }
    // Thomas twice, the second the father of a son.
    add(6, {"Grey", "Thomas", 'M', makeDate(1455, 0, 0)});
    add(7, {"Grey", "Richard", 'M', makeDate(1480, 0, 0), 0, 0, 0, PF_PLACED, 0, 0, 0, 6});
    TreeChart t;
    NullUi ui;
    MergeResult r = mergePersons(c, t, ui, 4, 6, defaultMergeChoices(c, 4, 6));
    ASSERT_EQ(r.result, 1) << r.message;
    ASSERT_EQ(r.moved.size(), 1u);
    EXPECT_EQ(r.moved[0], "7 Richard Grey (1480\x96): father is now 4 Thomas Grey");
}

TEST_F(Duplicates, SideFileBesideTheFamilyFile) {
    EXPECT_EQ(sideFilePath("C:\\FAMILIES\\SMITH.KDF", ".KDU"), "C:\\FAMILIES\\SMITH.KDU");
    EXPECT_EQ(sideFilePath("/home/a.b/smith", ".KDU"), "/home/a.b/smith.KDU");
    add(1, {"Smith", "John"});
    add(2, {"Smith", "Jon"});
    NotSamePairs no;
    no.add(c, 1, 2);
    const std::string side = ::testing::TempDir() + "kh_dup_side.KDU";
    ASSERT_TRUE(writeNotSamePairs(files, side, no));
    EXPECT_TRUE(readNotSamePairs(files, side).contains(c, 2, 1));
    EXPECT_EQ(readNotSamePairs(files, ::testing::TempDir() + "kh_dup_none.KDU").size(), 0u);
    // A write that fails keeps the old file.
    files.writes = 0;
    files.failWrite = 1;
    NotSamePairs empty;
    EXPECT_FALSE(writeNotSamePairs(files, side, empty));
    files.failWrite = 0;
    EXPECT_TRUE(readNotSamePairs(files, side).contains(c, 1, 2));
    files.remove(side);
}

}  // namespace
}  // namespace kh::test
