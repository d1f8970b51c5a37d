// Add, edit, delete and restore a person: records and person table.
#include "core/editing/person_commands.h"

#include <new>

#include "core/editing/record_batch.h"

namespace kh {

// The limit itself still passes: at an iMaxId of 31998 one more person is accepted, at 31999 none
// is.
bool canAddPerson(const Collection& c) { return c.iMaxId <= kAddPersonLimit; }

NewPerson beginAddPerson(Collection& c) {
    NewPerson np;
    int16_t id = newtabid(c);
    // With no id to be had, the result keeps id 0 and an empty rec, so the caller must test it
    // before filling the record.
    if (id == 0) return np;
    np.rec = newRecordBuffer();
    PersonRecord r(*np.rec);
    r.setIId(id);
    // New persons start out as buried; without this bit a burial date would be labelled as a
    // cremation in the lists.
    r.setWFlags(PF_BURIED);
    np.id = id;
    return np;
}

void cancelAddPerson(Collection& c, Ui& ui) { setcurid(c, ui, 0); }

int16_t finishAddPerson(Collection& c, TreeChart& t, Ui& ui, RecordBuffer& buf, bool bAddToList,
                        const PersonListLineFn& listLine) {
    PersonRecord r(buf);
    int id = r.iId();
    if (id < 1) return 0;
    if (bAddToList) {
        // Clearing the flag keeps the person off the chart and so out of lists that require placed
        // persons, such as those for linking. The zero position carries no meaning while the flag
        // is clear.
        r.setWFlags(uint16_t(r.wFlags() & ~PF_PLACED));
        r.setIPosX(0);
        r.setIPosY(0);
    } else {
        r.setWFlags(uint16_t(r.wFlags() | PF_PLACED));
        // The scroll position is added so that the box lands in the part of the chart now in view:
        // scrolled to 400, it is placed at 425.
        r.setIPosX(clampChart(t.view.iHScrollPos + 25));
        r.setIPosY(clampChart(t.view.iVScrollPos + 25));
    }
    // The record is written first, and the entry is set only if that worked. The count and the
    // display follow both, so a failure leaves them unchanged. The final true takes over all
    // fields, links included, which a new entry needs.
    if (!writekdf(c, buf, id) || !settabid(c, buf, id, true)) return 0;
    ++c.iPersons;
    if (bAddToList) {
        // Without a listLine function the bare name serves as the line.
        ui.addToPersonList(listLine ? listLine(c, id) : getname(c, id, true, c.iMiddleMode, c.bShowId), id);
        ui.setButtonState(ID_BTN_LST, BtnUp);
    } else {
        setcurid(c, ui, id);
    }
    return 1;
}

int16_t finishEditPerson(Collection& c, TreeChart& t, RecordBuffer& buf) {
    PersonRecord r(buf);
    int id = r.iId();
    if (!c.validId(id)) return 0;
    // The entry is the master of the chart flags; a record read from the
    // store may predate a layout that placed the person.
    uint16_t kept = uint16_t(c.entry(id).wFlags & ~PF_BURIED);
    r.setWFlags(uint16_t(kept | (r.wFlags() & PF_BURIED)));
    if (!writekdf(c, buf, id) || !settabid(c, buf, id, false)) return 0;
    const PersonTableEntry& e = c.entry(id);
    // The entry is looked at after settabid has refreshed it, so an edited sex decides which
    // branch runs.
    if (e.cSex == 'M' && e.iWifeSlot > 0)
        setwives(c, id, t.metrics.iHGap);
    else if (e.cSex == 'F' && e.iHusband != 0 && c.validId(e.iHusband))
        setwives(c, e.iHusband, t.metrics.iHGap);
    setscrol(c, t, false);
    return 1;
}

bool mayBeDeleted(const Collection& c, int id) {
    if (!c.livePerson(id)) return false;
    const PersonTableEntry& p = c.entry(id);
    // The person's own links are tested first because they are cheap; finding links that point
    // here takes a pass over the whole table.
    if (p.iWifeSlot > 0 || p.iMother > 0 || p.iFather > 0) return false;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.deleted() && (e.iHusband == id || e.iMother == id || e.iFather == id)) return false;
    }
    return true;
}

std::vector<int> deletablePersons(const Collection& c) {
    // One pass marks everybody a live person names, so the list is linear.
    std::vector<bool> named(size_t(c.iMaxId) + 1, false);
    auto mark = [&](int id) {
        // The range check keeps 0 and out-of-range ids from indexing outside the vector.
        if (id >= 1 && id <= c.iMaxId) named[size_t(id)] = true;
    };
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        mark(e.iHusband);
        mark(e.iMother);
        mark(e.iFather);
    }
    std::vector<int> out;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        // This is the condition of mayBeDeleted, and the delete mode of listDlgPersons repeats it;
        // a change to one has to be made in all three, or the list would offer persons whom
        // deletePerson refuses.
        if (!e.deleted() && !named[size_t(i)] && e.iWifeSlot <= 0 && e.iMother <= 0 && e.iFather <= 0) out.push_back(i);
    }
    return out;
}

bool mayBeRestored(const PersonTableEntry& e) { return e.deleted() && e.szSurname[0] != 0; }

std::vector<int> restorablePersons(const Collection& c) {
    std::vector<int> out;
    for (int i = 1; i <= c.iMaxId; ++i)
        if (mayBeRestored(c.entry(i))) out.push_back(i);
    return out;
}

int16_t deletePerson(Collection& c, TreeChart& t, Ui& ui, int id) {
    if (!mayBeDeleted(c, id)) return 0;
    // Setting the flag is the whole deletion in the table. The other fields stay in the entry,
    // which is what lets restorePerson undo it by clearing the same bit.
    c.entry(id).wFlags |= PF_DELETED;
    // Done so that no deleted person remains current; restorePerson does not select the person
    // again.
    if (c.iCurrent == id) setcurid(c, ui, 0);
    --c.iPersons;
    setscrol(c, t, false);
    return 1;
}

int16_t restorePerson(Collection& c, TreeChart& t, int id) {
    // The id must be checked before its entry is read. A live person is refused here, which also
    // keeps iPersons from being counted up twice.
    if (!c.validId(id) || !mayBeRestored(c.entry(id))) return 0;
    c.entry(id).wFlags = uint16_t(c.entry(id).wFlags & ~PF_DELETED);
    ++c.iPersons;
    setscrol(c, t, false);
    return 1;
}

}  // namespace kh
