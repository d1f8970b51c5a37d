// The person dialog's contents as texts: filled from the record on opening,
// switched between the events of a pair, and checked and copied back into
// the record on OK. The dialog procedure moves these texts to and from its
// controls and selects, focuses and beeps the control a check names.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "reslib/resource_ids.h"

namespace kh {

// The user fields: shown and stored only when switched on.
struct UserFieldSettings {
    bool bUser1On = false, bUser2On = false;
    std::string szUser1Label, szUser2Label;
};

struct EventTexts {
    std::string date, place, source;
};

// One wife of a man, as the dialog shows her marriage: dates in style
// Numeric, empty when not present.
struct WifeListEntry {
    std::string name;  // at most 51 characters
    EventTexts marriage, divorce;
};

// The three event pairs of the dialog.
enum class EventPair { Birth, Marriage, Death };

struct PersonForm {
    std::string number;          // 1035
    std::string mother, father;  // 1051, 1054: "12 - Mary Smith"; empty leaves the template's text
    std::string surname, forename, middle, occupation;
    char sex = 0;  // 'M' (1033), 'F' (1034) or 0 when neither is checked

    // Which event of each pair is on show (false: the first).
    bool showBaptism = false, showDivorce = false, showBurial = false;
    EventTexts birth;  // 105, 106, 1137
    EventTexts death;  // 116, 117, 1093

    bool marriagePairEnabled = false;  // 1131, 1134
    bool marriedWoman = false;         // edits 112, 104, 1092
    bool manWithWives = false;         // shows 1000, 114, 126 and the wife buttons
    std::string spouse;                // 1058
    EventTexts marriage;               // a married woman's 112, 104, 1092
    std::vector<WifeListEntry> wives;  // a man's wives by place; entry 0 is empty
    int wifeOnShow = 0;                // 1 .. wives.size() - 1

    std::string age;        // 1136
    bool cremated = false;  // 1147
    std::string picture;    // the attached picture's file name, empty when none
    UserFieldSettings user;
    std::string user1, user2;  // 1006, 1007
    std::string notes;         // 1052

    int wifeCount() const { return wives.empty() ? 0 : int(wives.size()) - 1; }
    // The texts of the wife on show: her marriage or divorce by showDivorce.
    const EventTexts& wifeTexts() const;
    bool previousWifeEnabled() const { return wifeOnShow > 1; }
    bool nextWifeEnabled() const { return wifeOnShow < wifeCount(); }
    bool wifeButtonsShown() const { return manWithWives && wifeCount() > 1; }
};

// Fills the form from the record; a man's wives are read from the record
// store. Nothing after a reported failure (the dialog then ends with 0).
std::optional<PersonForm> openPersonForm(Collection& c, RecordBuffer& rec, const UserFieldSettings& user,
                                         const DateSettings& dates, const Strings& strings);

// Switches a pair to its other event: the texts on show are checked and
// stored into the record's event, and the other event's texts are shown.
// Returns 0, or the date control to select when its text is refused (the
// pair then stays as it was). For a man the marriage pair only switches
// which of his wife's texts are shown.
int switchEventPair(PersonForm& f, RecordBuffer& rec, EventPair pair, bool toSecond, const DateSettings& dates,
                    const Strings& strings, const CivilDate* now = nullptr);

// Moves the wife on show by one (-1 previous, +1 next) within 1 .. n.
void stepWife(PersonForm& f, int delta);

// OK: checks and copies the fields into the record in the dialog's order.
// Returns 0 when the record is complete (iLength set), or the control to
// select; an empty surname or forename is then replaced by "..." in the
// form, so that a second OK accepts it.
int storePersonForm(PersonForm& f, RecordBuffer& rec, const DateSettings& dates, const CivilDate* now = nullptr);

constexpr const char* kEmptyNameText = "...";
constexpr int kDialogRecordBase = kPersonLengthBase;  // iLength = base + length of the notes

}  // namespace kh
