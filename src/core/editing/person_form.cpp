// The person dialog's contents: opening, pair switching and OK.
#include "core/editing/person_form.h"

#include <new>

#include "core/editing/person_fields.h"

namespace kh {

namespace {

constexpr size_t kWifeNameLength = 51;

struct PairEvents {
    Event first, second;
};

PairEvents eventsOf(EventPair pair) {
    switch (pair) {
        case EventPair::Birth: return {Event::Birth, Event::Baptism};
        case EventPair::Marriage: return {Event::Marriage, Event::Divorce};
        case EventPair::Death: return {Event::Death, Event::Burial};
    }
    return {Event::Birth, Event::Baptism};
}

// Returns a reference, so callers both read and set the flag through it. It must pick the same
// pair as textsOf and eventsOf, or texts would be stored into the wrong event.
bool& shownFlag(PersonForm& f, EventPair pair) {
    switch (pair) {
        case EventPair::Birth: return f.showBaptism;
        case EventPair::Marriage: return f.showDivorce;
        case EventPair::Death: return f.showBurial;
    }
    return f.showBaptism;
}

EventTexts& textsOf(PersonForm& f, EventPair pair) {
    switch (pair) {
        case EventPair::Birth: return f.birth;
        case EventPair::Marriage: return f.marriage;
        case EventPair::Death: return f.death;
    }
    return f.birth;
}

int dateControlOf(EventPair pair) {
    switch (pair) {
        case EventPair::Birth: return IDC_IND_BIRTHDATE;
        case EventPair::Marriage: return IDC_IND_MARDATE;
        case EventPair::Death: return IDC_IND_DEATHDATE;
    }
    return 0;
}

EventTexts eventTexts(const PersonRecord& r, Event e, const DateSettings& dates, const Strings& strings) {
    return {dateFieldText(r.date(e), dates, strings), r.place(e), r.source(e)};
}

// Chooses the event of a pair by the opening rule and fills its texts.
void openPair(PersonForm& f, const PersonRecord& r, EventPair pair, const DateSettings& dates, const Strings& strings) {
    PairEvents ev = eventsOf(pair);
    bool second = showsSecondEvent(r.date(ev.first), r.place(ev.first), r.date(ev.second), r.place(ev.second));
    shownFlag(f, pair) = second;
    textsOf(f, pair) = eventTexts(r, second ? ev.second : ev.first, dates, strings);
}

// "12 - Mary Smith" for a linked parent, empty for none.
std::string parentText(const Collection& c, int id) {
    // Id 0 means no parent, and an id beyond the table is treated the same way, so getname is only
    // called with an index the table holds.
    if (id < 1 || size_t(id) >= c.table.size()) return {};
    return std::to_string(id) + " - " + getname(c, id, false, c.iMiddleMode, c.bShowId);
}

// Checks the texts on show and stores them into the pair's event on show.
int storePair(PersonForm& f, PersonRecord& r, EventPair pair, const DateSettings& dates, const CivilDate* now) {
    const EventTexts& t = textsOf(f, pair);
    std::optional<DateValue> d = readDateField(t.date, dates, now);
    // The date is checked before anything is set, so a refused date leaves the event's date, place
    // and source in the record as they were.
    if (!d) return dateControlOf(pair);
    PairEvents ev = eventsOf(pair);
    Event e = shownFlag(f, pair) ? ev.second : ev.first;
    r.setDate(e, *d);
    r.setPlace(e, t.place);
    r.setSource(e, t.source);
    return 0;
}

}  // namespace

const EventTexts& PersonForm::wifeTexts() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const EventTexts kNone;
    if (wifeOnShow < 1 || wifeOnShow > wifeCount()) return kNone;
    const WifeListEntry& w = wives[size_t(wifeOnShow)];
    return showDivorce ? w.divorce : w.marriage;
}

std::optional<PersonForm> openPersonForm(Collection& c, RecordBuffer& buf, const UserFieldSettings& user,
                                         const DateSettings& dates, const Strings& strings) {
    PersonRecord r(buf);
    PersonForm f;
    f.number = std::to_string(r.iId());
    f.mother = parentText(c, r.iMother());
    f.father = parentText(c, r.iFather());
    f.surname = r.surname();
    f.forename = r.forename();
    f.middle = r.middle();
    f.occupation = r.occupation();
    f.sex = (r.cSex() == 'M' || r.cSex() == 'F') ? r.cSex() : 0;

    openPair(f, r, EventPair::Birth, dates, strings);

    // The slot number means two things: for a woman it is her place among her husband's wives, for
    // a man the number of his wives. Above 0 it therefore tells that there is a marriage to show
    // in both cases.
    int slots = r.iWifeSlot();
    f.marriagePairEnabled = slots > 0;
    if (r.cSex() == 'F' && slots > 0) {
        f.marriedWoman = true;
        int h = r.iHusband();
        if (h >= 1 && size_t(h) < c.table.size()) f.spouse = getname(c, h, false, c.iMiddleMode, c.bShowId);
        openPair(f, r, EventPair::Marriage, dates, strings);
    } else if (r.cSex() == 'M' && slots > 0) {
        f.manWithWives = true;
        try {
            // One entry more than there are wives, so a wife's place is her index: with 3 wives
            // the vector has 4 entries and 1 to 3 are used. A place that no person in the table
            // claims keeps its blank entry.
            f.wives.assign(size_t(slots) + 1, WifeListEntry{});
            // One buffer serves all the wives in turn. That works because the form keeps texts,
            // not views into the buffer.
            auto wifeBuf = newRecordBuffer();
            for (int i = 1; i <= c.iMaxId; ++i) {
                const PersonTableEntry& e = c.entry(i);
                // The husband's record does not list his wives; they are found by scanning the
                // table for people who name him as husband. The scan runs by id, and the place
                // decides where each one goes.
                if (e.iHusband != r.iId()) continue;
                int k = e.iWifeSlot;
                if (k < 1 || k > slots) continue;  // a damaged place is left out
                wifeBuf->clear();
                // One wife who cannot be read ends the whole opening, so a form with part of the
                // list filled by failed reads is never shown.
                if (!readkdf(c, *wifeBuf, i)) return std::nullopt;
                PersonRecord w(*wifeBuf);
                WifeListEntry& entry = f.wives[size_t(k)];
                entry.name = getname(c, i, false, c.iMiddleMode, c.bShowId).substr(0, kWifeNameLength);
                entry.marriage = eventTexts(w, Event::Marriage, dates, strings);
                entry.divorce = eventTexts(w, Event::Divorce, dates, strings);
            }
        } catch (const std::bad_alloc&) {
            c.errors.FatalError(IDS_NOMEMORY, "indproc", 8, false);
            return std::nullopt;
        }
        // There is at least one slot in this branch, so entry 1 exists even if nobody was found
        // for it.
        f.wifeOnShow = 1;
        const WifeListEntry& w1 = f.wives[1];
        f.spouse = w1.name;
        // The form holds the wives' events only as texts, so the text form of the rule is used; a
        // date that is not present has already become an empty text.
        f.showDivorce = showsSecondEvent(w1.marriage.date, w1.marriage.place, w1.divorce.date, w1.divorce.place);
    }

    openPair(f, r, EventPair::Death, dates, strings);
    // The record keeps the opposite flag: cremated is shown when PF_BURIED is not set.
    // storePersonForm turns it round again.
    f.cremated = !(r.wFlags() & PF_BURIED);
    f.age = formatAge(r.wAge());
    f.picture = r.picture();
    f.user = user;
    if (user.bUser1On) f.user1 = r.user1();
    if (user.bUser2On) f.user2 = r.user2();
    f.notes = r.notes();
    return f;
}

int switchEventPair(PersonForm& f, RecordBuffer& buf, EventPair pair, bool toSecond, const DateSettings& dates,
                    const Strings& strings, const CivilDate* now) {
    bool& shown = shownFlag(f, pair);
    if (shown == toSecond) return 0;
    // A man's marriage texts come from his wives' records, not from the record in buf, so nothing
    // is checked or stored here. Only the flag changes, and wifeTexts then picks the other event.
    // Without wives even the flag stays.
    if (pair == EventPair::Marriage && !f.marriedWoman) {
        if (f.manWithWives) {
            shown = toSecond;
            f.spouse =
                f.wifeOnShow >= 1 && f.wifeOnShow <= f.wifeCount() ? f.wives[size_t(f.wifeOnShow)].name : std::string();
        }
        return 0;
    }
    PersonRecord r(buf);
    // Must run before the flag changes, because storePair uses the flag to choose the event that
    // receives the texts. After a refusal the flag and the typed texts are untouched.
    if (int bad = storePair(f, r, pair, dates, now)) return bad;
    PairEvents ev = eventsOf(pair);
    shown = toSecond;
    textsOf(f, pair) = eventTexts(r, toSecond ? ev.second : ev.first, dates, strings);
    return 0;
}

void stepWife(PersonForm& f, int delta) {
    // A step past either end is ignored, so the caller need not check first. showDivorce is kept,
    // so the next wife is shown with the same kind of event as the one before.
    int k = f.wifeOnShow + delta;
    if (k < 1 || k > f.wifeCount()) return;
    f.wifeOnShow = k;
    f.spouse = f.wives[size_t(k)].name;
}

// Fields are copied as they are checked, and the first refusal returns at once. The record may
// then hold some new values and some old ones; it is complete only when 0 is returned, and the
// next call copies everything again from the start.
int storePersonForm(PersonForm& f, RecordBuffer& buf, const DateSettings& dates, const CivilDate* now) {
    PersonRecord r(buf);
    if (f.surname.empty()) {
        f.surname = kEmptyNameText;
        return IDC_IND_SURNAME;
    }
    r.setSurname(f.surname);
    if (f.forename.empty()) {
        f.forename = kEmptyNameText;
        return IDC_IND_FORENAME;
    }
    r.setForename(f.forename);
    r.setMiddle(f.middle);
    // When neither sex is chosen the record's own value stays, and the check below looks at the
    // record, not the form. The control is named only if the record has no sex either.
    if (f.sex == 'M' || f.sex == 'F') r.setCSex(f.sex);
    if (r.cSex() != 'M' && r.cSex() != 'F') return IDC_IND_MALE;
    r.setOccupation(f.occupation);
    if (int bad = storePair(f, r, EventPair::Birth, dates, now)) return bad;
    // Only a married woman's marriage is stored here, since it lives in her own record. The texts
    // in a man's wife list are for display and are not written back.
    if (f.marriedWoman)
        if (int bad = storePair(f, r, EventPair::Marriage, dates, now)) return bad;
    if (int bad = storePair(f, r, EventPair::Death, dates, now)) return bad;
    uint16_t flags = r.wFlags();
    // Changes the burial bit alone; the other flags keep the values read just above.
    r.setWFlags(f.cremated ? uint16_t(flags & ~PF_BURIED) : uint16_t(flags | PF_BURIED));
    std::optional<uint16_t> age = parseAge(f.age);
    if (!age) return IDC_IND_AGE;
    r.setWAge(*age);
    r.setPicture("");
    if (!f.picture.empty()) r.setPicture(f.picture);
    if (f.user.bUser1On) r.setUser1(f.user1);
    if (f.user.bUser2On) r.setUser2(f.user2);
    r.setNotes(f.notes);
    // Comes after the notes are stored, because the length is worked out from them: the base plus
    // the length of the notes.
    r.setLengthFromNotes(kDialogRecordBase);
    return 0;
}

}  // namespace kh
