// The probably-living rule over the person table and the record store.
#include <algorithm>

#include "core/privacy/privacy.h"

namespace kh {

std::optional<LivingMode> livingModeOf(std::string_view text) {
    if (text == "show") return LivingMode::Show;
    if (text == "name" || text == "name-only") return LivingMode::NameOnly;
    if (text == "leave-out") return LivingMode::LeaveOut;
    return std::nullopt;
}

const char* livingModeText(LivingMode mode) {
    switch (mode) {
        case LivingMode::Show: return "show";
        case LivingMode::NameOnly: return "name";
        case LivingMode::LeaveOut: return "leave-out";
    }
    return "show";
}

namespace {

constexpr int kNoYear = 0;

int yearOf(DateValue v) { return datePresent(v) && dateYear(v) > 0 ? dateYear(v) : kNoYear; }

// The birth year, or the baptism year when there is no birth date.
int bornYear(const PersonTableEntry& e) {
    int y = yearOf(e.dtBirth);
    return y != kNoYear ? y : yearOf(e.dtBaptism);
}

// Keeps the earliest known year.
void earliest(int& into, int year) {
    if (year != kNoYear && (into == kNoYear || year < into)) into = year;
}

// A death or a burial is recorded: any of its date, place and source, or
// the age at death.
bool recordedDead(RecordBuffer& buf) {
    PersonRecord r(buf);
    for (Event e : {Event::Death, Event::Burial})
        if (r.date(e) != 0 || !r.place(e).empty() || !r.source(e).empty()) return true;
    return r.wAge() != 0;
}

// What the relatives tell: the earliest year of each kind (kNoYear: none).
struct Relatives {
    int parentBorn = kNoYear, childBorn = kNoYear, spouseBorn = kNoYear, married = kNoYear;
};

// A marriage counts while the wife names a husband who is in the family.
// Its divorce shows that it was at least that old.
int marriageYear(const Collection& c, const PersonTableEntry& wife) {
    if (!c.livePerson(wife.iHusband)) return kNoYear;
    int y = kNoYear;
    earliest(y, yearOf(wife.dtMarriage));
    earliest(y, yearOf(wife.dtDivorce));
    return y;
}

bool decide(bool dead, int born, const Relatives& r, CivilDate today, const PrivacySettings& s) {
    if (dead) return false;
    auto agoMore = [&](int year, int years) { return year != kNoYear && today.year - year > years; };
    if (agoMore(born, s.iMaxAge)) return false;
    if (agoMore(r.parentBorn, s.iMaxAge + s.iParentGap)) return false;
    if (agoMore(r.childBorn, s.iMaxAge - s.iChildGap)) return false;
    if (agoMore(r.spouseBorn, s.iMaxAge + s.iSpouseGap)) return false;
    if (agoMore(r.married, s.iMaxAge - s.iMarriageGap)) return false;
    return true;
}

// Adds what person `other` tells about person id as its parent, child or
// spouse.
void addRelative(const Collection& c, int id, int other, Relatives& r) {
    if (other == id || !c.livePerson(other)) return;
    const PersonTableEntry& e = c.entry(id);
    const PersonTableEntry& o = c.entry(other);
    if (other == e.iMother || other == e.iFather) earliest(r.parentBorn, bornYear(o));
    if (o.iMother == id || o.iFather == id) earliest(r.childBorn, bornYear(o));
    if (o.iHusband == id) {  // one of his wives
        earliest(r.spouseBorn, bornYear(o));
        earliest(r.married, marriageYear(c, o));
    }
    if (other == e.iHusband) {
        earliest(r.spouseBorn, bornYear(o));
        earliest(r.married, marriageYear(c, e));
    }
}

}  // namespace

bool probablyLiving(Collection& c, int id, CivilDate today, const PrivacySettings& settings) {
    if (!c.livePerson(id)) return false;
    auto buf = newRecordBuffer();
    if (!readkdf(c, *buf, id)) return false;
    const PersonTableEntry& e = c.entry(id);
    Relatives r;
    addRelative(c, id, e.iMother, r);
    addRelative(c, id, e.iFather, r);
    addRelative(c, id, e.iHusband, r);
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& o = c.entry(i);
        if (o.iMother == id || o.iFather == id || o.iHusband == id) addRelative(c, id, i, r);
    }
    return decide(recordedDead(*buf), bornYear(e), r, today, settings);
}

std::vector<bool> probablyLivingAll(Collection& c, CivilDate today, const PrivacySettings& settings) {
    const size_t n = size_t(std::max<int>(c.iMaxId, 0)) + 1;
    std::vector<Relatives> rel(n);
    // Each link tells both of its ends something.
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i)) continue;
        const PersonTableEntry& e = c.entry(i);
        for (int p : {int(e.iMother), int(e.iFather)})
            if (p != i && c.livePerson(p)) {
                earliest(rel[size_t(i)].parentBorn, bornYear(c.entry(p)));
                earliest(rel[size_t(p)].childBorn, bornYear(e));
            }
        if (int h = e.iHusband; h != i && c.livePerson(h)) {
            earliest(rel[size_t(i)].spouseBorn, bornYear(c.entry(h)));
            earliest(rel[size_t(h)].spouseBorn, bornYear(e));
            int m = marriageYear(c, e);
            earliest(rel[size_t(i)].married, m);
            earliest(rel[size_t(h)].married, m);
        }
    }
    std::vector<bool> living(n, false);
    auto buf = newRecordBuffer();
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i)) continue;
        // Only the fixed part is read: a short record must not leave the
        // previous one's death slots behind.
        std::fill(buf->bytes.begin(), buf->bytes.begin() + long(kPersonFixedSize), 0);
        if (!readkdf(c, *buf, i)) return {};
        living[size_t(i)] = decide(recordedDead(*buf), bornYear(c.entry(i)), rel[size_t(i)], today, settings);
    }
    return living;
}

}  // namespace kh
