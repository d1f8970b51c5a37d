// A family with living and dead persons for the privacy tests, today being
// 1 June 2026. Every text of a living person carries "Liv" and every year
// of a living person (1985 .. 2018) appears nowhere else, so an output
// that leaks one can be caught by a plain search; the dead carry "Dead".
#pragma once
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/privacy/privacy.h"

namespace kh::privacy_family {

inline constexpr CivilDate kToday{2026, 6, 1};

struct Person {
    int id;
    std::string forename, middle, surname;
    char sex;
    bool living;  // what the rule decides
    DateValue birth = 0, baptism = 0, death = 0, burial = 0, marriage = 0, divorce = 0;
    int mother = 0, father = 0, husband = 0, wifeSlot = 0;
    std::string place{}, source{}, occupation{}, user1{}, user2{}, notes{}, picture{};
    uint16_t age = 0;
    std::string burialPlace{}, marriagePlace{};
};

// Ids 1..19, in id order.
inline std::vector<Person> persons() {
    const DateValue none = 0;
    std::vector<Person> p = {
        // Living: born 1990, her husband born 1988, married 2015; their daughter.
        {1,
         "Anna",
         "Livmiddlea",
         "Young",
         'F',
         true,
         makeDate(1990, 3, 4),
         none,
         none,
         none,
         makeDate(2015, 7, 1),
         none,
         0,
         2,
         3,
         1,
         "LivplaceAnna",
         "LivsrcAnna",
         "LivoccAnna",
         "Z",
         "LivuserAnna",
         "LivnoteAnna went to school",
         "LIVPICA.BMP",
         0,
         "",
         "LivmarrAnna"},
        {2,
         "Albert",
         "",
         "Oldfield",
         'M',
         false,
         makeDate(1940, 1, 2),
         none,
         makeDate(2001, 5, 6),
         none,
         none,
         none,
         0,
         0,
         0,
         0,
         "DeadplaceAlbert",
         "DeadsrcAlbert",
         "DeadoccAlbert",
         "",
         "DeaduserAlbert",
         "DeadnoteAlbert fought",
         "DEADPICA.BMP"},
        {3,
         "Liam",
         "",
         "Young",
         'M',
         true,
         makeDate(1988, 9, 9),
         none,
         none,
         none,
         none,
         none,
         0,
         0,
         0,
         1,
         "LivplaceLiam",
         "LivsrcLiam",
         "LivoccLiam",
         "",
         "LivuserLiam",
         "LivnoteLiam"},
        {4, "Mia", "", "Young", 'F', true, makeDate(2018, 2, 2), makeDate(2018, 3, 3), none, none, none, none, 1, 3, 0,
         0, "LivplaceMia", "LivsrcMia"},
        // Dead by an undated burial that has only a place.
        {5,
         "Bertha",
         "",
         "Barrow",
         'F',
         false,
         none,
         none,
         none,
         none,
         none,
         none,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         "",
         "",
         "DeadnoteBertha",
         "",
         0,
         "DeadburialBertha"},
        // Dead by the age at death alone.
        {6, "Cyril", "", "Aged", 'M', false, none,           none, none, none, none, none,
         0, 0,       0,  0,      "",  "",    "DeadoccCyril", "",   "",   "",   "",   0x0100 | 70},
        // Dead by age: born 1900; and on the boundary, born 1916, living.
        {7, "Dora", "", "Ancient", 'F', false, makeDate(1900, 1, 1), none, none, none, none, none, 0, 9, 0, 0,
         "DeadplaceDora"},
        {8, "Walter", "", "Edge", 'M', true, makeDate(1916, 12, 31), none, none, none, none, none, 0, 0, 0, 0,
         "LivplaceWalter"},
        // Dead only through relatives: a father of Dora (a child born 1900),
        // a parent born 1780 with a child of no dates.
        {9, "Gerald", "", "Ancient", 'M', false, none, none, none, none, none, none, 0, 0, 0, 0, "", "",
         "DeadoccGerald"},
        {10, "Edgar", "", "Elder", 'M', false, makeDate(1780, 4, 4), none, none, none, none, none, 0, 0, 0, 0,
         "DeadplaceEdgar"},
        {11, "Fanny", "", "Elder", 'F', false, none, none, none, none, none, none, 0, 10, 0, 0, "", "", "DeadoccFanny"},
        // Through a spouse born 1905, and through a marriage in 1920.
        {12, "Ivor", "", "Spouse", 'M', false, makeDate(1905, 5, 5), none, none, none, none, none, 0, 0, 0, 1},
        {13, "Hilda", "", "Spouse", 'F', false, none, none, none, none, none, none, 0, 0, 12, 1, "", "",
         "DeadoccHilda"},
        {14, "Ken", "", "Married", 'M', false, none, none, none, none, none, none, 0, 0, 0, 1},
        {15, "Julia",          "", "Married", 'F', false, none, none, none, none, makeDate(1920, 6, 6), none, 0, 0, 14,
         1,  "DeadplaceJulia", "", "",        "",  "",    "",   "",   0,    "",   "DeadmarrJulia"},
        // A dead wife (died 2020) of a living man (born 1985, married 2010
        // in her record); and a man of no dates and no relatives: living.
        {16, "Oscar", "", "Vane", 'M', true, makeDate(1985, 8, 8), none, none, none, none, none, 0, 0, 0, 1,
         "LivplaceOscar", "", "LivoccOscar"},
        {17,
         "Nora",
         "",
         "Vane",
         'F',
         false,
         none,
         none,
         makeDate(2020, 10, 10),
         none,
         makeDate(2010, 1, 1),
         makeDate(2012, 2, 2),
         0,
         0,
         16,
         1,
         "DeadplaceNora",
         "",
         "",
         "",
         "",
         "",
         "",
         0,
         "",
         "LivmarrNora"},
    };
    p.push_back({18, "Nobody", "", "Known", 'M', true});
    // A dead son of the living couple: left out, they leave him no family.
    p.push_back({19, "Peter", "", "Peterson", 'M', false, none, none, makeDate(2019, 4, 4), none, none, none, 1, 3, 0,
                 0, "DeadplacePeter"});
    return p;
}

// Writes every person's record and table entry, as loading a file does;
// the family record holds a name and a note.
inline void build(Collection& c) {
    auto b = newRecordBuffer();
    FamilyRecord fam(*b);
    fam.setFamily("Privacy test family");
    fam.setNotes("Family notes");
    fam.setLengthFromNotes(147);
    writekdf(c, *b, 0);
    int x = 10;
    for (const Person& p : persons()) {
        b->clear();
        PersonRecord r(*b);
        r.setIId(int16_t(p.id));
        r.setForename(p.forename);
        r.setMiddle(p.middle);
        r.setSurname(p.surname);
        r.setCSex(p.sex);
        r.setDate(Event::Birth, p.birth);
        r.setDate(Event::Baptism, p.baptism);
        r.setDate(Event::Death, p.death);
        r.setDate(Event::Burial, p.burial);
        r.setDate(Event::Marriage, p.marriage);
        r.setDate(Event::Divorce, p.divorce);
        if (!p.place.empty())
            for (Event e : {Event::Birth, Event::Baptism}) r.setPlace(e, p.place.substr(0, 25));
        if (!p.marriagePlace.empty()) r.setPlace(Event::Marriage, p.marriagePlace);
        if (!p.place.empty() && p.death) r.setPlace(Event::Death, p.place.substr(0, 25));
        if (!p.burialPlace.empty()) r.setPlace(Event::Burial, p.burialPlace);
        if (!p.source.empty()) {
            r.setSource(Event::Birth, p.source.substr(0, 15));
            if (p.marriage) r.setSource(Event::Marriage, p.source.substr(0, 15));
        }
        r.setWAge(p.age);
        r.setOccupation(p.occupation);
        r.setUser1(p.user1);
        r.setUser2(p.user2);
        r.setPicture(p.picture);
        r.setNotes(p.notes);
        r.setWFlags(PF_BURIED | PF_PLACED);
        r.setIPosX(int16_t(x));
        r.setIPosY(int16_t(10 + 60 * (p.id % 4)));
        x += 40;
        r.setIMother(int16_t(p.mother));
        r.setIFather(int16_t(p.father));
        r.setIHusband(int16_t(p.husband));
        r.setIWifeSlot(int16_t(p.wifeSlot));
        r.setLengthFromNotes(464);
        writekdf(c, *b, p.id);
        settabid(c, *b, p.id, true);
        ++c.iPersons;
    }
}

// Texts a living person's record holds (names other than the surname
// included), each of which must stay out of a private output.
inline std::vector<std::string> livingTexts() {
    std::vector<std::string> t;
    for (const Person& p : persons()) {
        if (!p.living) continue;
        for (const std::string* s :
             {&p.place, &p.source, &p.occupation, &p.user2, &p.notes, &p.picture, &p.middle, &p.marriagePlace})
            if (!s->empty()) t.push_back(s->substr(0, 15));
    }
    for (const char* y : {"1985", "1988", "1990", "2010", "2012", "2015", "2018", "1916"}) t.push_back(y);
    t.push_back("Anna");         // a forename
    t.push_back("LivmarrNora");  // a dead wife's marriage to a living man
    return t;
}

}  // namespace kh::privacy_family
