// Merging two records of the same person into one: every field chosen from
// one of them, the notes joined, every link of the other moved to the one
// kept, and the other deleted as Delete Person deletes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/tree/chart.h"

namespace kh {

// The fields a merge chooses between, in the order the dialog shows them.
enum class MergeField : int {
    Surname,
    Forename,
    Middle,
    Sex,
    Occupation,
    User1,
    User2,
    Picture,
    BirthDate,
    BirthPlace,
    BirthSource,
    BaptismDate,
    BaptismPlace,
    BaptismSource,
    MarriageDate,
    MarriagePlace,
    MarriageSource,
    DivorceDate,
    DivorcePlace,
    DivorceSource,
    DeathDate,
    DeathPlace,
    DeathSource,
    Age,
    BurialDate,
    BurialPlace,
    BurialSource,
    Cremated,
};
constexpr int kMergeFieldCount = int(MergeField::Cremated) + 1;

// The field's name for a dialog or a report ("Birth place").
const char* mergeFieldName(MergeField f);

// For each field: true takes the other person's value.
struct MergeChoices {
    std::array<bool, kMergeFieldCount> fromOther{};
};

// A field's value as text, for showing the two side by side.
std::string mergeFieldText(const RecordBuffer& rec, MergeField f, const DateSettings& dates, const Strings& strings);

// The defaults: the non-empty value; of two dates the more precise one (a
// full date over a month, over a year; an exact year over a qualified
// one); keep's value where both are equally good.
MergeChoices defaultMergeChoices(Collection& c, int keep, int other);

// The notes of the merged person: keep's, a blank line and other's; one of
// them when the other is empty or both are the same.
std::string mergedNotes(const std::string& keep, const std::string& other);

struct MergeResult {
    int16_t result = 0;              // 1: merged
    std::string message;             // why it was refused, when result is 0
    std::vector<std::string> moved;  // one line for each link that moved
};

// Checks everything first: on a refusal (two different fathers or
// mothers, two husbands, different sex, husband and wife, an ancestor and
// his descendant, notes too long) nothing has changed. Then writes keep
// with the chosen fields and every link of both, points other's children,
// wives and husband at keep, and deletes other (it can be restored,
// without links). The caller marks the family changed and repaints.
MergeResult mergePersons(Collection& c, TreeChart& t, Ui& ui, int keep, int other, const MergeChoices& choices);

}  // namespace kh
