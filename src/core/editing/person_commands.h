// The data side of the main window's person commands: add, edit, delete and
// restore a person. The commands show the messages and dialogs and enable
// the menu and toolbar; these routines keep the records and the person
// table in step.
#pragma once
#include <memory>
#include <vector>

#include "core/data/collection.h"
#include "core/port/ui.h"
#include "core/tree/chart.h"

namespace kh {

// Above this iMaxId no person can be added, even where deleted ids are free.
constexpr int kAddPersonLimit = 31998;

// False: show string 48, caption "Add Person", OK and Cancel, stop icon.
bool canAddPerson(const Collection& c);

// The record the person dialog fills for a new person: a fresh id and
// PF_BURIED. No record after a reported failure.
struct NewPerson {
    int16_t id = 0;
    std::unique_ptr<RecordBuffer> rec;
};
NewPerson beginAddPerson(Collection& c);

// Cancel: there is no current person afterwards.
void cancelAddPerson(Collection& c, Ui& ui);

// OK: puts the person on the chart at the visible top-left corner inset by
// 25, or (bAddToList) into the toolbar person list with the line that
// listLine makes; stores record and entry with all fields, counts the
// person and, on the chart, makes it current. Returns 1, or 0 after a
// reported failure of the record store (nothing is then counted or shown).
int16_t finishAddPerson(Collection& c, TreeChart& t, Ui& ui, RecordBuffer& rec, bool bAddToList,
                        const PersonListLineFn& listLine);

// OK of Edit Person: stores the edited record and refreshes its entry
// without links, lines up the wives of the man or of her husband again and
// refreshes the scroll ranges. The entry's chart flags (placed, line style)
// are kept: the dialog changes only burial or cremation.
int16_t finishEditPerson(Collection& c, TreeChart& t, RecordBuffer& rec);

// A person with no links at all: live, no parents, no marriage, and named
// by no live person as husband, mother or father.
bool mayBeDeleted(const Collection& c, int id);
// Every such person in id order (false on every other id: the list dialog's
// delete mode). Empty: show string 30 with caption string 9.
std::vector<int> deletablePersons(const Collection& c);

// Deleted since the file was opened (the entry still has its surname).
bool mayBeRestored(const PersonTableEntry& e);
// Empty: show string 25 with caption string 10.
std::vector<int> restorablePersons(const Collection& c);

// Marks the person deleted (the record stays; saving drops it). The current
// person is cleared when it was this one. 0 when the person may not be
// deleted.
int16_t deletePerson(Collection& c, TreeChart& t, Ui& ui, int id);
// Brings a deleted person back with every field as it was.
int16_t restorePerson(Collection& c, TreeChart& t, int id);

}  // namespace kh
