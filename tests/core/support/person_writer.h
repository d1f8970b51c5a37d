// A person's record written into the store and its entry filled, as loading
// does: the fixtures' add() set the fields they know, this does the rest.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "core/data/collection.h"
#include "core/data/person_record.h"

namespace kh::test {

inline int writePerson(Collection& c, int id, const std::function<void(PersonRecord&)>& fill) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(int16_t(id));
    fill(r);
    r.setLengthFromNotes(kPersonLengthBase);
    EXPECT_EQ(writekdf(c, *b, id), 1) << id;
    EXPECT_EQ(settabid(c, *b, id, true), 1) << id;
    ++c.iPersons;
    return id;
}

}  // namespace kh::test
