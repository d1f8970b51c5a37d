/*
 * Covers the person dialog without a window: a record is opened into a form of texts and choices,
 * the test alters the form as a user would, and the form is stored back. Birth and baptism, death
 * and burial, and marriage and divorce each share one set of fields, so a choice says which event
 * of the pair those texts belong to. Switching a pair or pressing OK returns 0 on success, or the
 * id of the control that was refused. The small converters for ages and for the choice of event
 * are tested on their own first.
 */
#include "core/editing/person_form.h"

#include "core/editing/person_fields.h"
#include "editing/family_fixture.h"

using namespace kh;

namespace {

// A fixed today keeps the check for future dates repeatable: 2024 is the current year, so 2025 is
// refused.
constexpr CivilDate kNow{2024, 6, 15};

TEST(PersonFields, AgeTexts) {
    // An age packs its unit letter into the high byte and its number into the low byte, with no
    // letter for a plain number. For 12m that is 109 * 256 + 12 = 27916.
    struct Case {
        const char* text;
        int value;  // -1: refused
    } cases[] = {
        {"", 0},
        {"5", 5},
        {"5d", 'd' << 8 | 5},
        {"12m", 'm' << 8 | 12},
        {"3w", 'w' << 8 | 3},
        {"150", 150},
        {"151", -1},
        {"d", -1},
        {"5x", -1},
        {"x", -1},
        {"dd", -1},
        {"1234", -1},
        {" 5", -1},
        {"150d", -1},
        {"5D", -1},
    };
    for (const Case& k : cases) {
        std::optional<uint16_t> v = parseAge(k.text);
        // An empty text is a valid age of 0, so a refusal needs its own mark: an empty optional,
        // written as -1 in the table.
        if (k.value < 0)
            EXPECT_FALSE(v) << k.text;
        else
            EXPECT_EQ(v, std::optional<uint16_t>(uint16_t(k.value))) << k.text;
    }
    EXPECT_EQ(formatAge('m' << 8 | 3), "3m");
    EXPECT_EQ(formatAge(42), "42");
    EXPECT_EQ(formatAge('d' << 8), "") << "no number: empty field";
    EXPECT_EQ(formatAge('x' << 8 | 7), "7") << "an unknown unit shows the number alone";
}

TEST(PersonFields, PairChoiceLooksAtDateAndPlaceNotSource) {
    DateValue d = makeDate(1850, 0, 0);
    // Arguments are the first event's date and place, then the second's. The second is shown only
    // when the first has neither and the second has at least one.
    EXPECT_FALSE(showsSecondEvent(d, "", 0, "Leeds"));
    EXPECT_FALSE(showsSecondEvent(0, "York", d, ""));
    EXPECT_TRUE(showsSecondEvent(0, "", d, ""));
    EXPECT_TRUE(showsSecondEvent(0, "", 0, "Leeds"));
    EXPECT_FALSE(showsSecondEvent(0, "", 0, "")) << "nothing anywhere: the first";
    EXPECT_FALSE(showsSecondEvent(0x80000000u, "", 0, "")) << "a negative value is not present either";
}

struct PersonDialog : test::FamilyFixture {
    FixedDateSettings dates{1, "/"};
    BuiltinStrings strings;
    // Field 1 is switched on and field 2 off, so a text typed into the second must not reach the
    // record.
    UserFieldSettings user{true, false, "Clan", "Other"};

    PersonForm open(RecordBuffer& b) {
        std::optional<PersonForm> f = openPersonForm(c, b, user, dates, strings);
        EXPECT_TRUE(f);
        // After a failed open the test gets an empty form and carries on, instead of reading
        // through an empty optional.
        return f ? *f : PersonForm{};
    }
};

TEST_F(PersonDialog, NewPersonOpensOnTheFirstEventsWithTheMarriagePairDisabled) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(7);
    r.setWFlags(PF_BURIED);
    PersonForm f = open(*b);
    EXPECT_EQ(f.number, "7");
    EXPECT_FALSE(f.showBaptism);
    EXPECT_FALSE(f.showDivorce);
    EXPECT_FALSE(f.showBurial);
    EXPECT_FALSE(f.marriagePairEnabled);
    EXPECT_FALSE(f.cremated);
    // 0 stands for no sex chosen yet; OK will not accept it.
    EXPECT_EQ(f.sex, 0);
    EXPECT_EQ(f.age, "");
}

TEST_F(PersonDialog, OpensOnBaptismWhenBirthHasOnlyASource) {
    add(1, {.surname = "Smith", .forename = "Mary", .sex = 'F'});
    add(2, {.surname = "Smith", .forename = "John"});
    auto b = record(2);
    PersonRecord r(*b);
    // The source alone does not make birth count as present, so the baptism date decides the pair,
    // and f.birth then holds the baptism's texts.
    r.setSource(Event::Birth, "parish");
    r.setDate(Event::Baptism, makeDate(1850, 3, 5));
    r.setPlace(Event::Burial, "Leeds");
    r.setIMother(1);
    r.setWAge('w' << 8 | 3);
    PersonForm f = open(*b);
    EXPECT_TRUE(f.showBaptism);
    EXPECT_EQ(f.birth.date, "05/03/1850");
    EXPECT_TRUE(f.showBurial) << "a burial place alone chooses burial";
    EXPECT_EQ(f.death.place, "Leeds");
    // Parents are shown as id and name, looked up from the id in the record.
    EXPECT_EQ(f.mother, "1 - Mary Smith");
    EXPECT_EQ(f.father, "");
    EXPECT_EQ(f.age, "3w");
}

TEST_F(PersonDialog, SwitchingWithARefusedDateKeepsThePairAndStoresNothing) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(1);
    r.setDate(Event::Baptism, makeDate(1851, 0, 0));
    r.setPlace(Event::Birth, "York");
    PersonForm f = open(*b);
    ASSERT_FALSE(f.showBaptism);
    f.birth.date = "31/4/1850";
    f.birth.place = "Hull";
    // April has 30 days, so the date is refused. The place Hull is fine by itself but is not
    // stored either: the whole pair stays as it was.
    EXPECT_EQ(switchEventPair(f, *b, EventPair::Birth, true, dates, strings, &kNow), IDC_IND_BIRTHDATE);
    EXPECT_FALSE(f.showBaptism);
    EXPECT_EQ(r.place(Event::Birth), "York");

    f.birth.date = "5/3/1850";
    // The order matters here: the texts on show are first stored as the birth, then the same
    // fields are refilled from the baptism. Refilling first would lose what was typed.
    EXPECT_EQ(switchEventPair(f, *b, EventPair::Birth, true, dates, strings, &kNow), 0);
    EXPECT_TRUE(f.showBaptism);
    EXPECT_EQ(r.date(Event::Birth), makeDate(1850, 3, 5));
    EXPECT_EQ(r.place(Event::Birth), "Hull");
    EXPECT_EQ(f.birth.date, "1851") << "the baptism is on show now";
    EXPECT_EQ(f.birth.place, "");
    // The button already in force does nothing, even with a bad text.
    f.birth.date = "bad";
    // Baptism is already showing, so the call returns before it reads the date.
    EXPECT_EQ(switchEventPair(f, *b, EventPair::Birth, true, dates, strings, &kNow), 0);
}

TEST_F(PersonDialog, OkFillsEmptyNamesWithDotsThenAcceptsThem) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(1);
    PersonForm f = open(*b);
    f.sex = 'M';
    // Each OK stops at the first field it refuses, so two empty names take two refused attempts,
    // and the third succeeds with the dots as names.
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), IDC_IND_SURNAME);
    EXPECT_EQ(f.surname, "...");
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), IDC_IND_FORENAME);
    EXPECT_EQ(f.forename, "...");
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), 0);
    EXPECT_EQ(r.surname(), "...");
    EXPECT_EQ(r.forename(), "...");
}

TEST_F(PersonDialog, OkRefusesFieldsInTheDialogsOrder) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(1);
    r.setCSex('?');  // read from GEDCOM without a sex
    PersonForm f = open(*b);
    f.surname = "Smith";
    f.forename = "Ann";
    // The question mark opens as no choice, so the sex is asked for once both names are present.
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), IDC_IND_MALE);
    f.sex = 'F';
    f.birth.date = "30/2/1850";
    f.death.date = "1900";
    f.age = "151";
    // Birth date and age are both wrong here. The birth date is reported because it is checked
    // first; the age comes up only after that is cleared.
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), IDC_IND_BIRTHDATE);
    f.birth.date = "2025";  // after today
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), IDC_IND_BIRTHDATE);
    f.birth.date = "";
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), IDC_IND_AGE);
    EXPECT_EQ(r.date(Event::Death), makeDate(1900, 0, 0)) << "fields before the refused one are copied";
    f.age = "12m";
    f.cremated = true;
    f.notes = "Line one\r\nline two";
    f.user1 = "X";
    f.user2 = "ignored";
    ASSERT_EQ(storePersonForm(f, *b, dates, &kNow), 0);
    EXPECT_EQ(r.cSex(), 'F');
    EXPECT_EQ(r.wAge(), 'm' << 8 | 12);
    EXPECT_EQ(r.wFlags() & PF_BURIED, 0);
    EXPECT_EQ(r.user1(), "X");
    EXPECT_EQ(r.user2(), "") << "user field 2 is off";
    // The notes count 8 + 2 + 8 = 18 characters, line break included, on top of the 464 for a
    // record without notes.
    EXPECT_EQ(r.iLength(), 464 + 18);
}

TEST_F(PersonDialog, DeathSlotKeepsItsOwnSourcePosition) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(1);
    PersonForm f = open(*b);
    f.surname = "A";
    f.forename = "B";
    f.sex = 'M';
    f.death = {"1900", "Leeds", "register"};
    f.age = "70";
    ASSERT_EQ(storePersonForm(f, *b, dates, &kNow), 0);
    EXPECT_EQ(r.source(Event::Death), "register");
    EXPECT_EQ(r.wAge(), 70);
    // Reads the raw bytes at offset 316 and not through the accessor, so a setter and getter that
    // agreed on a wrong position would still be caught.
    EXPECT_EQ(b->reader().text(284 + 32, 16), "register");
}

TEST_F(PersonDialog, MarriedWomanEditsHerMarriage) {
    add(1, {.surname = "Smith", .forename = "John", .wifeSlot = 1});
    add(2, {.surname = "Brown", .forename = "Ann", .sex = 'F', .husband = 1, .wifeSlot = 1});
    auto b = record(2);
    PersonRecord r(*b);
    r.setDate(Event::Divorce, makeDate(1880, 0, 0));
    PersonForm f = open(*b);
    EXPECT_TRUE(f.marriedWoman);
    EXPECT_TRUE(f.marriagePairEnabled);
    EXPECT_EQ(f.spouse, "John Smith");
    // The marriage itself is empty and the divorce has a date, so the pair opens on the divorce.
    EXPECT_TRUE(f.showDivorce);
    f.marriage.date = "1870";
    ASSERT_EQ(storePersonForm(f, *b, dates, &kNow), 0);
    // The typed date goes to the event on show, replacing 1880 in the divorce although the form
    // field is named marriage.
    EXPECT_EQ(r.date(Event::Divorce), makeDate(1870, 0, 0));
}

TEST_F(PersonDialog, ManWithThreeWivesStepsThroughThem) {
    // For a man wifeSlot is the number of his wives; for a wife it is her place among them,
    // counted from 1.
    add(1, {.surname = "Smith", .forename = "John", .wifeSlot = 3});
    // Stored out of order: the list goes by place, not by id.
    add(2, {.surname = "Cole", .forename = "Cat", .sex = 'F', .husband = 1, .wifeSlot = 3});
    add(3, {.surname = "Abel", .forename = "Ann", .sex = 'F', .husband = 1, .wifeSlot = 1});
    add(4, {.surname = "Bell", .forename = "Bea", .sex = 'F', .husband = 1, .wifeSlot = 2});
    {
        auto w = record(4);
        PersonRecord r(*w);
        // Bea has a divorce place but no marriage data, so the text shown for her tells which
        // event of the pair is selected.
        r.setPlace(Event::Divorce, "Court");
        ASSERT_EQ(writekdf(c, *w, 4), 1);
    }
    auto b = record(1);
    PersonForm f = open(*b);
    ASSERT_TRUE(f.manWithWives);
    ASSERT_EQ(f.wifeCount(), 3);
    EXPECT_EQ(f.spouse, "Ann Abel");
    EXPECT_TRUE(f.wifeButtonsShown());
    EXPECT_FALSE(f.previousWifeEnabled());
    stepWife(f, +1);
    EXPECT_EQ(f.spouse, "Bea Bell");
    EXPECT_EQ(f.wifeTexts().place, "") << "the choice of wife 1 stays";
    // The switch applies to the wife on show, so Bea's divorce place appears without reopening the
    // form.
    EXPECT_EQ(switchEventPair(f, *b, EventPair::Marriage, true, dates, strings, &kNow), 0);
    EXPECT_EQ(f.wifeTexts().place, "Court");
    stepWife(f, +1);
    EXPECT_EQ(f.spouse, "Cat Cole");
    EXPECT_FALSE(f.nextWifeEnabled());
    stepWife(f, +1);
    // Stepping beyond the last wife changes nothing; the position stays within 1 to wifeCount().
    EXPECT_EQ(f.wifeOnShow, 3);
    // A man's OK does not touch the marriage slots of his own record.
    f.marriage.date = "garbage";
    EXPECT_EQ(storePersonForm(f, *b, dates, &kNow), 0);
}

}  // namespace
