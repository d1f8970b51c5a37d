// The family check. Every date becomes the span of days it allows (a year
// the whole year, "about" a year the years around it, "before" and "after"
// open on one side), and a rule fires only when it holds at both ends of
// the spans it compares, so an approximate date never raises a false alarm.
#include "core/check/check.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace kh {

namespace {

using CR = CheckRule;
using CC = CheckCategory;

// Each row must sit at the position of its enum value, because checkRuleInfo indexes this table
// with the rule itself. The second column is the word that the "Off" setting is matched against,
// so a renamed rule is no longer switched off by settings saved under the old name.
const std::array<CheckRuleInfo, kCheckRuleCount> kRules = {{
    {CR::BirthAfterDeath, "birth-after-death", CC::Impossible, "Birth after death"},
    {CR::BaptismBeforeBirth, "baptism-before-birth", CC::Impossible, "Baptism before birth"},
    {CR::BurialBeforeDeath, "burial-before-death", CC::Impossible, "Burial before death"},
    {CR::DivorceBeforeMarriage, "divorce-before-marriage", CC::Impossible, "Divorce before marriage"},
    {CR::MarriageBeforeBirth, "marriage-before-birth", CC::Impossible, "Marriage before a spouse's birth"},
    {CR::MarriageAfterDeath, "marriage-after-death", CC::Impossible, "Marriage after a spouse's death"},
    {CR::BornAfterMotherDeath, "born-after-mother-death", CC::Impossible, "Born after the mother's death"},
    {CR::BornAfterFatherDeath, "born-after-father-death", CC::Impossible, "Born too long after the father's death"},
    {CR::EventInFuture, "event-in-future", CC::Impossible, "An event after today"},
    {CR::OwnAncestor, "own-ancestor", CC::Impossible, "Own ancestor (a loop in the parent links)"},
    {CR::MissingLink, "missing-link", CC::Impossible, "A link to a deleted or missing person"},
    {CR::WifeSlot, "wife-slot", CC::Impossible, "Wife numbers that do not match"},
    {CR::ParentSex, "parent-sex", CC::Impossible, "A parent of the wrong sex"},
    {CR::AgeAtDeath, "age-at-death", CC::Improbable, "Age at death over the limit"},
    {CR::MotherTooYoung, "mother-too-young", CC::Improbable, "Mother too young at a birth"},
    {CR::MotherTooOld, "mother-too-old", CC::Improbable, "Mother too old at a birth"},
    {CR::FatherTooYoung, "father-too-young", CC::Improbable, "Father too young at a birth"},
    {CR::FatherTooOld, "father-too-old", CC::Improbable, "Father too old at a birth"},
    {CR::MarriedTooYoung, "married-too-young", CC::Improbable, "Married too young"},
    {CR::ChildrenTooClose, "children-too-close", CC::Improbable, "Children of one mother born too close"},
    {CR::ManyChildren, "many-children", CC::Improbable, "More children than the limit"},
    {CR::SpouseAgeGap, "spouse-age-gap", CC::Improbable, "Spouses far apart in age"},
    {CR::StoredAge, "stored-age", CC::Improbable, "Stored age at death disagrees with the dates"},
    {CR::NoName, "no-name", CC::Incomplete, "No surname and no forename"},
    {CR::Unlinked, "unlinked", CC::Incomplete, "Linked to nobody and not on the chart"},
    {CR::SexUnknown, "sex-unknown", CC::Incomplete, "Sex unknown for a spouse or parent"},
}};

using CL = CheckLimit;
// After the settings key come the default, the lowest and the highest accepted value.
// MotherMinAge, for instance, starts at 12 and takes 1 to 99. The default must lie inside its own
// range, or a saved default would be refused when read back.
const std::array<CheckLimitInfo, kCheckLimitCount> kLimits = {{
    {CL::MaxAgeAtDeath, "MaxAgeAtDeath", 110, 1, 150, "Age at death over (years)"},
    {CL::MotherMinAge, "MotherMinAge", 12, 1, 99, "Mother younger than (years)"},
    {CL::MotherMaxAge, "MotherMaxAge", 55, 1, 99, "Mother older than (years)"},
    {CL::FatherMinAge, "FatherMinAge", 13, 1, 99, "Father younger than (years)"},
    {CL::FatherMaxAge, "FatherMaxAge", 80, 1, 120, "Father older than (years)"},
    {CL::MinMarriageAge, "MinMarriageAge", 14, 1, 99, "Married younger than (years)"},
    {CL::ChildSpacingMonths, "ChildSpacing", 9, 1, 24, "Children closer than (months)"},
    {CL::TwinDays, "TwinDays", 2, 0, 30, "Twins born within (days)"},
    {CL::MaxChildren, "MaxChildren", 20, 1, 99, "More children than"},
    {CL::MaxSpouseAgeGap, "MaxSpouseAgeGap", 30, 1, 99, "Spouses apart by more than (years)"},
    {CL::PosthumousMonths, "PosthumousMonths", 10, 0, 24, "Born after father's death by more than (months)"},
    {CL::StoredAgeTolerance, "StoredAgeTolerance", 1, 0, 20, "Stored age off by more than (years)"},
    {CL::CircaYears, "CircaYears", 5, 0, 50, "\"About\" a year means (years either side)"},
}};

// ---- Dates as spans of day numbers ----

constexpr int32_t kInf = 1 << 30;  // beyond every day a date can name
// Must stay above every highest value in kLimits, so that an open upper age never counts as too
// young. Its negative does the same job for an open lower age and the "too old" rules.
constexpr int kAgeInf = 1 << 20;   // an age that no limit reaches

// The year is made to start in March, so the leap day comes last and the month lengths follow one
// formula. A block of 400 years has 146097 days. For 1 Jan 1970, y becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
int32_t dayNumber(int y, int m, int d) {  // days since 1970-01-01, proleptic Gregorian
    y -= m <= 2;
    // Division in C++ rounds toward zero, so negative years are shifted by 399 first to get the
    // block they really fall in.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of dayNumber, with the same March-based year and the same offset, so the two must be
// changed together. The last line turns months 10 and 11 of that year back into January and
// February and adds the year they belong to.
CivilDate civil(int32_t z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

// The month must be 1 to 12, since it indexes the table directly; callers check it first. February
// 1900 has 28 days and February 2000 has 29.
int monthLength(int y, int m) {
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return kLen[m - 1];
}

// Both ends are included in the span. When known is false the ends mean nothing and a rule must
// not compare them; an open side holds -kInf or kInf.
struct Span {
    int32_t lo = 0, hi = 0;
    bool known = false;
    bool finite() const { return known && lo > -kInf && hi < kInf; }
};

// Turns a stored date into the widest span it allows. With the default of 5 years, "about 1850"
// runs from 1 Jan 1845 to 31 Dec 1855. The day field doubles as a code for the qualifiers, so
// those are sorted out before it is read as a day.
Span spanOf(DateValue v, int circa) {
    Span s;
    if (!datePresent(v)) return s;
    const int y = dateYear(v), m = dateMonth(v), code = dateDay(v);
    if (y == 0) return s;  // a qualifier without a year says nothing
    s.known = true;
    auto wholeYear = [&](int from, int to) {
        s.lo = dayNumber(from, 1, 1);
        s.hi = dayNumber(to, 12, 31);
    };
    switch (code) {
        // The named year itself stays allowed: "after 1850" starts on 1 Jan 1850, and "before
        // 1850" ends on 31 Dec 1850. The wider reading keeps a rule from firing on an event within
        // that same year.
        case DateAfter: s.lo = dayNumber(y, 1, 1), s.hi = kInf; return s;
        case DateBefore: s.lo = -kInf, s.hi = dayNumber(y, 12, 31); return s;
        case DateCirca: wholeYear(y - circa, y + circa); return s;
        case DateQuarter:
            // For a quarter the month field holds the quarter's number. Q2 gives months 4 to 6, so
            // 1 April to 30 June. A number outside 1 to 4 falls back to the whole year.
            if (m >= 1 && m <= 4) {
                s.lo = dayNumber(y, 3 * m - 2, 1);
                s.hi = dayNumber(y, 3 * m, monthLength(y, 3 * m));
            } else {
                wholeYear(y, y);
            }
            return s;
        default: break;
    }
    if (m < 1 || m > 12 || code > 31) {
        wholeYear(y, y);  // the year alone, or a day without its month
    } else if (code == 0) {
        s.lo = dayNumber(y, m, 1);
        s.hi = dayNumber(y, m, monthLength(y, m));
    } else {
        // A day past the end of its month is pulled back to the last one, so 30 Feb 1851 counts as
        // 28 Feb. Unclamped, dayNumber would run on into March.
        s.lo = s.hi = dayNumber(y, m, std::min(code, monthLength(y, m)));
    }
    return s;
}

// Completed years from day a to day b.
int yearsBetween(int32_t a, int32_t b) {
    // Open ends are answered before civil() is called, as kInf is a marker and not a real day. An
    // open start or a far open end gives a huge age, the reverse a hugely negative one, and either
    // way the rules that depend on that bound stay silent.
    if (a <= -kInf || b >= kInf) return kAgeInf;
    if (a >= kInf || b <= -kInf) return -kAgeInf;
    const CivilDate x = civil(a), y = civil(b);
    int years = y.year - x.year;
    // The last year counts only once its anniversary is reached: from 5 Mar 1850 to 4 Mar 1900 is
    // 49 years, a day later 50. If b lies before a the result is negative, which parents() relies
    // on.
    if (y.month < x.month || (y.month == x.month && y.day < x.day)) --years;
    return years;
}
// The age range at event e of a person born b.
int minAge(const Span& b, const Span& e) { return yearsBetween(b.hi, e.lo); }
// The youngest age pairs the latest birth with the earliest event, the oldest age the reverse.
// Born in 1850 and died in 1900 gives 49 to 50. "Too old" rules test minAge and "too young" rules
// test maxAge, so they hold for every day the dates allow.
int maxAge(const Span& b, const Span& e) { return yearsBetween(b.lo, e.hi); }

// Moves a day by calendar months and keeps it inside the target month, so 31 Jan 1851 plus one
// month is 28 Feb 1851. Open ends pass through unchanged, so a comparison with them still behaves
// as open.
int32_t addMonths(int32_t day, int months) {
    if (day <= -kInf || day >= kInf) return day;
    CivilDate d = civil(day);
    // Counting months from zero lets the division and remainder carry over the year end: November
    // plus 3 months becomes February of the next year.
    int total = d.year * 12 + (d.month - 1) + months;
    int y = total / 12, m = total % 12 + 1;
    return dayNumber(y, m, std::min(d.day, monthLength(y, m)));
}

// ---- Sentences ----

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "on 5 Mar 1850", "in Mar 1850", "in 1850", "about 1850", "before 1850",
// "after 1850", "in Q2 1850".
std::string when(DateValue v) {
    // Words the date as it is recorded, not as the span used for comparing. A day that spanOf
    // pulled back to the month's end is therefore still shown with its own number.
    const int y = dateYear(v), m = dateMonth(v), code = dateDay(v);
    const std::string year = std::to_string(y);
    switch (code) {
        case DateAfter: return "after " + year;
        case DateBefore: return "before " + year;
        case DateCirca: return "about " + year;
        case DateQuarter: return "in Q" + std::to_string(m) + " " + year;
        default: break;
    }
    if (m < 1 || m > 12 || code > 31) return "in " + year;
    if (code == 0) return std::string("in ") + kMonths[m - 1] + " " + year;
    return "on " + std::to_string(code) + " " + kMonths[m - 1] + " " + year;
}

// One event slot serves both burial and cremation, and the person's flag decides which word is
// used.
const char* eventNoun(Event e, bool buried) {
    switch (e) {
        case Event::Birth: return "birth";
        case Event::Baptism: return "baptism";
        case Event::Marriage: return "marriage";
        case Event::Divorce: return "divorce";
        case Event::Death: return "death";
        case Event::Burial: return buried ? "burial" : "cremation";
    }
    return "event";
}

// When the dates leave a range, only the end that proves the finding is named: 49 to 50 becomes
// "at least 49" for a "too old" rule and "at most 50" for a "too young" one. The other end may be
// the kAgeInf marker, which must not reach the text.
std::string ageText(int lo, int hi, bool atLeast) {
    if (lo == hi) return std::to_string(lo);
    return atLeast ? "at least " + std::to_string(lo) : "at most " + std::to_string(hi);
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// ---- The check ----

class Checker {
public:
    // The collection and the rules are held by reference and must outlive the checker. Today is
    // turned into a day number once, so it compares directly with the spans.
    Checker(Collection& c, const CheckRules& rules, const CivilDate& today)
        : c_(c), rules_(rules), today_(dayNumber(today.year, today.month, today.day)) {}

    std::vector<CheckFinding> run(const CheckProgress& progress);

private:
    const PersonTableEntry& e(int id) const { return c_.entry(id); }
    // One flat list holds kEventCount spans per person, indexed by id. It is filled by
    // buildIndexes, so nothing may call this earlier.
    const Span& span(int id, Event ev) const { return spans_[size_t(id) * kEventCount + size_t(ev)]; }
    bool live(int id) const { return c_.livePerson(id); }
    int limit(CheckLimit l) const { return rules_[l]; }

    // The id is added in brackets so that namesakes can be told apart in a sentence. A name that
    // is empty or only spaces becomes "person 12".
    std::string name(int id) const {
        std::string n = getname(c_, id, false, MiddleNone, false);
        size_t b = n.find_first_not_of(' '), t = n.find_last_not_of(' ');
        if (b == std::string::npos) return "person " + std::to_string(id);
        return n.substr(b, t - b + 1) + " (" + std::to_string(id) + ")";
    }
    std::string date(int id, Event ev) const { return when(e(id).date(ev)); }

    // The one place where findings are stored, so a rule that is off is dropped here whatever the
    // caller does. The part number tells apart findings of one rule about one person, such as
    // which event, spouse or link is meant, and it also takes part in the final sort.
    void add(CheckRule r, int id, int id2, int part, std::string sentence) {
        if (!rules_.on(r)) return;
        found_.push_back({id, id2, r, severityOf(r), part, std::move(sentence)});
    }

    void buildIndexes();
    void personDates(int i);
    void marriage(int wife);
    void parents(int child);
    void parentRoles(int p);
    void childSpacing(int mother);
    void storedAge(int i);
    void ownAncestors();
    void wifeSlots();

    Collection& c_;
    const CheckRules& rules_;
    int32_t today_;
    std::vector<Span> spans_;
    // Children by parent and wives by husband, as offsets into one list.
    std::vector<int> childStart_, children_, wifeStart_, wives_;
    // Made on the first stored age that is read and then reused for every later person.
    std::unique_ptr<RecordBuffer> rec_;
    // Turns false at the first failed read and stays so, which stops storedAge from trying again
    // for each remaining person.
    bool recordsReadable_ = true;

    std::vector<CheckFinding> found_;
};

// Must run before any rule, since they all read the spans or the link lists made here.
void Checker::buildIndexes() {
    const int n = c_.iMaxId;
    const int circa = limit(CL::CircaYears);
    // One row more than the highest id, so ids index directly and row 0 stays unused. Deleted
    // persons keep the default span, which is not known, so no date rule fires on them.
    spans_.assign(size_t(n + 1) * kEventCount, Span{});
    for (int i = 1; i <= n; ++i)
        if (live(i))
            for (int ev = 0; ev < kEventCount; ++ev)
                spans_[size_t(i) * kEventCount + size_t(ev)] = spanOf(e(i).date(Event(ev)), circa);

    // Counting sort of the links: children of each parent in id order, wives
    // of each husband in id order.
    childStart_.assign(size_t(n + 2), 0);
    // Two entries more than the highest id, because the list of person p ends where that of p + 1
    // begins, and this must also work for the last id.
    wifeStart_.assign(size_t(n + 2), 0);
    for (int i = 1; i <= n; ++i) {
        if (!live(i)) continue;
        const PersonTableEntry& p = e(i);
        // Counts go one place further than the parent's id, so that the running sum below turns
        // them into start offsets. If person 3 has two children and person 5 has one, entries 4
        // and 6 hold 2 and 1; after summing, person 3 owns places 0 and 1 and person 5 owns place
        // 2.
        if (live(p.iMother)) ++childStart_[size_t(p.iMother) + 1];
        // Someone named as both mother and father of a child is counted once, or the child would
        // appear twice in the list. The filling loop below must use exactly the same tests, or it
        // would write outside the places counted here.
        if (live(p.iFather) && p.iFather != p.iMother) ++childStart_[size_t(p.iFather) + 1];
        if (live(p.iHusband)) ++wifeStart_[size_t(p.iHusband) + 1];
    }
    for (int i = 1; i <= n + 1; ++i) {
        childStart_[size_t(i)] += childStart_[size_t(i) - 1];
        wifeStart_[size_t(i)] += wifeStart_[size_t(i) - 1];
    }
    children_.assign(size_t(childStart_.back()), 0);
    wives_.assign(size_t(wifeStart_.back()), 0);
    // These copies move forward as the lists are filled, while the originals stay as the
    // boundaries that the rules use later.
    std::vector<int> cf(childStart_.begin(), childStart_.end() - 1), wf(wifeStart_.begin(), wifeStart_.end() - 1);
    for (int i = 1; i <= n; ++i) {
        if (!live(i)) continue;
        const PersonTableEntry& p = e(i);
        if (live(p.iMother)) children_[size_t(cf[size_t(p.iMother)]++)] = i;
        if (live(p.iFather) && p.iFather != p.iMother) children_[size_t(cf[size_t(p.iFather)]++)] = i;
        if (live(p.iHusband)) wives_[size_t(wf[size_t(p.iHusband)]++)] = i;
    }
}

void Checker::personDates(int i) {
    const Span &b = span(i, Event::Birth), &x = span(i, Event::Baptism), &d = span(i, Event::Death),
               &u = span(i, Event::Burial);
    const bool buried = e(i).wFlags & PF_BURIED;
    // Remembered so that the age rules below are skipped: an impossible order of dates would give
    // a negative age and a second finding about the same mistake.
    bool birthAfterDeath = false;
    // Fires only if the earliest possible birth is later than the latest possible death. Born and
    // died both "in 1850" passes, as 1 January is not after 31 December.
    if (b.known && d.known && b.lo > d.hi) {
        birthAfterDeath = true;
        add(CR::BirthAfterDeath, i, 0, 0,
            name(i) + " was born " + date(i, Event::Birth) + ", after the death " + date(i, Event::Death) + ".");
    }
    if (x.known && b.known && x.hi < b.lo)
        add(CR::BaptismBeforeBirth, i, 0, 0,
            name(i) + " was baptised " + date(i, Event::Baptism) + ", before the birth " + date(i, Event::Birth) + ".");
    if (u.known && d.known && u.hi < d.lo)
        add(CR::BurialBeforeDeath, i, 0, 0,
            name(i) + (buried ? " was buried " : " was cremated ") + date(i, Event::Burial) + ", before the death " +
                date(i, Event::Death) + ".");
    for (int ev = 0; ev < kEventCount; ++ev) {
        const Span& s = span(i, Event(ev));
        // The earliest allowed day must lie ahead of today, so "before" dates, whose start is
        // open, never count as future. The event number goes in as the part, since one person can
        // have several such events.
        if (s.known && s.lo > today_)
            add(CR::EventInFuture, i, 0, ev,
                name(i) + " has a " + eventNoun(Event(ev), buried) + " " + when(e(i).date(Event(ev))) +
                    ", which is after today.");
    }
    if (!birthAfterDeath && b.known && d.known) {
        int lo = minAge(b, d), hi = maxAge(b, d);
        // Born in 1850 and died in 1961 is at least 110 and passes the default limit of 110. Died
        // in 1962 is at least 111 and is reported.
        if (lo > limit(CL::MaxAgeAtDeath))
            add(CR::AgeAtDeath, i, 0, 0,
                name(i) + " died aged " + ageText(lo, hi, true) + " (born " + date(i, Event::Birth) + ", died " +
                    date(i, Event::Death) + ").");
        // The switch is tested here as well as in add, because this rule reads the person's full
        // record and that work should not be done for nothing.
        if (rules_.on(CR::StoredAge)) storedAge(i);
    }
}

// Compares the age written in the record with the range the dates give. It expects both birth and
// death to be known, which personDates makes sure of.
void Checker::storedAge(int i) {
    if (!recordsReadable_) return;
    if (!rec_) rec_ = newRecordBuffer();
    if (!readkdf(c_, *rec_, i)) {
        recordsReadable_ = false;  // reported once by readkdf; the rest is checked without it
        return;
    }
    PersonRecord r(*rec_);
    // The buffer is shared between persons, so a record that carries another id is not used for
    // this one.
    if (r.iId() != i) return;
    // The low byte is the number and the high byte the unit: zero for years, otherwise a letter. A
    // value of 0 is taken as no age stored and ends the check.
    const uint16_t w = r.wAge();
    if (w == 0) return;
    const int n = w & 0xFF;
    int years;
    std::string stored;
    switch (w >> 8) {
        case 0: years = n, stored = plural(n, "year", "years"); break;
        // Shorter units are rounded down to completed years, to match yearsBetween: 18 months
        // counts as 1 year and 60 weeks, or 420 days, also as 1. An unknown unit is skipped.
        case 'm': years = n / 12, stored = plural(n, "month", "months"); break;
        case 'w': years = n * 7 / 365, stored = plural(n, "week", "weeks"); break;
        case 'd': years = n / 365, stored = plural(n, "day", "days"); break;
        default: return;
    }
    const Span &b = span(i, Event::Birth), &d = span(i, Event::Death);
    // The tolerance widens the range on both sides. If the dates give 49 to 50 and the tolerance
    // is 1, stored ages of 48 to 51 pass and 47 or 52 are reported.
    const int lo = minAge(b, d), hi = maxAge(b, d), tol = limit(CL::StoredAgeTolerance);
    if (years < lo - tol || years > hi + tol) {
        std::string computed = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        // An open end is worded as a bound, so the marker value is never printed. Both ends cannot
        // be open here, because then every stored age would have been inside the range.
        if (hi >= kAgeInf) computed = "at least " + std::to_string(lo);
        if (lo <= -kAgeInf) computed = "at most " + std::to_string(hi);
        add(CR::StoredAge, i, 0, 0,
            name(i) + " is recorded as dying aged " + stored + ", but the dates give " + computed + " (born " +
                date(i, Event::Birth) + ", died " + date(i, Event::Death) + ").");
    }
}

// Takes the wife's id, as the marriage and divorce dates are read from her entry. Going by wives
// visits each couple once, even when a husband has several.
void Checker::marriage(int w) {
    const int h = e(w).iHusband;
    if (!live(h)) return;
    const Span &m = span(w, Event::Marriage), &v = span(w, Event::Divorce);
    const std::string couple = name(w) + " and " + name(h);
    if (m.known && v.known && v.hi < m.lo)
        add(CR::DivorceBeforeMarriage, w, h, 0,
            couple + " divorced " + date(w, Event::Divorce) + ", before their marriage " + date(w, Event::Marriage) +
                ".");
    if (m.known) {
        const int spouses[2] = {w, h};
        // Runs the same tests for both spouses. The findings stay filed under the wife, with part
        // 1 when she is the one meant and part 2 for the husband.
        for (int k = 0; k < 2; ++k) {
            const int s = spouses[k];
            const Span &b = span(s, Event::Birth), &d = span(s, Event::Death);
            // A marriage before the birth is also a marriage too young, so this keeps the second
            // finding from being added.
            bool before = false;
            if (b.known && m.hi < b.lo) {
                before = true;
                add(CR::MarriageBeforeBirth, w, h, k + 1,
                    couple + " married " + date(w, Event::Marriage) + ", before the birth of " + name(s) + " " +
                        date(s, Event::Birth) + ".");
            }
            if (d.known && m.lo > d.hi)
                add(CR::MarriageAfterDeath, w, h, k + 1,
                    couple + " married " + date(w, Event::Marriage) + ", after the death of " + name(s) + " " +
                        date(s, Event::Death) + ".");
            if (!before && b.known) {
                // Born in 1850 and married in 1863 is 12 to 13, so even the oldest reading is
                // under the default of 14 and the text says "at most 13". Married in 1864 may be
                // 14 and passes.
                int hi = maxAge(b, m);
                if (hi < limit(CL::MinMarriageAge))
                    add(CR::MarriedTooYoung, w, h, k + 1,
                        name(s) + " was " + ageText(minAge(b, m), hi, false) + " at the marriage to " +
                            name(spouses[1 - k]) + " " + date(w, Event::Marriage) + " (born " + date(s, Event::Birth) +
                            ").");
            }
        }
    }
    const Span &bw = span(w, Event::Birth), &bh = span(h, Event::Birth);
    if (bw.known && bh.known) {
        const int gap = limit(CL::MaxSpouseAgeGap);
        int older = 0, younger = 0, years = 0;
        // Measures the smallest possible gap, from the latest birth of the elder to the earliest
        // of the younger, then tries it the other way round. With 1800 and 1832 it is 31 years,
        // over the default of 30; with 1800 and 1831 it is 30 and passes. An open end facing the
        // gap gives a hugely negative number, so it cannot fire.
        if (int y = yearsBetween(bh.hi, bw.lo); y > gap)
            older = h, younger = w, years = y;
        else if (int y2 = yearsBetween(bw.hi, bh.lo); y2 > gap)
            older = w, younger = h, years = y2;
        // Ids start at 1, so zero means that neither direction went over the limit.
        if (older)
            add(CR::SpouseAgeGap, w, h, 0,
                name(older) + " is at least " + plural(years, "year", "years") + " older than the spouse " +
                    name(younger) + " (born " + date(older, Event::Birth) + " and " + date(younger, Event::Birth) +
                    ").");
    }
}

// Checks one child's birth against both parents. The table of sides lets mother and father share
// the age tests, each with its own rules and limits.
void Checker::parents(int i) {
    const PersonTableEntry& p = e(i);
    const Span& b = span(i, Event::Birth);
    struct Side {
        int id;
        const char* noun;
        CheckRule young, old;
        CheckLimit minL, maxL;
    };
    const Side sides[2] = {
        {p.iMother, "mother", CR::MotherTooYoung, CR::MotherTooOld, CL::MotherMinAge, CL::MotherMaxAge},
        {p.iFather, "father", CR::FatherTooYoung, CR::FatherTooOld, CL::FatherMinAge, CL::FatherMaxAge}};
    for (const Side& s : sides) {
        // Each test here needs the child's birth, so an unknown one skips both parents, and so
        // does a link to nobody or to a deleted person.
        if (!live(s.id) || !b.known) continue;
        const Span &pb = span(s.id, Event::Birth), &pd = span(s.id, Event::Death);
        if (pd.known) {
            if (s.id == p.iMother && b.lo > pd.hi)
                add(CR::BornAfterMotherDeath, i, s.id, 0,
                    name(i) + " was born " + date(i, Event::Birth) + ", after the death of the mother " + name(s.id) +
                        " " + date(s.id, Event::Death) + ".");
            const int months = limit(CL::PosthumousMonths);
            // A father may have died before the birth, but only by the allowed months. If he died
            // on 5 Mar 1850 and the limit is 10, a birth up to 5 Jan 1851 passes and one on 6 Jan
            // is reported. The mother gets no such allowance, though a birth on the day of her
            // death passes.
            if (s.id == p.iFather && b.lo > addMonths(pd.hi, months))
                add(CR::BornAfterFatherDeath, i, s.id, 0,
                    name(i) + " was born " + date(i, Event::Birth) + ", more than " +
                        plural(months, "month", "months") + " after the death of the father " + name(s.id) + " " +
                        date(s.id, Event::Death) + ".");
        }
        if (!pb.known) continue;
        const int lo = minAge(pb, b), hi = maxAge(pb, b);
        // A negative oldest age means the child was certainly born first. It counts under the same
        // rule as "too young" but gets its own sentence, as "at most -1" would make no sense to a
        // reader. The next test is an else, so only one of the two is added.
        if (hi < 0)
            add(s.young, i, s.id, 0,
                name(i) + " was born " + date(i, Event::Birth) + ", before the " + s.noun + " " + name(s.id) +
                    " was born " + date(s.id, Event::Birth) + ".");
        else if (hi < limit(s.minL))
            add(s.young, i, s.id, 0,
                "The " + std::string(s.noun) + " " + name(s.id) + " was " + ageText(lo, hi, false) +
                    " at the birth of " + name(i) + " " + date(i, Event::Birth) + " (born " + date(s.id, Event::Birth) +
                    ").");
        // Uses the youngest possible age. For a mother born in 1800, a birth in 1856 gives at
        // least 55 and passes the default limit; one in 1857 gives at least 56 and is reported.
        if (lo > limit(s.maxL))
            add(s.old, i, s.id, 0,
                "The " + std::string(s.noun) + " " + name(s.id) + " was " + ageText(lo, hi, true) +
                    " at the birth of " + name(i) + " " + date(i, Event::Birth) + " (born " + date(s.id, Event::Birth) +
                    ").");
    }
}

// The rules about a person as a parent or spouse: sex, number of children.
void Checker::parentRoles(int p) {
    const PersonTableEntry& me = e(p);
    int asMother = 0, asFather = 0, firstAsMother = 0, firstAsFather = 0;
    for (int k = childStart_[size_t(p)]; k < childStart_[size_t(p) + 1]; ++k) {
        const int ch = children_[size_t(k)];
        // Counts every child in this role but remembers the first, which is the one with the
        // lowest id because the list is in id order. The finding names that child and sums up the
        // rest as "and 2 others".
        if (e(ch).iMother == p && !asMother++) firstAsMother = ch;
        if (e(ch).iFather == p && !asFather++) firstAsFather = ch;
    }
    // Counts children in either role, each one once, since buildIndexes lists a child a single
    // time per person.
    const int kids = childStart_[size_t(p) + 1] - childStart_[size_t(p)];
    auto more = [](int n) { return n > 1 ? " and " + plural(n - 1, "other", "others") : std::string(); };
    if (me.cSex == 'F' && asFather)
        add(CR::ParentSex, p, firstAsFather, 1,
            name(p) + " is recorded as the father of " + name(firstAsFather) + more(asFather) + " but is female.");
    if (me.cSex == 'M' && asMother)
        add(CR::ParentSex, p, firstAsMother, 2,
            name(p) + " is recorded as the mother of " + name(firstAsMother) + more(asMother) + " but is male.");
    if (kids > limit(CL::MaxChildren))
        add(CR::ManyChildren, p, 0, 0, name(p) + " has " + plural(kids, "child", "children") + ".");

    const bool hasWives = wifeStart_[size_t(p) + 1] > wifeStart_[size_t(p)];
    const bool wife = live(me.iHusband);
    // Unknown sex is reported only for someone with a role in the family, where it matters which
    // one they hold.
    if (me.cSex != 'M' && me.cSex != 'F' && (asMother || asFather || hasWives || wife)) {
        std::vector<std::string> roles;
        if (wife) roles.push_back("a wife");
        if (hasWives) roles.push_back("a husband");
        if (asMother) roles.push_back("a mother");
        if (asFather) roles.push_back("a father");
        std::string list;
        // Joins the roles with commas and puts "and" before the last, as in "a wife, a mother and
        // a father".
        for (size_t k = 0; k < roles.size(); ++k)
            list += (k == 0 ? "" : k + 1 == roles.size() ? " and " : ", ") + roles[k];
        add(CR::SexUnknown, p, 0, 0, name(p) + " is " + list + ", but the sex is unknown.");
    }
    // The raw link fields must be zero, not merely point to nobody living. A person whose one link
    // goes to a deleted person is already reported as a missing link and is not called unlinked
    // too.
    if (!kids && !hasWives && !wife && me.iMother == 0 && me.iFather == 0 && me.iHusband == 0 && !me.placed())
        add(CR::Unlinked, p, 0, 0, name(p) + " is linked to nobody and is not on the chart.");
}

// Compares the births of one mother's children pair by pair. It is called for everyone, and ends
// early unless at least two children name this person as mother.
void Checker::childSpacing(int m) {
    std::vector<int> kids;
    for (int k = childStart_[size_t(m)]; k < childStart_[size_t(m) + 1]; ++k) {
        const int ch = children_[size_t(k)];
        // An open date can never prove that two births are close, so children with "before" or
        // "after" dates are left out.
        if (e(ch).iMother == m && span(ch, Event::Birth).finite()) kids.push_back(ch);
    }
    if (kids.size() < 2) return;
    // The early exit from the inner loop depends on this order by earliest day. The id settles
    // ties, so the same data gives the same findings each time.
    std::sort(kids.begin(), kids.end(), [&](int a, int b) {
        const Span &x = span(a, Event::Birth), &y = span(b, Event::Birth);
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : a < b;
    });
    const int months = limit(CL::ChildSpacingMonths), twins = limit(CL::TwinDays);
    for (size_t a = 0; a < kids.size(); ++a) {
        const Span& A = span(kids[a], Event::Birth);
        for (size_t b = a + 1; b < kids.size(); ++b) {
            const Span& B = span(kids[b], Event::Birth);
            if (B.lo >= addMonths(A.hi, months)) break;  // sorted by lo: no later one is closer
            // Every pair of days the two dates allow is less than the spacing
            // apart, and more than the twins' days.
            const bool close = B.hi < addMonths(A.lo, months) && A.hi < addMonths(B.lo, months);
            // The smallest distance the two dates allow, or 0 if they overlap, so two children
            // both born "in Mar 1850" may be twins and pass. With the default of 2 days, births on
            // 5 and 7 March pass, while 5 and 8 March are reported.
            const int32_t minGap = std::max({int32_t(0), B.lo - A.hi, A.lo - B.hi});
            if (close && minGap > twins)
                add(CR::ChildrenTooClose, kids[b], kids[a], 0,
                    name(kids[b]) + " was born " + date(kids[b], Event::Birth) + ", less than " +
                        plural(months, "month", "months") + " after " + name(kids[a]) + " " +
                        date(kids[a], Event::Birth) + "; both are children of " + name(m) + ".");
        }
    }
}

// Walks up the parent links depth first. The path is kept in a list of its own, so a very long
// line of ancestors cannot exhaust the call stack, and each person is entered once, so the time
// grows with the number of persons.
void Checker::ownAncestors() {
    const int n = c_.iMaxId;
    std::vector<uint8_t> state(size_t(n + 1), 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::pair<int, int>> stack;        // person, next parent to try
    std::vector<bool> reported(size_t(n + 1), false);
    // A link to a deleted or missing person counts as no parent here, so the walk stays among
    // living entries.
    auto parentOf = [&](int id, int k) {
        int p = k == 0 ? e(id).iMother : e(id).iFather;
        return live(p) ? p : 0;
    };
    for (int start = 1; start <= n; ++start) {
        if (!live(start) || state[size_t(start)]) continue;
        stack.push_back({start, 0});
        state[size_t(start)] = 1;
        while (!stack.empty()) {
            auto& [id, k] = stack.back();
            if (k == 2) {
                state[size_t(id)] = 2;
                stack.pop_back();
                continue;
            }
            // The counter moves on before anything is pushed, because a push may move the list in
            // memory and leave id and k dangling. Neither may be used after the push below.
            const int p = parentOf(id, k++);
            if (!p) continue;
            // A parent marked 2 needs no further look: everything above that person has been
            // walked already. One marked 1 is on the current path, which means a loop.
            if (state[size_t(p)] == 0) {
                state[size_t(p)] = 1;
                stack.push_back({p, 0});
            } else if (state[size_t(p)] == 1) {
                // The path from p up to here, each one a child of the one
                // after: a loop.
                std::vector<int> loop;
                size_t at = stack.size();
                while (at > 0 && stack[at - 1].first != p) --at;
                for (size_t j = at - 1; j < stack.size(); ++j) loop.push_back(stack[j].first);
                auto low = std::min_element(loop.begin(), loop.end());
                // Starting at the lowest id gives a loop the same form wherever the walk entered
                // it. That id also marks it as reported, so loops sharing their lowest id give one
                // finding.
                std::rotate(loop.begin(), low, loop.end());
                if (reported[size_t(loop[0])]) continue;
                reported[size_t(loop[0])] = true;
                // loop[j + 1] is a parent of loop[j]; the last one's parent is loop[0].
                std::string chain = name(loop[0]);
                // At most eight persons are named, to keep the sentence short; a longer loop ends
                // in dots. Someone who is their own parent forms a loop of one and is given as the
                // second person as well.
                for (size_t j = 1; j < loop.size() && j < 8; ++j) chain += ", a child of " + name(loop[j]);
                if (loop.size() > 8) chain += ", ...";
                add(CR::OwnAncestor, loop[0], loop.size() > 1 ? loop[1] : loop[0], 0,
                    name(loop[0]) + " is their own ancestor: " + chain + ", a child of " + name(loop[0]) + ".");
            }
        }
    }
}

// The slot field has two meanings: for a husband it is how many wives he has, for a wife her
// number among them. The numbers of his wives should therefore be exactly 1 up to his count.
void Checker::wifeSlots() {
    const int n = c_.iMaxId;
    std::vector<std::pair<int, int>> slots;  // slot, wife; sorted, so a damaged count costs nothing
    for (int h = 1; h <= n; ++h) {
        const int begin = wifeStart_[size_t(h)], end = wifeStart_[size_t(h) + 1];
        if (!live(h)) continue;
        const int count = e(h).iWifeSlot;
        if (begin == end) {
            // A count without wives; for a woman, a wife's number without a husband.
            if (count > 0 && e(h).iHusband == 0)
                add(CR::WifeSlot, h, 0, 3,
                    e(h).cSex == 'F'
                        ? name(h) + " is recorded as wife number " + std::to_string(count) + " but has no husband."
                        : name(h) + " is recorded with " + plural(count, "wife", "wives") +
                              ", but nobody is wife number 1.");
            continue;
        }
        slots.clear();
        bool outside = false;
        for (int k = begin; k < end; ++k) {
            const int w = wives_[size_t(k)], slot = e(w).iWifeSlot;
            // A number outside the count is reported from the wife's side and kept out of the
            // list, so the search for gaps sees only numbers that could be right.
            if (slot < 1 || slot > count) {
                outside = true;
                add(CR::WifeSlot, w, h, 1,
                    name(w) + " is recorded as wife number " + std::to_string(slot) + " of " + name(h) + ", who has " +
                        plural(std::max(count, 0), "wife", "wives") + ".");
            } else {
                slots.push_back({slot, w});
            }
        }
        std::sort(slots.begin(), slots.end());
        // With a count of 3 and wives numbered 1, 1 and 3, the second 1 is reported as a duplicate
        // and does not move expected, so the 3 then shows that number 2 is missing. Only the first
        // gap is kept.
        int expected = 1, missing = 0;
        for (size_t k = 0; k < slots.size(); ++k) {
            if (k > 0 && slots[k].first == slots[k - 1].first) {
                add(CR::WifeSlot, slots[k].second, h, 2,
                    name(slots[k].second) + " and " + name(slots[k - 1].second) + " are both recorded as wife number " +
                        std::to_string(slots[k].first) + " of " + name(h) + ".");
                continue;
            }
            if (!missing && slots[k].first != expected) missing = expected;
            expected = slots[k].first + 1;
        }
        // Catches a gap at the end: numbers 1 and 2 with a count of 3 leave expected at 3, so 3 is
        // missing.
        if (!missing && expected <= count) missing = expected;
        // A wife outside the count is the same fault seen from her side.
        if (missing && !outside)
            add(CR::WifeSlot, h, 0, 3,
                name(h) + " is recorded with " + plural(count, "wife", "wives") + ", but nobody is wife number " +
                    std::to_string(missing) + ".");
    }
}

// May be called once per checker, because it hands its list of findings over at the end.
std::vector<CheckFinding> Checker::run(const CheckProgress& progress) {
    const int n = c_.iMaxId;
    buildIndexes();
    for (int i = 1; i <= n; ++i) {
        // Reports at every 1024th id, before deleted ones are skipped, so progress keeps moving
        // through long runs of them. The callback may be empty and is tested before each use.
        if (progress && (i & 1023) == 0) progress(i, n);
        if (!live(i)) continue;
        const PersonTableEntry& p = e(i);
        personDates(i);
        const struct {
            int id;
            const char* what;
        } links[3] = {{p.iMother, "mother"}, {p.iFather, "father"}, {p.iHusband, "husband"}};
        for (int k = 0; k < 3; ++k) {
            const int to = links[k].id;
            // Zero means no link was made. Any other id must belong to a living person, and the
            // sentence says whether it was deleted or never existed. The part number tells mother,
            // father and husband apart.
            if (to == 0 || live(to)) continue;
            add(CR::MissingLink, i, 0, k + 1,
                name(i) + " names person " + std::to_string(to) + " as " + links[k].what + ", who " +
                    (c_.validId(to) ? "is deleted." : "does not exist."));
        }
        if (live(p.iHusband)) marriage(i);
        parents(i);
        parentRoles(i);
        childSpacing(i);
        const std::string sur = fieldText(p.szSurname), fore = fieldText(p.szForename);
        auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
        if (blank(sur) && blank(fore))
            add(CR::NoName, i, 0, 0, "Person " + std::to_string(i) + " has neither a surname nor a forename.");
    }
    // These two look at the whole family at once, so they run after the loop over persons, and
    // testing the switch here saves the entire pass when the rule is off.
    if (rules_.on(CR::OwnAncestor)) ownAncestors();
    if (rules_.on(CR::WifeSlot)) wifeSlots();
    if (progress) progress(n, n);

    // The passes over the whole family add their findings last, so sorting brings everything about
    // one person together, then by rule in enum order, part and second person. Full ties keep the
    // order they were found in.
    std::stable_sort(found_.begin(), found_.end(), [](const CheckFinding& a, const CheckFinding& b) {
        if (a.id != b.id) return a.id < b.id;
        if (a.rule != b.rule) return int(a.rule) < int(b.rule);
        if (a.part != b.part) return a.part < b.part;
        return a.id2 < b.id2;
    });
    return std::move(found_);
}

}  // namespace

const std::array<CheckRuleInfo, kCheckRuleCount>& checkRuleTable() { return kRules; }
const CheckRuleInfo& checkRuleInfo(CheckRule r) { return kRules[size_t(r)]; }
// The name must match exactly, including case. An unknown one gives no rule, which the reader of
// the settings simply passes over.
std::optional<CheckRule> checkRuleByName(std::string_view name) {
    for (const CheckRuleInfo& r : kRules)
        if (name == r.name) return r.rule;
    return std::nullopt;
}
const std::array<CheckLimitInfo, kCheckLimitCount>& checkLimitTable() { return kLimits; }

// Without any settings each limit has its default and every rule is on.
CheckRules::CheckRules() {
    for (const CheckLimitInfo& l : kLimits) limits[size_t(l.limit)] = l.defaultValue;
    enabled.fill(true);
}

// Starts from the defaults and replaces only what is present and valid, so a bad setting never
// stops the check.
CheckRules readCheckRules(const ProfileReader& read) {
    CheckRules r;
    for (const CheckLimitInfo& l : kLimits) {
        std::optional<std::string> v = read(kCheckSection, l.key);
        if (!v) continue;
        const std::string& t = *v;
        size_t b = t.find_first_not_of(" \t");
        // Only digits may follow the leading blanks. A sign, a decimal point or a trailing space
        // makes the value invalid, and the default stays.
        if (b == std::string::npos || t.find_first_not_of("0123456789", b) != std::string::npos) continue;
        // Six digits at most, so that the conversion to int cannot overflow and throw.
        if (t.size() - b > 6) continue;
        const int n = std::stoi(t.substr(b));
        // A value out of range is ignored, not moved to the nearest end: MotherMinAge set to 0
        // stays at 12.
        if (n >= l.minValue && n <= l.maxValue) r.limits[size_t(l.limit)] = n;
    }
    if (std::optional<std::string> off = read(kCheckSection, "Off")) {
        size_t p = 0;
        // Reads a list such as "no-name, unlinked", with spaces around each word removed and empty
        // words skipped. When no comma is left, q is the text's length and p ends one past it,
        // which stops the loop.
        while (p <= off->size()) {
            size_t q = off->find(',', p);
            if (q == std::string::npos) q = off->size();
            std::string word = off->substr(p, q - p);
            size_t b = word.find_first_not_of(' '), t = word.find_last_not_of(' ');
            if (b != std::string::npos)
                if (auto rule = checkRuleByName(word.substr(b, t - b + 1))) r.enabled[size_t(*rule)] = false;
            p = q + 1;
        }
    }
    return r;
}

// Writes the settings in the form readCheckRules takes back. Every limit is written, even at its
// default, and "Off" is written even when empty, which reads back as every rule on.
std::vector<std::pair<std::string, std::string>> checkRulesKeys(const CheckRules& rules) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const CheckLimitInfo& l : kLimits) keys.emplace_back(l.key, std::to_string(rules[l.limit]));
    std::string off;
    for (const CheckRuleInfo& r : kRules)
        if (!rules.on(r.rule)) off += (off.empty() ? "" : ",") + std::string(r.name);
    keys.emplace_back("Off", off);
    return keys;
}

// Builds a fresh checker for each call, so nothing carries over from one check to the next.
std::vector<CheckFinding> checkFamily(Collection& family, const CheckRules& rules, const CivilDate& today,
                                      const CheckProgress& progress) {
    return Checker(family, rules, today).run(progress);
}

const char* severityName(CheckSeverity s) { return s == CheckSeverity::Error ? "error" : "warning"; }

}  // namespace kh
