/*
 * Joins two person records into one. defaultMergeChoices proposes, field by field, whose value to
 * take, mergeFieldText shows the values, and mergePersons carries the choices out; eventPart lets
 * these steps treat the date, place and source of an event alike. mergePersons works in a fixed
 * order: first the refusals, then edits to records held in a batch, then the commit, and only
 * after it the matching changes in the in-memory person table. Links stand both in a person's
 * record and in his table entry, so a change to the link handling before the commit needs its twin
 * after it.
 */
#include "core/duplicates/merge_persons.h"

#include "core/dates/date.h"
#include "core/duplicates/duplicates.h"
#include "core/editing/record_batch.h"

namespace kh {

namespace {

struct FieldInfo {
    MergeField field;
    const char* name;
};
// Must stand in the order of the MergeField enum, because mergeFieldName uses the field's value as
// the index. An entry left out at the end would leave a null name.
constexpr FieldInfo kFields[kMergeFieldCount] = {
    {MergeField::Surname, "Surname"},
    {MergeField::Forename, "Forename"},
    {MergeField::Middle, "Middle name"},
    {MergeField::Sex, "Sex"},
    {MergeField::Occupation, "Occupation"},
    {MergeField::User1, "User field 1"},
    {MergeField::User2, "User field 2"},
    {MergeField::Picture, "Picture"},
    {MergeField::BirthDate, "Birth date"},
    {MergeField::BirthPlace, "Birth place"},
    {MergeField::BirthSource, "Birth source"},
    {MergeField::BaptismDate, "Baptism date"},
    {MergeField::BaptismPlace, "Baptism place"},
    {MergeField::BaptismSource, "Baptism source"},
    {MergeField::MarriageDate, "Marriage date"},
    {MergeField::MarriagePlace, "Marriage place"},
    {MergeField::MarriageSource, "Marriage source"},
    {MergeField::DivorceDate, "Divorce date"},
    {MergeField::DivorcePlace, "Divorce place"},
    {MergeField::DivorceSource, "Divorce source"},
    {MergeField::DeathDate, "Death date"},
    {MergeField::DeathPlace, "Death place"},
    {MergeField::DeathSource, "Death source"},
    {MergeField::Age, "Age at death"},
    {MergeField::BurialDate, "Burial date"},
    {MergeField::BurialPlace, "Burial place"},
    {MergeField::BurialSource, "Burial source"},
    {MergeField::Cremated, "Buried or cremated"},
};

// The event of a date, place or source field, and which of the three it is
// (0 date, 1 place, 2 source); false for the other fields.
bool eventPart(MergeField f, Event& e, int& part) {
    // The enum lists five events in threes from BirthDate on, so the offset gives both answers:
    // DeathPlace has offset 13, where 13 / 3 = 4 is Death in kOrder and 13 % 3 = 1 is the place. A
    // change to the enum's order must be matched here.
    int i = int(f) - int(MergeField::BirthDate);
    if (i < 0) return false;
    static constexpr Event kOrder[] = {Event::Birth, Event::Baptism, Event::Marriage, Event::Divorce, Event::Death};
    if (i < 15) {
        e = kOrder[i / 3];
        part = i % 3;
        return true;
    }
    // Age stands between DeathSource and BurialDate, so burial falls outside the block of threes
    // and is matched on its own. Age gives -1 here and Cremated 3, and both end as false.
    i = int(f) - int(MergeField::BurialDate);
    if (i >= 0 && i < 3) {
        e = Event::Burial;
        part = i;
        return true;
    }
    return false;
}

// How precisely a date is known; -1 when there is none.
int precision(DateValue v) {
    if (!datePresent(v)) return -1;
    // The day's place also holds the qualifiers, so they are tested before the month. The scale
    // runs from before or after (0) through circa (1), a plain year (2), a quarter (3) and a month
    // (4) to a full date (5).
    switch (dateDay(v)) {
        case DateBefore:
        case DateAfter: return 0;
        case DateCirca: return 1;
        case DateQuarter: return 3;
        default: break;
    }
    if (dateMonth(v) == 0) return 2;
    return dateDay(v) == 0 ? 4 : 5;
}

// A clear PF_BURIED reads as cremated even when nothing is known of a burial, so mergeFieldText
// asks burialKnown first.
bool cremated(const PersonRecord& r) { return !(r.wFlags() & PF_BURIED); }

bool burialKnown(const PersonRecord& r) {
    return datePresent(r.date(Event::Burial)) || !r.place(Event::Burial).empty() || !r.source(Event::Burial).empty();
}

void copyField(PersonRecord& to, const PersonRecord& from, MergeField f) {
    Event e;
    int part;
    if (eventPart(f, e, part)) {
        if (part == 0) to.setDate(e, from.date(e));
        if (part == 1) to.setPlace(e, from.place(e));
        if (part == 2) to.setSource(e, from.source(e));
        return;
    }
    switch (f) {
        case MergeField::Surname: to.setSurname(from.surname()); break;
        case MergeField::Forename: to.setForename(from.forename()); break;
        case MergeField::Middle: to.setMiddle(from.middle()); break;
        case MergeField::Sex: to.setCSex(from.cSex()); break;
        case MergeField::Occupation: to.setOccupation(from.occupation()); break;
        case MergeField::User1: to.setUser1(from.user1()); break;
        case MergeField::User2: to.setUser2(from.user2()); break;
        case MergeField::Picture: to.setPicture(from.picture()); break;
        case MergeField::Age: to.setWAge(from.wAge()); break;
        case MergeField::Cremated:
            // Takes over the one bit and leaves the other flags in the word as they were.
            to.setWFlags(uint16_t((to.wFlags() & ~PF_BURIED) | (from.wFlags() & PF_BURIED)));
            break;
        default: break;
    }
}

// No value to keep: an empty text, an absent date, no age.
bool fieldEmpty(const PersonRecord& r, MergeField f) {
    Event e;
    int part;
    if (eventPart(f, e, part))
        return part == 0 ? !datePresent(r.date(e)) : part == 1 ? r.place(e).empty() : r.source(e).empty();
    switch (f) {
        case MergeField::Surname: return r.surname().empty();
        case MergeField::Forename: return r.forename().empty();
        case MergeField::Middle: return r.middle().empty();
        // Any character other than M and F counts as no sex known.
        case MergeField::Sex: return r.cSex() != 'M' && r.cSex() != 'F';
        case MergeField::Occupation: return r.occupation().empty();
        case MergeField::User1: return r.user1().empty();
        case MergeField::User2: return r.user2().empty();
        case MergeField::Picture: return r.picture().empty();
        case MergeField::Age: return r.wAge() == 0;
        // The flag has no third state for unknown, so the burial's date, place and source decide
        // whether it says anything.
        case MergeField::Cremated: return !burialKnown(r);
        default: return true;
    }
}

// Whatever is not 'M' comes out as a woman, so call it only for a known sex, as mergePersons does.
std::string sexText(char s) { return s == 'M' ? "a man" : "a woman"; }

}  // namespace

const char* mergeFieldName(MergeField f) { return kFields[int(f)].name; }

std::string mergeFieldText(const RecordBuffer& buf, MergeField f, const DateSettings& dates, const Strings& strings) {
    // PersonRecord can also write to its buffer, and buf is const, so it is given a copy.
    RecordBuffer copy = buf;
    PersonRecord r(copy);
    Event e;
    int part;
    if (eventPart(f, e, part)) {
        if (part == 0) return datePresent(r.date(e)) ? FormatDate(r.date(e), Gedcom, dates, strings) : "";
        return part == 1 ? r.place(e) : r.source(e);
    }
    switch (f) {
        case MergeField::Surname: return r.surname();
        case MergeField::Forename: return r.forename();
        case MergeField::Middle: return r.middle();
        case MergeField::Sex: return r.cSex() == 'M' ? "male" : r.cSex() == 'F' ? "female" : "";
        case MergeField::Occupation: return r.occupation();
        case MergeField::User1: return r.user1();
        case MergeField::User2: return r.user2();
        case MergeField::Picture: return r.picture();
        case MergeField::Age: return r.wAge() ? std::to_string(r.wAge()) : std::string();
        case MergeField::Cremated: return burialKnown(r) ? (cremated(r) ? "cremated" : "buried") : "";
        default: return {};
    }
}

MergeChoices defaultMergeChoices(Collection& c, int keep, int other) {
    MergeChoices ch;
    auto kb = newRecordBuffer(), ob = newRecordBuffer();
    // When either record cannot be read, every choice stays false, which means keep's values.
    if (readkdf(c, *kb, keep) != 1 || readkdf(c, *ob, other) != 1) return ch;
    PersonRecord k(*kb), o(*ob);
    for (int i = 0; i < kMergeFieldCount; ++i) {
        MergeField f = MergeField(i);
        Event e;
        int part;
        if (eventPart(f, e, part) && part == 0) {
            // Strictly greater, so a tie stays with keep: "circa 1816" (1) gives way to "1816"
            // (2), but two different full dates (5 and 5) leave keep's.
            ch.fromOther[size_t(i)] = precision(o.date(e)) > precision(k.date(e));
        } else if (f == MergeField::Sex) {
            ch.fromOther[size_t(i)] = k.cSex() != 'M' && k.cSex() != 'F' && (o.cSex() == 'M' || o.cSex() == 'F');
        } else if (f == MergeField::Cremated) {
            ch.fromOther[size_t(i)] = !burialKnown(k) && burialKnown(o);
        } else {
            ch.fromOther[size_t(i)] = fieldEmpty(k, f) && !fieldEmpty(o, f);
        }
    }
    return ch;
}

std::string mergedNotes(const std::string& keep, const std::string& other) {
    // Only identical texts count as the same; notes that differ by a single space are joined in
    // full.
    if (other.empty() || other == keep) return keep;
    if (keep.empty()) return other;
    return keep + "\r\n\r\n" + other;
}

MergeResult mergePersons(Collection& c, TreeChart& t, Ui& ui, int keep, int other, const MergeChoices& choices) {
    MergeResult res;
    // Leaves result at 0, so a filled message and a zero result go together.
    auto refuse = [&](std::string why) {
        res.message = std::move(why);
        return res;
    };
    if (keep == other) return refuse("A person cannot be merged with himself.");
    if (!c.livePerson(keep) || !c.livePerson(other)) return refuse("Both persons must be in the family.");
    // Copies, not references: the table entries change further down, while the later steps still
    // need the links, flags and positions from before the merge.
    const PersonTableEntry K = c.entry(keep);
    const PersonTableEntry O = c.entry(other);
    const std::string kn = duplicatePersonText(c, keep), on = duplicatePersonText(c, other);
    bool kSex = K.cSex == 'M' || K.cSex == 'F', oSex = O.cSex == 'M' || O.cSex == 'F';
    // An unknown sex on either side does not stand in the way; only M against F does.
    if (kSex && oSex && K.cSex != O.cSex)
        return refuse(kn + " is " + sexText(K.cSex) + " and " + on + " " + sexText(O.cSex) +
                      ": they cannot be one person.");
    if (K.iHusband == other || O.iHusband == keep) return refuse(kn + " and " + on + " are husband and wife.");
    // Merging them would close a loop in the parent links, and someone would be reached from
    // himself through fathers and mothers.
    if (isAncestor(c, keep, other) || isAncestor(c, other, keep))
        return refuse(kn + " and " + on + " are ancestor and descendant: one person cannot be his own ancestor.");
    // Refused only when both fathers are known and differ. A missing one is filled in from the
    // other person below, so no father link is lost without a word; mothers and husbands follow
    // the same rule.
    if (c.validId(K.iFather) && c.validId(O.iFather) && K.iFather != O.iFather)
        return refuse(kn + " and " + on + " have different fathers (" + duplicatePersonText(c, K.iFather) + " and " +
                      duplicatePersonText(c, O.iFather) + "). Remove one of the links first.");
    if (c.validId(K.iMother) && c.validId(O.iMother) && K.iMother != O.iMother)
        return refuse(kn + " and " + on + " have different mothers (" + duplicatePersonText(c, K.iMother) + " and " +
                      duplicatePersonText(c, O.iMother) + "). Remove one of the links first.");
    // With a valid husband, iWifeSlot is the woman's place among his wives; without one, a value
    // above 0 is a man's number of wives. The pairs of flags keep the two readings apart.
    bool kWife = c.validId(K.iHusband), oWife = c.validId(O.iHusband);
    if (kWife && oWife && K.iHusband != O.iHusband)
        return refuse(kn + " and " + on + " have different husbands (" + duplicatePersonText(c, K.iHusband) + " and " +
                      duplicatePersonText(c, O.iHusband) +
                      "); a woman has one husband here. Separate one of them first.");
    // The husband's wife count and a wife's place share one field.
    bool kHusband = !kWife && K.iWifeSlot > 0, oHusband = !oWife && O.iWifeSlot > 0;
    if ((kWife && oHusband) || (oWife && kHusband))
        return refuse(kn + " and " + on + " are a husband and a wife: they cannot be one person.");

    auto kb = newRecordBuffer(), ob = newRecordBuffer();
    if (readkdf(c, *kb, keep) != 1 || readkdf(c, *ob, other) != 1) return refuse("The work file cannot be read.");
    std::string notes = mergedNotes(PersonRecord(*kb).notes(), PersonRecord(*ob).notes());
    // The notes are joined whatever the choices say, so their length is checked here, before any
    // record is edited.
    if (notes.size() > kMaxNotesLength)
        return refuse("The joined notes of " + kn + " and " + on + " would be longer than " +
                      std::to_string(kMaxNotesLength) + " characters. Shorten one of them first.");

    // Who else changes: other's children and wives, and the later wives of a
    // husband who loses other as one of his wives.
    std::vector<int> children, wives, laterWives;
    // When both are wives of one man, he loses a wife: with keep in place 1, other in 2 and a
    // third wife in 3, the third moves to 2 and his count goes from 3 to 2. It stays 0 in all
    // other cases, which turns off the steps for later wives and husband.
    int sharedHusband = kWife && oWife ? int(K.iHusband) : 0;
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (i == keep || i == other) continue;
        const PersonTableEntry& e = c.entry(i);
        if (e.iFather == other || e.iMother == other) children.push_back(i);
        if (e.iHusband == other) wives.push_back(i);
        if (sharedHusband && e.iHusband == sharedHusband && e.iWifeSlot > O.iWifeSlot) laterWives.push_back(i);
    }

    // Every record that will change is read before the first one is edited, so a failed read can
    // still refuse with nothing altered.
    RecordBatch batch(c);
    PersonRecord* k = batch.read(keep);
    PersonRecord* o = k ? batch.read(other) : nullptr;
    PersonRecord* h = o && sharedHusband ? batch.read(sharedHusband) : nullptr;
    if (!o || (sharedHusband && !h)) return refuse("The work file cannot be read.");
    std::vector<PersonRecord*> childRecs, wifeRecs, laterRecs;
    for (int id : children)
        if (PersonRecord* r = batch.read(id))
            childRecs.push_back(r);
        else
            return refuse("The work file cannot be read.");
    for (int id : wives)
        if (PersonRecord* r = batch.read(id))
            wifeRecs.push_back(r);
        else
            return refuse("The work file cannot be read.");
    for (int id : laterWives)
        if (PersonRecord* r = batch.read(id))
            laterRecs.push_back(r);
        else
            return refuse("The work file cannot be read.");

    for (int i = 0; i < kMergeFieldCount; ++i)
        if (choices.fromOther[size_t(i)]) copyField(*k, *o, MergeField(i));
    k->setNotes(notes);
    k->setLengthFromNotes(464);
    // After the checks above the two fathers are equal or at least one is missing, so other's is
    // needed only where keep has none.
    if (!c.validId(K.iFather) && c.validId(O.iFather)) {
        k->setIFather(O.iFather);
        res.moved.push_back(kn + ": father is now " + duplicatePersonText(c, O.iFather));
    }
    if (!c.validId(K.iMother) && c.validId(O.iMother)) {
        k->setIMother(O.iMother);
        res.moved.push_back(kn + ": mother is now " + duplicatePersonText(c, O.iMother));
    }
    // Other's wives are put behind keep's own. If keep has 1 wife and other 2, the count becomes 3
    // and other's wives move from places 1 and 2 to 2 and 3.
    int keepWives = kHusband ? K.iWifeSlot : 0;
    if (oWife && !kWife) {
        k->setIHusband(O.iHusband);
        k->setIWifeSlot(O.iWifeSlot);
        res.moved.push_back(kn + ": husband is now " + duplicatePersonText(c, O.iHusband));
    }
    if (oHusband && !wives.empty()) k->setIWifeSlot(int16_t(keepWives + O.iWifeSlot));
    for (size_t i = 0; i < children.size(); ++i) {
        PersonRecord* r = childRecs[i];
        if (r->iFather() == other) r->setIFather(int16_t(keep));
        if (r->iMother() == other) r->setIMother(int16_t(keep));
        // The record was changed just above, so the role is read from the table entry, which still
        // names other until the commit is through.
        res.moved.push_back(duplicatePersonText(c, children[i]) + ": " +
                            (c.entry(children[i]).iFather == other ? "father" : "mother") + " is now " + kn);
    }
    for (size_t i = 0; i < wives.size(); ++i) {
        wifeRecs[i]->setIHusband(int16_t(keep));
        wifeRecs[i]->setIWifeSlot(int16_t(keepWives + wifeRecs[i]->iWifeSlot()));
        res.moved.push_back(duplicatePersonText(c, wives[i]) + ": husband is now " + kn);
    }
    for (PersonRecord* r : laterRecs) r->setIWifeSlot(int16_t(r->iWifeSlot() - 1));
    if (h && h->iWifeSlot() > 0) h->setIWifeSlot(int16_t(h->iWifeSlot() - 1));
    o->setIFather(0);
    o->setIMother(0);
    o->setIHusband(0);
    o->setIWifeSlot(0);

    // The entry holds the chart's flags and position.
    uint16_t flags = uint16_t(K.wFlags & ~PF_BURIED);
    if (!K.placed() && O.placed()) flags |= PF_PLACED;
    // The buried bit comes from the record, where copyField may have just set it; all other flags
    // come from the table entry, plus PF_PLACED when keep takes over other's position.
    k->setWFlags(uint16_t(flags | (k->wFlags() & PF_BURIED)));
    // The table is untouched up to this point, so a failed write returns with the links in memory
    // as they were.
    if (!batch.commit()) return refuse("The work file cannot be written.");

    PersonTableEntry& ke = c.entry(keep);
    auto kcopy = newRecordBuffer();
    // Refreshes the entry from the record as written. The links are assigned after this call, so
    // the merged values stand whatever it put there.
    if (readkdf(c, *kcopy, keep) == 1) settabid(c, *kcopy, keep, false);
    ke.iFather = k->iFather();
    ke.iMother = k->iMother();
    ke.iHusband = k->iHusband();
    ke.iWifeSlot = k->iWifeSlot();
    // Keep holds its own position in the chart and takes other's only when it had none.
    if (!K.placed() && O.placed()) {
        ke.iPosX = O.iPosX;
        ke.iPosY = O.iPosY;
    }
    // From here the table gets the link changes the records got above, with the same lists and the
    // same arithmetic; the two must stay in step.
    for (int id : children) {
        PersonTableEntry& e = c.entry(id);
        if (e.iFather == other) e.iFather = int16_t(keep);
        if (e.iMother == other) e.iMother = int16_t(keep);
    }
    for (int id : wives) {
        PersonTableEntry& e = c.entry(id);
        e.iHusband = int16_t(keep);
        e.iWifeSlot = int16_t(keepWives + e.iWifeSlot);
    }
    for (int id : laterWives) c.entry(id).iWifeSlot = int16_t(c.entry(id).iWifeSlot - 1);
    if (sharedHusband && c.entry(sharedHusband).iWifeSlot > 0)
        c.entry(sharedHusband).iWifeSlot = int16_t(c.entry(sharedHusband).iWifeSlot - 1);
    // Deleting sets a flag and clears the links; the entry itself stays under its id, while the
    // count of persons drops by one.
    PersonTableEntry& oe = c.entry(other);
    oe.iFather = oe.iMother = oe.iHusband = oe.iWifeSlot = 0;
    oe.wFlags |= PF_DELETED;
    --c.iPersons;
    // Otherwise the current person would be one who has just been deleted.
    if (c.iCurrent == other) setcurid(c, ui, keep);

    // Runs once links and slots in the table are final. The first call is for keep as a husband,
    // whose slot is a count of wives, and the second for keep as a wife, through her husband.
    if (ke.cSex != 'F' && ke.iWifeSlot > 0 && !c.validId(ke.iHusband)) setwives(c, keep, t.metrics.iHGap);
    if (c.validId(ke.iHusband)) setwives(c, ke.iHusband, t.metrics.iHGap);
    setscrol(c, t, false);
    res.result = 1;
    return res;
}

}  // namespace kh
