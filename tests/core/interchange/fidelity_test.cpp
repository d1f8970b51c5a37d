// Files of other programs land in the fields their authors meant.
#include "interchange/ged_support.h"

using namespace kh;

namespace {

struct Fidelity : test::GedFixture {
    // One individual, I1, with these lines after its INDI line.
    std::unique_ptr<RecordBuffer> person(std::initializer_list<const char*> body) {
        std::string text = ged({"0 HEAD", "0 @I1@ INDI"});
        for (const char* l : body) text += std::string(l) + "\r\n";
        EXPECT_EQ(import(text + "0 TRLR\r\n"), 1);
        return record(1);
    }
};

// What the fields of one person hold after the import.
struct Want {
    Event event;
    DateValue date;
    const char* place;
};

TEST_F(Fidelity, EventFieldsComeFromTheFirstRecordOfTheEventAndEndWithIt) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> body;
        Want want;
    } cases[] = {
        {"an EVEN without a value ends the death",
         {"1 DEAT", "2 DATE @#DFRENCH R@ 23 FLOR 1643", "2 PLAC Saint-Germain", "1 EVEN", "2 TYPE Coronation",
          "2 DATE 17 OCT 1610", "2 PLAC Reims"},
         {Event::Death, 0, "Saint-Germain"}},
        {"a bare TITL ends the birth",
         {"1 BIRT", "2 DATE 27 SEP 1601", "1 TITL", "2 PLAC Reims", "2 DATE 1 JAN 1600"},
         {Event::Birth, makeDate(1601, 9, 27), ""}},
        {"a DATE at level 1 ends the burial",
         {"1 BURI", "1 DATE 1650", "2 PLAC Reims"},
         {Event::Burial, 0, ""}},
        {"the first birth gives date and place",
         {"1 BIRT", "2 DATE 1 JAN 1800", "2 PLAC Leeds", "1 BIRT", "2 DATE 2 FEB 1801", "2 PLAC York"},
         {Event::Birth, makeDate(1800, 1, 1), "Leeds"}},
        {"a first birth without a place keeps none",
         {"1 BIRT", "2 DATE 1 JAN 1800", "1 BIRT", "2 DATE 2 FEB 1801", "2 PLAC York"},
         {Event::Birth, makeDate(1800, 1, 1), ""}},
        {"a first death without a date keeps none",
         {"1 DEAT", "2 PLAC Leeds", "1 DEAT", "2 DATE 2 FEB 1801", "2 PLAC York"},
         {Event::Death, 0, "Leeds"}},
        {"BAPM is a baptism",
         {"1 BAPM", "2 DATE 3 MAR 1800", "2 PLAC Haworth"},
         {Event::Baptism, makeDate(1800, 3, 3), "Haworth"}},
        {"CHR then BAPM: the first baptism",
         {"1 CHR", "2 PLAC Haworth", "1 BAPM", "2 DATE 3 MAR 1800", "2 PLAC Leeds"},
         {Event::Baptism, 0, "Haworth"}},
        {"CREM is the burial slot",
         {"1 CREM", "2 DATE 1 APR 1900", "2 PLAC Golders Green"},
         {Event::Burial, makeDate(1900, 4, 1), "Golders Green"}},
        {"BURI then CREM: the first",
         {"1 BURI", "2 PLAC Haworth", "1 CREM", "2 DATE 1 APR 1900", "2 PLAC Golders Green"},
         {Event::Burial, 0, "Haworth"}},
    };
    for (const Case& k : cases) {
        auto b = person(k.body);
        PersonRecord r(*b);
        EXPECT_EQ(r.date(k.want.event), k.want.date) << k.what;
        EXPECT_EQ(r.place(k.want.event), k.want.place) << k.what;
    }
}

TEST_F(Fidelity, CremationClearsTheBuriedFlag) {
    struct Case {
        std::initializer_list<const char*> body;
        bool buried;
    } cases[] = {
        {{"1 CREM", "2 DATE 1900"}, false},
        {{"1 BURI", "2 DATE 1900"}, true},
        {{"1 BURI", "2 DATE 1900", "1 CREM", "2 DATE 1901"}, true},
        {{"1 CREM", "2 DATE 1900", "1 BURI", "2 DATE 1901"}, false},
        {{"1 NAME A /B/"}, true},
    };
    for (const Case& k : cases) {
        auto b = person(k.body);
        EXPECT_EQ((PersonRecord(*b).wFlags() & PF_BURIED) != 0, k.buried) << *k.body.begin();
        EXPECT_EQ((c.entry(1).wFlags & PF_BURIED) != 0, k.buried) << *k.body.begin();
    }
}

TEST_F(Fidelity, TheFirstNameIsThePersonsName) {
    auto b = person({"1 NAME Joseph /Allen/", "1 NAME Immigrant Name /Doe/", "1 NAME /Smith/", "2 GIVN Jo"});
    PersonRecord r(*b);
    EXPECT_EQ(r.forename(), "Joseph");
    EXPECT_EQ(r.middle(), "");
    EXPECT_EQ(r.surname(), "Allen");
    // The later names are kept in the notes.
    EXPECT_NE(r.notes().find("Immigrant Name /Doe/"), std::string::npos);
    EXPECT_NE(r.notes().find("/Smith/"), std::string::npos);
}

}  // namespace
