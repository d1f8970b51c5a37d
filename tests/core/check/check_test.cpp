/*
 * Builds small families in a record store, runs checkFamily over them with a fixed date for today,
 * and compares the findings. Most rules are tested through one table, where a case names a rule, a
 * builder and the number of findings expected; a second test reads the same table to see that no
 * rule lacks a firing or a quiet case. Ids follow the order in which persons are added, so the
 * builders write links as plain numbers. The remaining tests cover the sentences, the limits read
 * from settings, the side file of ignored findings and the progress calls.
 */
#include "core/check/check.h"

#include <gtest/gtest.h>

// The fixtures name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "support/fakes.h"

namespace kh::test {
namespace {

// The third argument of makeDate is a day, 0 when the day is unknown, or a mark such as DateCirca.
// With DateQuarter the second argument holds the quarter, not a month.
constexpr DateValue on(int y, int m, int d) { return makeDate(y, m, d); }
constexpr DateValue in(int y, int m = 0) { return makeDate(y, m, 0); }
constexpr DateValue about(int y) { return makeDate(y, 0, DateCirca); }
// The named year itself still counts as possible: a burial before 1850 does not contradict a death
// in 1850.
constexpr DateValue before(int y) { return makeDate(y, 0, DateBefore); }
constexpr DateValue after(int y) { return makeDate(y, 0, DateAfter); }
constexpr DateValue quarter(int y, int q) { return makeDate(y, q, DateQuarter); }

// A fixed day keeps the results independent of the clock. A birth on 26 December 2026 is one day
// too late, while one dated only 2026 may already have happened.
const CivilDate kToday{2026, 12, 25};

// The cases set these fields with designated initializers, which must follow the order of
// declaration, so moving a field breaks them. The defaults describe a man without dates or
// relatives.
struct P {
    std::string surname = "Smith", forename;
    char sex = 'M';
    DateValue birth = 0, baptism = 0, marriage = 0, divorce = 0, death = 0, burial = 0;
    // A plain number is an age in years. Months are packed with a letter in the high byte, as in
    // 'm' << 8 | 3 for three months.
    uint16_t age = 0;
    // These are ids, with 0 for nobody, except slot. For a husband slot is the number of his
    // wives; for a wife it is her place among them, counted from 1.
    int mother = 0, father = 0, husband = 0, slot = 0;
    // PF_PLACED puts the person on the chart, which keeps the Unlinked rule quiet for someone
    // without relatives. Cases that want that finding pass flags without it.
    uint16_t flags = PF_BURIED | PF_PLACED;
};

// A family in a real record store, its persons numbered from 1 in order.
struct Family {
    FailingFileSystem files;
    RecordingErrors errors;
    // The collection is built from the two members above, and members are initialised in order of
    // declaration, so it has to stay below them.
    Collection c{files, errors};
    Family() { initkdf(c, true); }

    int add(const P& p) {
        // Nothing in add moves iMaxId on; that is left to the store calls below, while iPersons is
        // raised here by hand. In an empty family the first person gets id 1.
        const int id = c.iMaxId + 1;
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname(p.surname);
        // A person without a forename is called P1, P2 and so on, so the NoName rule does not fire
        // by accident. A case that wants nobody's name passes a single space, which is not empty
        // and is stored as it is.
        r.setForename(p.forename.empty() ? "P" + std::to_string(id) : p.forename);
        r.setCSex(p.sex);
        // The position in this array is cast to Event below, so the order must match the numbering
        // of that enum.
        const DateValue dates[kEventCount] = {p.birth, p.baptism, p.marriage, p.divorce, p.death, p.burial};
        for (int e = 0; e < kEventCount; ++e) r.setDate(Event(e), dates[e]);
        r.setWAge(p.age);
        r.setWFlags(p.flags);
        // Links are stored unchecked, so a person may name a parent who is added later or not at
        // all. The loop and missing-link cases depend on this.
        r.setIMother(int16_t(p.mother));
        r.setIFather(int16_t(p.father));
        r.setIHusband(int16_t(p.husband));
        r.setIWifeSlot(int16_t(p.slot));
        r.setLengthFromNotes(464);
        // ASSERT_EQ returns without a value and cannot be used in a function that returns an int,
        // so a failure here is recorded and the build goes on.
        EXPECT_EQ(writekdf(c, *b, id), 1);
        EXPECT_EQ(settabid(c, *b, id, true), 1);
        ++c.iPersons;
        return id;
    }
    // A married couple: husband 1, wife 2 (her marriage slots given).
    void couple(P husband, P wife) {
        husband.slot = 1;
        wife.sex = 'F';
        // The husband is not stored yet, so his id is worked out ahead. That holds only as long as
        // he is the next person added, before his wife.
        wife.husband = c.iMaxId + 1;
        wife.slot = 1;
        add(husband);
        add(wife);
    }

    std::vector<CheckFinding> check(const CheckRules& rules = {}) { return checkFamily(c, rules, kToday); }
    // Runs the whole check with the default limits and counts one rule. A case may set off other
    // rules as well without changing its result.
    int count(CheckRule r) {
        int n = 0;
        for (const CheckFinding& f : check())
            if (f.rule == r) ++n;
        return n;
    }
};

// The builder gets an empty family and fills it; expected counts the findings of this rule alone,
// with 0 marking a quiet case.
struct Case {
    const char* what;
    CheckRule rule;
    int expected;  // findings of the rule
    std::function<void(Family&)> build;
};

// A mother (1), a father (2) and their child (3) with the given births.
std::function<void(Family&)> parentsAndChild(DateValue mother, DateValue father, DateValue child,
                                             DateValue fatherDeath = 0, DateValue motherDeath = 0) {
    // The values are captured by copy because the table runs the builder long after this call has
    // returned. Mind the argument order: the mother's birth comes first, but the father's death
    // comes before hers. With a father dead on 15 January 1850, a birth on 15 November is quiet
    // and one on 16 November fires.
    return [=](Family& f) {
        f.add({.sex = 'F', .birth = mother, .death = motherDeath, .husband = 2, .slot = 1});
        f.add({.birth = father, .death = fatherDeath, .slot = 1});
        f.add({.birth = child, .mother = 1, .father = 2});
    };
}

// A mother (1) and children with the given births.
std::function<void(Family&)> children(std::vector<DateValue> births) {
    // The mother has no birth date, so the rules on her age have nothing to work with. Births on 1
    // January and 30 September 1850 are a day short of nine months and fire; 1 October is quiet.
    // Two days apart pass as twins, three do not. A date of 0 gives an undated child, which is
    // enough for counting children.
    return [=](Family& f) {
        f.add({.sex = 'F'});
        for (DateValue b : births) f.add({.birth = b, .mother = 1});
    };
}

std::function<void(Family&)> one(P p) {
    return [=](Family& f) { f.add(p); };
}

std::function<void(Family&)> married(DateValue hb, DateValue wb, DateValue m, DateValue div = 0, DateValue hd = 0,
                                     DateValue wd = 0) {
    // The marriage and divorce dates go on the wife's record only, while each of the two carries
    // their own birth and death.
    return [=](Family& f) {
        f.couple({.birth = hb, .death = hd}, {.birth = wb, .marriage = m, .divorce = div, .death = wd});
    };
}

using R = CheckRule;
// Cases mostly come in pairs on either side of a limit. A vague date stands for a span, and a rule
// must stay quiet while some reading of the dates is possible. With the default of five years,
// about 1700 means 1695 to 1705: a death in 1815 may be at 109 and is quiet, but one on 1 January
// 1817 is at 111 or more and fires, the limit being 110.
const Case kCases[] = {
    {"birth a day after death", R::BirthAfterDeath, 1, one({.birth = on(1850, 1, 2), .death = on(1850, 1, 1)})},
    {"birth and death on one day", R::BirthAfterDeath, 0, one({.birth = on(1850, 1, 1), .death = on(1850, 1, 1)})},
    {"about 1850 allows a birth before a death in 1848", R::BirthAfterDeath, 0,
     one({.birth = about(1850), .death = in(1848)})},
    {"about 1850 ends in 1855, before a death in 1856", R::BirthAfterDeath, 1,
     one({.birth = about(1850), .death = in(1844)})},
    {"baptism before birth", R::BaptismBeforeBirth, 1, one({.birth = on(1850, 1, 2), .baptism = on(1850, 1, 1)})},
    {"baptism in the birth's year", R::BaptismBeforeBirth, 0, one({.birth = on(1850, 3, 5), .baptism = in(1850)})},
    {"burial the year before death", R::BurialBeforeDeath, 1, one({.death = in(1850), .burial = in(1849)})},
    {"burial after 1849, death in 1850", R::BurialBeforeDeath, 0, one({.death = in(1850), .burial = after(1849)})},
    {"burial before 1850 may be in 1850", R::BurialBeforeDeath, 0, one({.death = in(1850), .burial = before(1850)})},
    {"divorce before marriage", R::DivorceBeforeMarriage, 1, married(0, 0, in(1850), in(1849))},
    {"divorce in Q1 may follow a marriage in March", R::DivorceBeforeMarriage, 0,
     married(0, 0, in(1850, 3), quarter(1850, 1))},
    {"divorce in Q1, marriage in April", R::DivorceBeforeMarriage, 1, married(0, 0, in(1850, 4), quarter(1850, 1))},
    {"marriage before the husband's birth", R::MarriageBeforeBirth, 1, married(in(1851), 0, in(1850))},
    {"a husband born about 1852 may be born before 1850", R::MarriageBeforeBirth, 0,
     married(about(1852), 0, in(1850))},
    {"marriage after the wife's death", R::MarriageAfterDeath, 1, married(0, 0, in(1860), 0, 0, in(1855))},
    {"a wife who died after 1855", R::MarriageAfterDeath, 0, married(0, 0, in(1860), 0, 0, after(1855))},
    {"born the day after the mother died", R::BornAfterMotherDeath, 1,
     parentsAndChild(0, 0, on(1850, 1, 2), 0, on(1850, 1, 1))},
    {"born the day the mother died", R::BornAfterMotherDeath, 0,
     parentsAndChild(0, 0, on(1850, 1, 1), 0, on(1850, 1, 1))},
    {"born 10 months and a day after the father died", R::BornAfterFatherDeath, 1,
     parentsAndChild(0, 0, on(1850, 11, 16), on(1850, 1, 15))},
    {"born 10 months after the father died", R::BornAfterFatherDeath, 0,
     parentsAndChild(0, 0, on(1850, 11, 15), on(1850, 1, 15))},
    {"a birth after today", R::EventInFuture, 1, one({.birth = on(2026, 12, 26)})},
    {"a birth this year", R::EventInFuture, 0, one({.birth = in(2026)})},
    {"a loop of three", R::OwnAncestor, 1,
     [](Family& f) {
         // The fathers run 1 to 2 to 3 and back to 1. The loop is reported once, not once for each
         // person in it.
         f.add({.father = 2});
         f.add({.father = 3});
         f.add({.father = 1});
     }},
    {"one's own mother", R::OwnAncestor, 1, one({.sex = 'F', .mother = 1})},
    {"a line of three", R::OwnAncestor, 0,
     [](Family& f) {
         // The same two links as in the loop, but person 3 has no father, so the line ends and
         // nothing is reported.
         f.add({.father = 2});
         f.add({.father = 3});
         f.add({});
     }},
    {"a mother who does not exist", R::MissingLink, 1, one({.mother = 9})},
    {"a deleted father", R::MissingLink, 1,
     [](Family& f) {
         f.add({});
         f.add({.father = 1});
         // The person is marked as deleted only after the child is linked. The id stays in the
         // table, yet the link must count as broken, just like one to an id never given out.
         f.c.entry(1).wFlags |= PF_DELETED;
     }},
    {"links to persons who are there", R::MissingLink, 0, parentsAndChild(0, 0, 0)},
    {"two wives in one slot", R::WifeSlot, 1,
     [](Family& f) {
         f.add({.slot = 1});
         f.add({.sex = 'F', .husband = 1, .slot = 1});
         f.add({.sex = 'F', .husband = 1, .slot = 1});
     }},
    {"a wife beyond her husband's count", R::WifeSlot, 1,
     [](Family& f) {
         // The wife's number is above the count and slot 1 stands empty, but the husband still
         // gets a single finding.
         f.add({.slot = 1});
         f.add({.sex = 'F', .husband = 1, .slot = 2});
     }},
    {"a husband's count with a slot empty", R::WifeSlot, 1,
     [](Family& f) {
         f.add({.slot = 2});
         f.add({.sex = 'F', .husband = 1, .slot = 1});
     }},
    {"a damaged count of 30000 wives", R::WifeSlot, 1,
     [](Family& f) {
         // The count fits a 16-bit field, so it is stored unchanged. It must give one finding, not
         // one for each of the 29999 empty slots.
         f.add({.slot = 30000});
         f.add({.sex = 'F', .husband = 1, .slot = 1});
     }},
    {"a count of one wife and none found", R::WifeSlot, 1, one({.slot = 1})},
    {"a wife's number without a husband", R::WifeSlot, 1, one({.sex = 'F', .slot = 1})},
    {"two wives in order", R::WifeSlot, 0,
     [](Family& f) {
         // The second wife is stored before the first. Only the slot numbers have to be complete;
         // the order of the ids does not matter.
         f.add({.slot = 2});
         f.add({.sex = 'F', .husband = 1, .slot = 2});
         f.add({.sex = 'F', .husband = 1, .slot = 1});
     }},
    {"a female father", R::ParentSex, 1,
     [](Family& f) {
         f.add({.sex = 'F'});
         f.add({.father = 1});
         f.add({.father = 1});  // one finding for the father, not one per child
     }},
    {"a male mother", R::ParentSex, 1,
     [](Family& f) {
         f.add({.sex = 'M'});
         f.add({.mother = 1});
     }},
    {"a male father", R::ParentSex, 0, parentsAndChild(0, 0, 0)},
    {"dead at 111", R::AgeAtDeath, 1, one({.birth = on(1700, 1, 1), .death = on(1811, 1, 2)})},
    {"dead at 110", R::AgeAtDeath, 0, one({.birth = on(1700, 1, 1), .death = on(1810, 12, 1)})},
    {"born about 1700: perhaps 109 at death in 1815", R::AgeAtDeath, 0, one({.birth = about(1700), .death = in(1815)})},
    {"born about 1700: at least 111 at death in 1817", R::AgeAtDeath, 1,
     one({.birth = about(1700), .death = on(1817, 1, 1)})},
    {"mother 11", R::MotherTooYoung, 1, parentsAndChild(on(1800, 1, 1), 0, on(1811, 12, 31))},
    {"mother 12", R::MotherTooYoung, 0, parentsAndChild(on(1800, 1, 1), 0, on(1812, 1, 1))},
    {"child born before the mother", R::MotherTooYoung, 1, parentsAndChild(in(1800), 0, in(1790))},
    {"mother born about 1800, child 1811: she may be 16", R::MotherTooYoung, 0,
     parentsAndChild(about(1800), 0, in(1811))},
    {"mother 56", R::MotherTooOld, 1, parentsAndChild(on(1800, 1, 1), 0, on(1856, 1, 1))},
    {"mother 55", R::MotherTooOld, 0, parentsAndChild(on(1800, 1, 1), 0, on(1855, 12, 31))},
    {"mother born before 1800 is at least 59 in 1860", R::MotherTooOld, 1, parentsAndChild(before(1800), 0, in(1860))},
    {"mother born after 1800 may be young in 1860", R::MotherTooOld, 0, parentsAndChild(after(1800), 0, in(1860))},
    {"father 12", R::FatherTooYoung, 1, parentsAndChild(0, on(1800, 1, 1), on(1812, 12, 31))},
    {"father 13", R::FatherTooYoung, 0, parentsAndChild(0, on(1800, 1, 1), on(1813, 1, 1))},
    {"father 81", R::FatherTooOld, 1, parentsAndChild(0, on(1800, 1, 1), on(1881, 1, 1))},
    {"father 80", R::FatherTooOld, 0, parentsAndChild(0, on(1800, 1, 1), on(1880, 12, 31))},
    {"father born in Q4 1800, child Q4 1881: perhaps 80", R::FatherTooOld, 0,
     parentsAndChild(0, quarter(1800, 4), quarter(1881, 4))},
    {"married at 13", R::MarriedTooYoung, 1, married(0, on(1800, 1, 1), on(1813, 12, 31))},
    {"married at 14", R::MarriedTooYoung, 0, married(0, on(1800, 1, 1), on(1814, 1, 1))},
    {"husband married at 13", R::MarriedTooYoung, 1, married(on(1800, 6, 1), 0, in(1813, 5))},
    {"children 9 months less a day apart", R::ChildrenTooClose, 1, children({on(1850, 1, 1), on(1850, 9, 30)})},
    {"children 9 months apart", R::ChildrenTooClose, 0, children({on(1850, 1, 1), on(1850, 10, 1)})},
    {"twins two days apart", R::ChildrenTooClose, 0, children({on(1850, 1, 1), on(1850, 1, 3)})},
    {"three days apart", R::ChildrenTooClose, 1, children({on(1850, 1, 1), on(1850, 1, 4)})},
    {"March and May of one year", R::ChildrenTooClose, 1, children({in(1850, 3), in(1850, 5)})},
    {"two children born in the same year", R::ChildrenTooClose, 0, children({in(1850), in(1850)})},
    {"a year-only birth between two close ones", R::ChildrenTooClose, 1,
     children({on(1850, 1, 1), in(1850), on(1850, 3, 1)})},
    {"21 children", R::ManyChildren, 1, children(std::vector<DateValue>(21, 0))},
    {"20 children", R::ManyChildren, 0, children(std::vector<DateValue>(20, 0))},
    {"husband 31 years older", R::SpouseAgeGap, 1, married(on(1800, 1, 1), on(1831, 1, 1), 0)},
    {"husband 30 years older", R::SpouseAgeGap, 0, married(on(1800, 1, 1), on(1830, 12, 31), 0)},
    {"wife 31 years older", R::SpouseAgeGap, 1, married(on(1831, 1, 1), on(1800, 1, 1), 0)},
    {"husband born about 1800, wife 1836", R::SpouseAgeGap, 0, married(about(1800), in(1836), 0)},
    {"stored age 52, dates give 50", R::StoredAge, 1,
     one({.birth = on(1800, 1, 1), .death = on(1850, 6, 1), .age = 52})},
    {"stored age 51, dates give 50", R::StoredAge, 0,
     one({.birth = on(1800, 1, 1), .death = on(1850, 6, 1), .age = 51})},
    {"stored 3 months, dates give 5 years", R::StoredAge, 1,
     one({.birth = on(1800, 1, 1), .death = on(1805, 6, 1), .age = uint16_t('m' << 8 | 3)})},
    {"stored 70, born about 1800, died 1866", R::StoredAge, 0,
     one({.birth = about(1800), .death = in(1866), .age = 70})},
    {"no surname and no forename", R::NoName, 1, [](Family& f) { f.add({.surname = "", .forename = " "}); }},
    {"a forename alone", R::NoName, 0, [](Family& f) { f.add({.surname = "", .forename = "Ann"}); }},
    {"alone and off the chart", R::Unlinked, 1, one({.flags = PF_BURIED})},
    {"alone on the chart", R::Unlinked, 0, one({})},
    {"a father of unknown sex", R::SexUnknown, 1,
     [](Family& f) {
         // An unknown sex matters only in a family role: as a father this person is reported,
         // while the next case has the same sex without children and is quiet.
         f.add({.sex = '?'});
         f.add({.father = 1});
     }},
    {"unknown sex, no family role", R::SexUnknown, 0, one({.sex = '?'})},
};

TEST(Check, EachRuleFiresAndStaysQuietBesideIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new family, because the builders count on ids that begin at 1.
        Family f;
        c.build(f);
        EXPECT_EQ(f.count(c.rule), c.expected);
        EXPECT_TRUE(f.errors.reports.empty());
    }
}

TEST(Check, EveryRuleHasATriggerAndAQuietCase) {
    std::map<CheckRule, std::pair<int, int>> seen;
    for (const Case& c : kCases) (c.expected ? seen[c.rule].first : seen[c.rule].second)++;
    // The loop runs over the checker's own table, not over the cases. A rule that no case mentions
    // gets a fresh pair of zeros from the map and fails both checks.
    for (const CheckRuleInfo& r : checkRuleTable()) {
        SCOPED_TRACE(r.name);
        EXPECT_GT(seen[r.rule].first, 0);
        EXPECT_GT(seen[r.rule].second, 0);
    }
}

TEST(Check, SentencesNameThePersonsAndTheDates) {
    Family f;
    f.add({.surname = "Brown", .forename = "Mary", .sex = 'F', .birth = on(1800, 3, 5), .husband = 2, .slot = 1});
    f.add({.surname = "Brown", .forename = "John", .birth = about(1790), .slot = 1});
    f.add({.surname = "Brown", .forename = "Ann", .sex = 'F', .birth = in(1860, 4), .mother = 1, .father = 2});
    std::vector<CheckFinding> all = f.check();
    // One finding also means that the other rules kept quiet. Mary was 60 in April 1860, above her
    // limit of 55, but John, born about 1790, was at most 75, below the father's limit of 80.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].rule, CheckRule::MotherTooOld);
    EXPECT_EQ(all[0].severity, CheckSeverity::Warning);
    // The finding belongs to the child, and id2 points to the mother it is about.
    EXPECT_EQ(all[0].id, 3);
    EXPECT_EQ(all[0].id2, 1);
    EXPECT_EQ(all[0].sentence,
              "The mother Mary Brown (1) was 60 at the birth of Ann Brown (3) in Apr 1860 (born on 5 Mar 1800).");

    Family g;
    g.add({.forename = "Tom", .birth = after(1900), .death = before(1850)});
    all = g.check();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].severity, CheckSeverity::Error);
    EXPECT_EQ(all[0].sentence, "Tom Smith (1) was born after 1900, after the death before 1850.");
}

TEST(Check, LimitsAndRulesComeFromTheCheckSection) {
    // One usable value, one out of range, one that is not a number, and a list with a stray space
    // and an unknown rule name. The bad entries must fall back to the defaults or be passed over
    // without spoiling the good ones.
    std::map<std::string, std::string> ini = {
        {"MaxAgeAtDeath", "100"}, {"MotherMaxAge", "500"}, {"CircaYears", "x2"}, {"Off", "unlinked, no-name,bogus"}};
    CheckRules r = readCheckRules([&](std::string_view section, std::string_view key) -> std::optional<std::string> {
        EXPECT_EQ(section, "Check");
        auto it = ini.find(std::string(key));
        if (it == ini.end()) return std::nullopt;
        return it->second;
    });
    EXPECT_EQ(r[CheckLimit::MaxAgeAtDeath], 100);
    EXPECT_EQ(r[CheckLimit::MotherMaxAge], 55);  // out of range: the default
    EXPECT_EQ(r[CheckLimit::CircaYears], 5);
    EXPECT_FALSE(r.on(CheckRule::Unlinked));
    EXPECT_FALSE(r.on(CheckRule::NoName));
    EXPECT_TRUE(r.on(CheckRule::AgeAtDeath));

    Family f;
    // This person dies at 105, has no name and is off the chart. The rules read above allow 100
    // years and switch the other two rules off, so only the age is left.
    f.add({.surname = "", .forename = " ", .birth = on(1700, 1, 1), .death = on(1805, 1, 1), .flags = 0});
    std::vector<CheckFinding> found = f.check(r);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rule, CheckRule::AgeAtDeath);
    EXPECT_EQ(f.check().size(), 2u);  // with the defaults: no name and unlinked, not 105 years

    auto keys = checkRulesKeys(r);
    EXPECT_EQ(keys.front(), (std::pair<std::string, std::string>{"MaxAgeAtDeath", "100"}));
    // Written back, the list has lost the unknown name and the space, and its order is no longer
    // the one typed in.
    EXPECT_EQ(keys.back(), (std::pair<std::string, std::string>{"Off", "no-name,unlinked"}));

    // A wider "about" settles what a narrower one leaves open.
    CheckRules wide;
    // With five years, about 1850 starts in 1845, after the death in 1842, so the birth is
    // reported. With ten it starts in 1840 and the two dates can both be right.
    wide[CheckLimit::CircaYears] = 10;
    Family g;
    g.add({.birth = about(1850), .death = in(1842)});
    EXPECT_EQ(g.check().size(), 1u);
    EXPECT_EQ(g.check(wide).size(), 0u);
}

class CheckSideFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "khcheck_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(dir);
        side = checkSideFilePath(dir + "FAMILY.KDF");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes raw bytes past writeIgnoredFindings, so a test can make files which that function
    // would not produce. The handle is released on return, before anything reads the file.
    void write(const std::string& text) {
        auto f = fam.files.create(side);
        ASSERT_TRUE(f && f->write(text.data(), text.size()));
    }
    std::string dir, side;
    Family fam;
};

TEST_F(CheckSideFile, IgnoredFindingsSurviveAReopenAndAreLeftOut) {
    EXPECT_EQ(side, dir + "FAMILY.KCK");
    // The dot belongs to a folder name, so the ending is added to the file name and nothing is cut
    // off.
    EXPECT_EQ(checkSideFilePath("/x.y/bronte"), "/x.y/bronte.KCK");
    fam.add({.forename = "Tom", .flags = PF_BURIED});  // unlinked
    fam.add({.forename = "Ann", .flags = PF_BURIED});  // unlinked
    std::vector<CheckFinding> found = fam.check();
    ASSERT_EQ(found.size(), 2u);

    EXPECT_EQ(readIgnoredFindings(fam.files, side).size(), 0u);  // missing: none
    IgnoredFindings ig;
    ig.add(checkFindingKey(fam.c, found[1]));
    ASSERT_TRUE(writeIgnoredFindings(fam.files, side, ig));
    EXPECT_FALSE(std::filesystem::exists(dir + "FAMILY.KC$"));

    IgnoredFindings back = readIgnoredFindings(fam.files, side);
    ASSERT_EQ(back.size(), 1u);
    // The key holds the person's name besides the rule and the ids. That is what lets the last
    // step below notice that an id has passed to someone else.
    EXPECT_EQ(*back.keys().begin(), "unlinked\t2\t0\t0\tAnn Smith");
    std::vector<CheckFinding> left = withoutIgnored(fam.c, found, back);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 1);

    // Somebody else under a freed id is not ignored.
    std::string ann = "Jane";
    // The copy adds no terminator, so the field is zeroed first; this also clears what is left of
    // the old name. The key of person 2 now ends in Jane Smith and no longer matches the stored
    // one.
    fam.c.entry(2).szForename.fill(0);
    std::copy(ann.begin(), ann.end(), fam.c.entry(2).szForename.begin());
    EXPECT_EQ(withoutIgnored(fam.c, fam.check(), back).size(), 2u);
}

TEST_F(CheckSideFile, ADamagedFileIsEmpty) {
    const std::string good = "Kinhaven check: ignored findings\r\nunlinked\t2\t0\t0\tAnn Smith\r\n";
    write(good);
    EXPECT_EQ(readIgnoredFindings(fam.files, side).size(), 1u);
    // One bad part condemns the whole file: the second text starts with a valid finding, yet gives
    // none because of the zero bytes after it. Their length is passed because a plain literal
    // would end at the first zero.
    for (const std::string& bad : {std::string("unlinked\t2\t0\t0\tAnn Smith\r\n"),  // no first line
                                   good + std::string("\0\0\0", 3),                  // binary
                                   std::string()}) {
        write(bad);
        EXPECT_EQ(readIgnoredFindings(fam.files, side).size(), 0u);
    }
    // Lines that are not findings are passed over; the rest still count.
    write(good + "no-such-rule\t1\t0\t0\tX\r\nunlinked\tone\t0\t0\tX\r\nunlinked\t1\t0\n");
    // The three added lines have an unknown rule, an id that is not a number, and too few fields.
    // Only the finding from the good text remains.
    EXPECT_EQ(readIgnoredFindings(fam.files, side).size(), 1u);
    // A failed write leaves the previous file as it was.
    fam.files.failWrite = fam.files.writes + 1;
    IgnoredFindings other;
    other.add("no-name\t5\t0\t0\tX");
    EXPECT_FALSE(writeIgnoredFindings(fam.files, side, other));
    EXPECT_EQ(readIgnoredFindings(fam.files, side).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir + "FAMILY.KC$"));
}

TEST(Check, ProgressReachesTheEnd) {
    Family f;
    for (int i = 0; i < 3000; ++i) f.add({});
    std::vector<int> seen;
    checkFamily(f.c, {}, kToday, [&](int done, int total) {
        EXPECT_EQ(total, 3000);
        seen.push_back(done);
    });
    ASSERT_FALSE(seen.empty());
    // How often progress is reported is left open. The total must stay the same, the count must
    // not go back, and the last call must reach it.
    EXPECT_EQ(seen.back(), 3000);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace kh::test
