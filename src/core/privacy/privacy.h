// Privacy of the living: the rule that decides who is probably living, and
// the one filter that every output (exports, reports, the chart) runs the
// family through before it leaves the program.
#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/port/memory_temp_files.h"
#include "core/privacy/privacy_options.h"

namespace kh {

// A person is dead when a death or burial has a date, a place or a source,
// or the age at death is set; else when born (or baptised) more than iMaxAge
// years before today; else when a parent, a child or a spouse was born, or
// the person married, long enough ago (the gaps above); otherwise living.
// Years are compared: a date in today's year minus iMaxAge is not "more
// than" iMaxAge years ago. False for an id that is not a live person.
bool probablyLiving(Collection& c, int id, CivilDate today, const PrivacySettings& settings);
// The rule for every person at once (entry i for PersonId i), reading each
// record once; the same answers as probablyLiving. Empty after a read failure.
std::vector<bool> probablyLivingAll(Collection& c, CivilDate today, const PrivacySettings& settings);

// What the filter is asked to do.
struct PrivacyRequest {
    LivingMode mode = LivingMode::Show;
    CivilDate today{};
    PrivacySettings settings{};
};

// Hides the living in c itself, for a family that is only written out: with
// NameOnly each living person keeps the box, the links and the sex, the
// forename becomes "Living", the middle name goes, the surname stays, and
// every date, place, source, occupation, user field, age, note and picture
// is cleared, as are the marriage and divorce of every couple with a living
// member; with LeaveOut a living person's record goes, every link to them
// is dropped and the wives of a man are numbered again. Boxes keep their
// places and take the width of their new names, as loading a file gives
// them. Show changes nothing. Returns the number of persons hidden, or -1 after a failed read
// or write of the work file (reported through c.errors).
int hideLiving(Collection& c, const PrivacyRequest& request);

// The family as an output sees it: the open collection itself when nothing
// is hidden, else a copy with the living hidden, its work file in memory
// and every other file through the collection's own file system.
class OutgoingFamily {
public:
    OutgoingFamily(Collection& c, const PrivacyRequest& request);
    OutgoingFamily(const OutgoingFamily&) = delete;
    OutgoingFamily& operator=(const OutgoingFamily&) = delete;
    ~OutgoingFamily();

    // False when the copy could not be made (the error was reported).
    bool ok() const { return ok_; }
    // What every output runs over.
    Collection& family() { return copy_ ? *copy_ : source_; }
    // Living persons are hidden in family() (the footer says so).
    bool hidden() const { return hidden_ > 0; }
    int hiddenCount() const { return hidden_; }

private:
    Collection& source_;
    std::unique_ptr<MemoryTempFileSystem> files_;
    std::unique_ptr<Collection> copy_;
    bool ok_ = true;
    int hidden_ = 0;
};

// The footer note of a report with living persons hidden.
inline constexpr char kLivingHiddenNote[] = "living persons hidden";
// The forename that stands for a living person's names.
inline constexpr char kLivingName[] = "Living";

}  // namespace kh
