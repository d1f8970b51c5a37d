// A small family in a real record store, for the linking tests.
#pragma once
#include <gtest/gtest.h>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "support/fakes.h"
#include "support/person_writer.h"

namespace kh::test {

struct FamilyFixture : ::testing::Test {
    FailingFileSystem files;  // fails nothing unless a test asks
    RecordingErrors errors;
    RecordingCanvas canvas;  // names measure 7 pixels a character, 13 high
    Collection c{files, errors};

    void SetUp() override {
        ASSERT_EQ(initkdf(c, true), 1);
        c.treeCanvas = &canvas;
    }

    struct Person {
        std::string surname, forename;
        char sex = 'M';
        DateValue birth = 0, baptism = 0, death = 0, burial = 0;
        uint16_t flags = PF_BURIED | PF_PLACED;
        int x = 0, y = 0;
        int mother = 0, father = 0, husband = 0, wifeSlot = 0;
    };

    // Writes the person's record and fills its entry, as loading does.
    int add(int id, const Person& p) {
        return writePerson(c, id, [&](PersonRecord& r) {
            r.setSurname(p.surname);
            r.setForename(p.forename);
            r.setCSex(p.sex);
            r.setDate(Event::Birth, p.birth);
            r.setDate(Event::Baptism, p.baptism);
            r.setDate(Event::Death, p.death);
            r.setDate(Event::Burial, p.burial);
            r.setWFlags(p.flags);
            r.setIPosX(int16_t(p.x));
            r.setIPosY(int16_t(p.y));
            r.setIMother(int16_t(p.mother));
            r.setIFather(int16_t(p.father));
            r.setIHusband(int16_t(p.husband));
            r.setIWifeSlot(int16_t(p.wifeSlot));
        });
    }

    // The record as the store holds it now.
    std::unique_ptr<RecordBuffer> record(int id) {
        auto b = newRecordBuffer();
        EXPECT_EQ(readkdf(c, *b, id), 1);
        return b;
    }
    // A view of the stored record, kept alive for the rest of the test.
    PersonRecord rec(int id) {
        held.push_back(record(id));
        return PersonRecord(*held.back());
    }
    PersonTableEntry& e(int id) { return c.entry(id); }
    std::vector<std::unique_ptr<RecordBuffer>> held;
};

}  // namespace kh::test
