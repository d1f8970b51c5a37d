#include "core/duplicates/duplicates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <unordered_map>

#include "core/data/side_file.h"
#include "core/dates/date.h"
#include "core/duplicates/name_match.h"

namespace kh {

namespace {

constexpr int kRuledOut = -1;

// The events that describe a life; marriage and divorce belong to a couple.
constexpr Event kLifeEvents[] = {Event::Birth, Event::Baptism, Event::Death, Event::Burial};

// A stored date of a life event with the years it allows, and how precise
// it is.
struct LifeDate {
    DateValue value = 0;
    int year = 0, lo = 0, hi = 0;
    bool exactDay = false;
};

LifeDate lifeDate(DateValue v) {
    if (!datePresent(v)) return {};
    int y = dateYear(v);
    switch (dateDay(v)) {
        case DateCirca: return {v, y, y - 5, y + 5, false};
        case DateBefore: return {v, y, y - 60, y, false};
        case DateAfter: return {v, y, y, y + 60, false};
        default: break;
    }
    bool exactDay = dateDay(v) >= 1 && dateDay(v) <= 31 && dateMonth(v) >= 1 && dateMonth(v) <= 12;
    // A typed or copied year may be a year off (a date read from a
    // register, a dual year): one year either way still matches.
    return {v, y, y - 1, y + 1, exactDay};
}

// How two dates of the same event agree: a full date equal in every part
// counts most; any overlap of the years they allow counts a little; dates
// that cannot be the same event count against the pair.
int dateScore(const LifeDate& a, const LifeDate& b) {
    if (a.value == 0 || b.value == 0) return 0;
    if (a.value == b.value) return a.exactDay ? 15 : 10;
    if (a.hi < b.lo || b.hi < a.lo) return -25;
    if (a.year == b.year) return 10;
    return 5;
}

struct Facts {
    std::string surname, forename, middle, surnameSound, forenameSound;
    int name = 0;                                               // the same for the same forename and surname
    std::string forenameLetters, forenameDigits, forenameCode;  // the code: Soundex of the letters
    std::array<LifeDate, 4> dates;                              // of kLifeEvents
};

std::string digitsOf(const std::string& s) {
    std::string d;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

std::string lettersOf(const std::string& s) {
    std::string l;
    for (char ch : s)
        if (ch < '0' || ch > '9') l += ch;
    return l;
}

// At most one letter added, left out, changed or two swapped ("Maaria",
// "Waldrdaa"): the typing slips of a copied record.
bool oneSlipApart(const std::string& a, const std::string& b) {
    if (a.size() < 4 || b.size() < 4 || digitsOf(a) != digitsOf(b)) return false;
    const std::string& s = a.size() <= b.size() ? a : b;
    const std::string& l = a.size() <= b.size() ? b : a;
    if (l.size() - s.size() > 1) return false;
    size_t i = 0;
    while (i < s.size() && s[i] == l[i]) ++i;
    if (i == s.size()) return true;
    if (s.size() == l.size()) {
        if (s.compare(i + 1, std::string::npos, l, i + 1, std::string::npos) == 0) return true;
        return i + 1 < s.size() && s[i] == l[i + 1] && s[i + 1] == l[i] &&
               s.compare(i + 2, std::string::npos, l, i + 2, std::string::npos) == 0;
    }
    return s.compare(i, std::string::npos, l, i + 1, std::string::npos) == 0;
}

bool startsWith(const std::string& l, const std::string& s) { return l.compare(0, s.size(), s) == 0; }

int forenameScore(const Facts& a, const Facts& b) {
    if (a.forename.empty() || b.forename.empty()) return 0;
    if (a.forename == b.forename) return 25;
    // "Son", "Son 2" and "Son 3" are brothers whatever their letters; "Son 1"
    // and "So 1" a slip.
    if (a.forenameDigits != b.forenameDigits) return -20;
    const std::string& s = a.forenameLetters.size() < b.forenameLetters.size() ? a.forenameLetters : b.forenameLetters;
    const std::string& l = a.forenameLetters.size() < b.forenameLetters.size() ? b.forenameLetters : a.forenameLetters;
    // An initial, or a name cut short ("Wm", "Eliz" are in the short forms).
    if (!s.empty() && startsWith(l, s)) return 12;
    if (a.forenameCode == b.forenameCode || oneSlipApart(s, l)) return 12;
    return -20;
}

int middleScore(const Facts& a, const Facts& b) {
    if (a.middle.empty() || b.middle.empty()) return 0;
    if (a.middle == b.middle) return 8;
    if (a.middle.size() == 1 || b.middle.size() == 1) return a.middle[0] == b.middle[0] ? 3 : -5;
    return -5;
}

int surnameScore(const Facts& a, const Facts& b) {
    // Persons known by forename and title alone (royalty, early records).
    if (a.surname.empty() && b.surname.empty()) return 10;
    if (a.surname.empty() || b.surname.empty()) return 0;
    if (a.surname == b.surname) return 25;
    if (a.surnameSound == b.surnameSound || oneSlipApart(a.surname, b.surname)) return 20;
    return -25;
}

bool sameName(const Facts& a, const Facts& b) { return !a.forename.empty() && a.name == b.name; }

// The sound of a name, with the digits it has: "Child 2" and "Child 3" are
// other names, though Soundex hears letters only.
std::string sound(const std::string& folded) { return soundex(folded) + digitsOf(folded); }

bool knownSex(char s) { return s == 'M' || s == 'F'; }

// What relatives held to be one person add. A child has one father and one
// mother, and a wife one husband: when the children or the wives are one,
// so are the fathers or the husbands. A couple has many children and a man
// may have had several wives, so their match says less.
constexpr int kMatchedOnly = 30;
constexpr int kMatchedOneOfMany = 20;
constexpr int kSameNamedRelative = 12;

// A pair found with at least this score speaks for the pairs of its
// relatives. Fixed, so that a pair scores the same at any threshold.
constexpr int kSupportScore = 50;

class Scorer {
public:
    explicit Scorer(Collection& c)
        : c_(c),
          facts_(size_t(c.iMaxId) + 1),
          places_(size_t(c.iMaxId) + 1),
          spouses_(size_t(c.iMaxId) + 1),
          children_(size_t(c.iMaxId) + 1),
          mark_(size_t(c.iMaxId) + 1, 0) {
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (!e.deleted()) facts_[size_t(i)] = factsOf(e);
        }
        // Names numbered, so that the names of relatives compare at a glance.
        std::unordered_map<std::string, int> names;
        for (Facts& f : facts_) f.name = names.emplace(f.forename + '|' + f.surname, int(names.size())).first->second;
        numberGenerations();
        fathers_ = numberLine(true);
        mothers_ = numberLine(false);
        // Husband and wife point at each other through the wife's record.
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (e.deleted()) continue;
            for (int p : {int(e.iFather), int(e.iMother)})
                if (c.livePerson(p)) children_[size_t(p)].push_back(i);
            if (!c.livePerson(e.iHusband)) continue;
            spouses_[size_t(i)].push_back(e.iHusband);
            spouses_[size_t(e.iHusband)].push_back(i);
        }
    }

    const Facts& facts(int id) const { return facts_[size_t(id)]; }
    const std::vector<int>& spouses(int id) const { return spouses_[size_t(id)]; }
    const std::vector<int>& children(int id) const { return children_[size_t(id)]; }

    // Names, sex and dates; kRuledOut for a pair that cannot be one person
    // whatever the records say.
    int ownScore(int a, int b) const {
        const PersonTableEntry& x = c_.entry(a);
        const PersonTableEntry& y = c_.entry(b);
        if (knownSex(x.cSex) && knownSex(y.cSex) && x.cSex != y.cSex) return kRuledOut;
        for (int s : spouses_[size_t(a)])
            if (s == b) return kRuledOut;
        const Facts& fa = facts(a);
        const Facts& fb = facts(b);
        int forename = forenameScore(fa, fb);
        // Children of one father or mother with other forenames (twins
        // "Twin-Boy 1" and "Twin-Boy 2" too) are brother and sister.
        if (forename < 0 && (sharedParent(x.iFather, y.iFather) || sharedParent(x.iMother, y.iMother)))
            return kRuledOut;
        int score = surnameScore(fa, fb) + forename + middleScore(fa, fb);
        for (size_t i = 0; i < fa.dates.size(); ++i) score += dateScore(fa.dates[i], fb.dates[i]);
        return score;
    }

    // Whether the forenames and the dates allow one person: otherwise
    // relatives in common speak for brothers and sisters (a Mary born 1956
    // and a Mary born 1959 of the same parents) or two wives of one man.
    bool mayBeOne(int a, int b) const {
        if (forenameScore(facts(a), facts(b)) < 0) return false;
        const Facts& fa = facts(a);
        const Facts& fb = facts(b);
        for (size_t i = 0; i < fa.dates.size(); ++i)
            if (dateScore(fa.dates[i], fb.dates[i]) < 0) return false;
        return true;
    }

    // Parents, spouses and children: held to be one person (matched), of
    // the same name, or of clearly other names. Matched relatives count
    // only where the pair may be one person. matched(p, q): the same id, or
    // a pair found.
    template <class Matched>
    int relativesScore(int a, int b, const Matched& matched) const {
        const PersonTableEntry& x = c_.entry(a);
        const PersonTableEntry& y = c_.entry(b);
        int related = -1;  // asked only when a relative is matched in both
        auto is = [&](int p, int q) {
            if (!matched(p, q)) return false;
            if (related < 0) related = mayBeOne(a, b);
            return related == 1;
        };
        // Children of one couple known by no forename ("? Legge") are told
        // apart by nothing their parents say.
        const bool named = !facts(a).forename.empty() && !facts(b).forename.empty();
        auto isParent = [&](int p, int q) { return named && is(p, q); };
        int score = parentScore(x.iFather, y.iFather, isParent) + parentScore(x.iMother, y.iMother, isParent);
        score += kinScore(spouses_[size_t(a)], spouses_[size_t(b)], is, [&](int s, int t) {
            bool wives = x.iHusband == s && y.iHusband == t;
            return !wives || (spouses_[size_t(s)].size() == 1 && spouses_[size_t(t)].size() == 1) ? kMatchedOnly
                                                                                                  : kMatchedOneOfMany;
        });
        score += kinScore(children_[size_t(a)], children_[size_t(b)], is, [](int, int) { return kMatchedOnly; });
        return score;
    }

    // What the records add: the places of the life events.
    int placeScore(int a, int b) {
        const auto& pa = places(a);
        const auto& pb = places(b);
        int score = 0;
        for (size_t i = 0; i < pa.size(); ++i) {
            const std::string& s = pa[i].size() < pb[i].size() ? pa[i] : pb[i];
            const std::string& l = pa[i].size() < pb[i].size() ? pb[i] : pa[i];
            if (s.size() >= 3 && l.compare(0, s.size(), s) == 0) score += 3;
        }
        return score;
    }
    static constexpr int kMaxPlaceScore = 12;

    // Reads the places of these persons now, many records at a read: one
    // read at a time where a pair needs them jumps back and forth through
    // the file.
    void readPlaces(std::vector<int> ids) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::erase_if(ids, [this](int id) { return places_[size_t(id)] != nullptr; });
        readkdfMany(c_, std::move(ids), [this](int id, RecordBuffer& b) {
            auto slot = std::make_unique<std::array<std::string, 4>>();
            PersonRecord r(b);
            for (size_t i = 0; i < 4; ++i) (*slot)[i] = foldName(r.place(kLifeEvents[i]));
            places_[size_t(id)] = std::move(slot);
        });
    }

    // A person and his ancestor are never one person: merging them would
    // make him his own ancestor.
    bool lineal(int a, int b) { return reaches(a, b) || reaches(b, a); }
    long ancestorSteps() const { return steps_; }

private:
    Facts factsOf(const PersonTableEntry& e) const {
        Facts f;
        f.surname = foldName(fieldText(e.szSurname));
        f.forename = canonicalForename(fieldText(e.szForename));
        f.middle = foldName(fieldText(e.szMiddle));
        f.surnameSound = sound(f.surname);
        f.forenameSound = sound(f.forename);
        f.forenameLetters = lettersOf(f.forename);
        f.forenameDigits = digitsOf(f.forename);
        f.forenameCode = soundex(f.forenameLetters);
        for (size_t i = 0; i < f.dates.size(); ++i) f.dates[i] = lifeDate(e.date(kLifeEvents[i]));
        return f;
    }

    bool sharedParent(int p, int q) const { return p == q && c_.livePerson(p); }

    template <class Is>
    int parentScore(int p, int q, const Is& is) const {
        if (!c_.livePerson(p) || !c_.livePerson(q)) return 0;
        if (is(p, q)) return kMatchedOneOfMany;
        const Facts& fp = facts(p);
        const Facts& fq = facts(q);
        if (sameName(fp, fq)) return kSameNamedRelative;
        if (surnameScore(fp, fq) + forenameScore(fp, fq) < 0) return -10;
        return 0;
    }

    // The best of a spouse or a child held to be one person (what that
    // adds: weight(s, t)), or of the same name, in both lists.
    template <class Is, class Weight>
    int kinScore(const std::vector<int>& as, const std::vector<int>& bs, const Is& is, const Weight& weight) const {
        int best = 0;
        for (int s : as)
            for (int t : bs) {
                if (is(s, t)) best = std::max(best, weight(s, t));
                if (sameName(facts(s), facts(t))) best = std::max(best, kSameNamedRelative);
            }
        return best;
    }

    const std::array<std::string, 4>& places(int id) {
        auto& slot = places_[size_t(id)];
        if (!slot) {
            slot = std::make_unique<std::array<std::string, 4>>();
            // One buffer for all: the places lie in the fixed part, cleared
            // of the record before.
            if (!buf_) buf_ = newRecordBuffer();
            std::fill_n(buf_->bytes.begin(), kPersonFixedSize, uint8_t(0));
            if (readkdf(c_, *buf_, id) == 1) {
                PersonRecord r(*buf_);
                for (size_t i = 0; i < 4; ++i) (*slot)[i] = foldName(r.place(kLifeEvents[i]));
            }
        }
        return *slot;
    }

    // Each person's generation: 0 without parents, else one more than the
    // later of the parents'. An ancestor's is always lower than his
    // descendant's, so the search for an ancestor never climbs past his
    // generation. Persons on or below a loop of parents (a damaged file)
    // have none (-1), and their searches go all the way.
    void numberGenerations() {
        const size_t n = size_t(c_.iMaxId) + 1;
        gen_.assign(n, -1);
        std::vector<int> waiting(n, 0), ready;
        std::vector<std::vector<int>> kids(n);
        for (int i = 1; i <= c_.iMaxId; ++i) {
            const PersonTableEntry& e = c_.entry(i);
            for (int p : {int(e.iFather), int(e.iMother)})
                if (c_.validId(p)) {
                    ++waiting[size_t(i)];
                    kids[size_t(p)].push_back(i);
                }
            if (waiting[size_t(i)] == 0) {
                gen_[size_t(i)] = 0;
                ready.push_back(i);
            }
        }
        while (!ready.empty()) {
            const int id = ready.back();
            ready.pop_back();
            for (int k : kids[size_t(id)]) {
                gen_[size_t(k)] = std::max(gen_[size_t(k)], gen_[size_t(id)] + 1);
                if (--waiting[size_t(k)] == 0) ready.push_back(k);
            }
        }
        // A person still waiting is on or below a loop.
        for (size_t i = 1; i < n; ++i)
            if (waiting[i] > 0) gen_[i] = -1;
    }

    // anc cannot be an ancestor of id: both have a generation, and anc's
    // is not lower.
    bool tooYoung(int anc, int id) const {
        return gen_[size_t(anc)] >= 0 && gen_[size_t(id)] >= 0 && gen_[size_t(anc)] >= gen_[size_t(id)];
    }

    // Numbers each person on entering and on leaving him in a walk down the
    // lines of fathers (or of mothers) from their first men: a person is
    // reached from his father's father's ... father exactly when his
    // numbers lie inside the other's. Persons on a loop are never entered.
    struct LineOrder {
        std::vector<int> in, out;
        bool inside(int anc, int id) const {
            return in[size_t(anc)] >= 0 && in[size_t(id)] >= 0 && in[size_t(anc)] < in[size_t(id)] &&
                   out[size_t(id)] < out[size_t(anc)];
        }
    };
    LineOrder numberLine(bool fathers) const {
        const size_t n = size_t(c_.iMaxId) + 1;
        LineOrder o{std::vector<int>(n, -1), std::vector<int>(n, -1)};
        std::vector<std::vector<int>> kids(n);
        std::vector<int> roots;
        for (int i = 1; i <= c_.iMaxId; ++i) {
            const PersonTableEntry& e = c_.entry(i);
            const int p = fathers ? e.iFather : e.iMother;
            if (c_.validId(p))
                kids[size_t(p)].push_back(i);
            else
                roots.push_back(i);
        }
        int clock = 0;
        std::vector<std::pair<int, size_t>> stack;  // person, next child
        for (int r : roots) {
            o.in[size_t(r)] = clock++;
            stack.push_back({r, 0});
            while (!stack.empty()) {
                auto& [id, next] = stack.back();
                if (next < kids[size_t(id)].size()) {
                    const int k = kids[size_t(id)][next++];
                    o.in[size_t(k)] = clock++;
                    stack.push_back({k, 0});
                } else {
                    o.out[size_t(id)] = clock++;
                    stack.pop_back();
                }
            }
        }
        return o;
    }

    bool reaches(int from, int anc) {
        // Most lineal pairs of one name are father and son, or mother and daughter.
        if (fathers_.inside(anc, from) || mothers_.inside(anc, from)) return true;
        if (tooYoung(anc, from)) return false;
        ++stamp_;
        std::vector<int> todo{from};
        while (!todo.empty()) {
            int id = todo.back();
            todo.pop_back();
            const PersonTableEntry& e = c_.entry(id);
            for (int p : {int(e.iFather), int(e.iMother)}) {
                if (!c_.validId(p) || mark_[size_t(p)] == stamp_) continue;
                if (p == anc) return true;
                mark_[size_t(p)] = stamp_;
                ++steps_;
                // Above anc's generation nobody has anc among his ancestors.
                if (!tooYoung(anc, p)) todo.push_back(p);
            }
        }
        return false;
    }

    Collection& c_;
    std::vector<Facts> facts_;
    std::vector<std::unique_ptr<std::array<std::string, 4>>> places_;
    std::unique_ptr<RecordBuffer> buf_;
    std::vector<std::vector<int>> spouses_, children_;
    std::vector<int> mark_, gen_;
    LineOrder fathers_, mothers_;
    int stamp_ = 0;
    long steps_ = 0;
};

int clampScore(int s) { return std::clamp(s, 0, 100); }

// Which pairs are compared at all. Persons meet in a block when they agree
// on a key: the sounds of surname and forename; the surname's sound, the
// year of birth and the forename's first letter and digits (a slip in the
// forename), or the forename's sound, the year and the surname's first
// letter and digits (a slip in the surname); the surname's sound and the
// forename's first letter for an initial; the surname's sound alone for a
// missing forename. A block of a few persons is compared pair by pair; in
// a larger one (thousands of one name) each person meets only his next
// neighbours in orders that put the copies of one person side by side (by
// birth, by death, by name), and by a date only those it allows, so the
// work grows with the persons and not with their pairs.
constexpr size_t kWholeBlock = 16;
constexpr size_t kNeighbours = 8;

bool initialOnly(const Facts& f) { return f.forename.size() <= 2; }

// The date of birth a life is sorted by, else of baptism; of death, else
// of burial.
const LifeDate& bornDate(const Facts& f) { return f.dates[0].value ? f.dates[0] : f.dates[1]; }
const LifeDate& diedDate(const Facts& f) { return f.dates[2].value ? f.dates[2] : f.dates[3]; }

bool datesAllow(const LifeDate& a, const LifeDate& b) {
    return a.value == 0 || b.value == 0 || (a.lo <= b.hi && b.lo <= a.hi);
}

std::string firstLetterAndDigits(const std::string& name, const std::string& digits) {
    return name.substr(0, 1) + digits;
}

class Candidates {
public:
    Candidates(const Collection& c, const Scorer& s) : s_(s) {
        for (int i = 1; i <= c.iMaxId; ++i) {
            if (!c.livePerson(i)) continue;
            const Facts& f = s.facts(i);
            if (f.surname.empty() && f.forename.empty()) continue;
            persons_.push_back(i);
        }
    }

    // Each pair once, a < b, in the order of their ids: a << 16 | b.
    std::vector<uint32_t> pairs() {
        auto facts = [this](int id) -> const Facts& { return s_.facts(id); };
        auto full = [&](int id) { return !initialOnly(facts(id)); };
        auto anyone = [](int) { return true; };
        auto initial = [&](int id) { return initialOnly(facts(id)) && !facts(id).forename.empty(); };
        auto noForename = [&](int id) { return facts(id).forename.empty(); };
        auto hash = [](const std::string& t) { return std::hash<std::string>{}(t); };
        auto born = [](const Facts& f) { return size_t(bornDate(f).year); };
        pass([&](const Facts& f) { return key(1, hash(f.surnameSound), hash(f.forenameSound)); }, full, anyone,
             {Order::Birth, Order::Death});
        pass(
            [&](const Facts& f) {
            return bornDate(f).value ? key(2, hash(f.surnameSound), born(f),
                                           hash(firstLetterAndDigits(f.forenameLetters, f.forenameDigits)))
                                     : 0;
            },
            full, anyone, {Order::Forename});
        pass(
            [&](const Facts& f) {
            return bornDate(f).value ? key(3, hash(f.forenameSound), born(f),
                                           hash(firstLetterAndDigits(f.surname, digitsOf(f.surname))))
                                     : 0;
            },
            full, anyone, {Order::Surname});
        pass([&](const Facts& f) { return key(4, hash(f.surnameSound), hash(f.forename.substr(0, 1))); },
             [&](int id) { return !noForename(id); }, initial, {Order::Birth});
        pass([&](const Facts& f) { return key(5, hash(f.surnameSound)); }, anyone, noForename, {Order::Birth});
        std::sort(out_.begin(), out_.end());
        out_.erase(std::unique(out_.begin(), out_.end()), out_.end());
        return std::move(out_);
    }

    static int first(uint32_t pair) { return int(pair >> 16); }
    static int second(uint32_t pair) { return int(pair & 0xFFFF); }

private:
    enum class Order { Birth, Death, Forename, Surname };

    // A block's key: a hash of the pass and the parts, never 0. Two keys
    // of one hash would only add pairs to compare.
    template <class... Parts>
    static size_t key(size_t pass, Parts... parts) {
        size_t h = pass;
        ((h ^= size_t(parts) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)), ...);
        return h | 1;
    }

    // The persons member() takes, blocked by key() (0 for none); only the
    // pairs of at least one person special() takes.
    template <class Key, class Member, class Special>
    void pass(const Key& key, const Member& member, const Special& special, std::initializer_list<Order> orders) {
        std::vector<std::pair<size_t, int>> keyed;
        for (int id : persons_) {
            if (!member(id)) continue;
            if (const size_t k = key(s_.facts(id))) keyed.push_back({k, id});
        }
        std::sort(keyed.begin(), keyed.end());
        std::vector<int> block;
        for (size_t i = 0; i < keyed.size();) {
            block.clear();
            size_t j = i;
            for (; j < keyed.size() && keyed[j].first == keyed[i].first; ++j) block.push_back(keyed[j].second);
            i = j;
            bool any = false;
            for (int id : block) any = any || special(id);
            if (any && block.size() > 1) compare(block, special, orders);
        }
    }

    void add(int a, int b) {
        out_.push_back(a < b ? uint32_t(a) << 16 | uint32_t(b) : uint32_t(b) << 16 | uint32_t(a));
    }

    template <class Special>
    void compare(std::vector<int>& block, const Special& special, std::initializer_list<Order> orders) {
        const size_t n = block.size();
        if (n <= kWholeBlock) {
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j)
                    if (special(block[i]) || special(block[j])) add(block[i], block[j]);
            return;
        }
        std::vector<int> sorted;
        for (Order order : orders) {
            // Persons without the date the order sorts by meet their others
            // in the first order only.
            sorted.clear();
            for (int id : block)
                if (order == *orders.begin() || !sortedDate(order, id) || sortedDate(order, id)->value)
                    sorted.push_back(id);
            std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return before(order, a, b); });
            // The next neighbours the date allows, a few places further at
            // most; the earlier ones met this one from their side.
            for (size_t i = 0; i < sorted.size(); ++i) {
                const LifeDate* di = sortedDate(order, sorted[i]);
                size_t met = 0;
                for (size_t j = i + 1; j < sorted.size() && j <= i + 2 * kNeighbours && met < kNeighbours; ++j) {
                    const LifeDate* dj = sortedDate(order, sorted[j]);
                    // Sorted by year: a date after the last year this one
                    // allows, by more than any date's leeway, ends the search.
                    if (di && di->value && dj->value && dj->year - 60 > di->hi) break;
                    if (!special(sorted[i]) && !special(sorted[j])) continue;
                    if (di && !datesAllow(*di, *dj)) continue;
                    add(sorted[i], sorted[j]);
                    ++met;
                }
            }
        }
    }

    // The date an order sorts by (nullptr: by a name).
    const LifeDate* sortedDate(Order order, int id) const {
        const Facts& f = s_.facts(id);
        switch (order) {
            case Order::Birth: return &bornDate(f);
            case Order::Death: return &diedDate(f);
            default: return nullptr;
        }
    }

    // By the sorted year (the unknown first), the other year, the forename
    // (or the surname) and the middle name, then the ids: the same order on
    // every run.
    bool before(Order order, int a, int b) const {
        const Facts &x = s_.facts(a), &y = s_.facts(b);
        auto years = [&](const Facts& f) {
            switch (order) {
                case Order::Birth: return std::pair(bornDate(f).year, diedDate(f).year);
                case Order::Death: return std::pair(diedDate(f).year, bornDate(f).year);
                default: return std::pair(0, 0);
            }
        };
        if (years(x) != years(y)) return years(x) < years(y);
        const bool bySurname = order == Order::Surname;
        if (int k = (bySurname ? x.surname : x.forename).compare(bySurname ? y.surname : y.forename)) return k < 0;
        if (int k = x.middle.compare(y.middle)) return k < 0;
        return a < b;
    }

    const Scorer& s_;
    std::vector<int> persons_;
    std::vector<uint32_t> out_;
};

std::string pairName(const Collection& c, int id) {
    return foldName(fieldText(c.entry(id).szSurname)) + " " + foldName(fieldText(c.entry(id).szForename));
}

// The pairs scored so far. A pair's own score (names, dates, places) stays;
// what its relatives add grows as more of their pairs are found.
class PairTable {
public:
    struct Pair {
        int a = 0, b = 0;
        int own = 0;    // kRuledOut: compared and ruled out
        int score = 0;  // own and relatives
        bool supports = false, expanded = false;
        int8_t usable = -1;  // -1 not yet asked: not lineal, not "not the same"
    };

    Pair* find(int a, int b) {
        if (a > b) std::swap(a, b);
        auto it = index_.find(key(a, b));
        return it == index_.end() ? nullptr : &pairs_[it->second];
    }
    void add(const Pair& p) {
        if (indexed_) index_.emplace(key(p.a, p.b), uint32_t(pairs_.size()));
        pairs_.push_back(p);
    }
    // find() works from here on; before, pairs are only added (the blocks
    // never meet a pair twice).
    void buildIndex() {
        indexed_ = true;
        index_.clear();
        index_.reserve(pairs_.size());
        for (size_t i = 0; i < pairs_.size(); ++i) index_.emplace(key(pairs_[i].a, pairs_[i].b), uint32_t(i));
    }
    std::vector<Pair>& pairs() { return pairs_; }
    bool supports(int a, int b) {
        if (a == b) return true;
        const Pair* p = find(a, b);
        return p && p->supports;
    }
    // Keeps the best n pairs (by score, then ids).
    void keepBest(size_t n) {
        if (pairs_.size() <= n) return;
        std::nth_element(pairs_.begin(), pairs_.begin() + long(n), pairs_.end(), [](const Pair& x, const Pair& y) {
            if (x.score != y.score) return x.score > y.score;
            return std::pair(x.a, x.b) < std::pair(y.a, y.b);
        });
        pairs_.resize(n);
        if (indexed_) buildIndex();
    }

private:
    static uint32_t key(int a, int b) { return uint32_t(a) << 16 | uint32_t(b); }
    std::vector<Pair> pairs_;
    std::unordered_map<uint32_t, uint32_t> index_;
    bool indexed_ = false;
};

// Rounds of relatives' evidence at most; each usually adds a generation.
constexpr int kMaxRelativeRounds = 8;

}  // namespace

int duplicateScore(Collection& c, int a, int b) {
    if (a == b || !c.livePerson(a) || !c.livePerson(b)) return kRuledOut;
    Scorer s(c);
    int score = s.ownScore(a, b);
    if (score == kRuledOut || s.lineal(a, b)) return kRuledOut;
    return clampScore(score + s.placeScore(a, b) + s.relativesScore(a, b, [](int p, int q) { return p == q; }));
}

std::vector<DuplicatePair> findDuplicates(Collection& c, int threshold, const NotSamePairs& notSame,
                                          const DuplicatesProgress& progress, DuplicatesWork* work) {
    Scorer s(c);
    // Pairs below both the threshold and the support score can only gain
    // through their relatives' pairs; those are scored when found.
    const int floor = std::min(threshold, kSupportScore);
    PairTable table;
    long comparisons = 0;
    // Whether a person is in a pair that speaks: most relatives are not, and
    // need no look-up.
    std::vector<char> speaks(size_t(c.iMaxId) + 1, 0);
    auto matched = [&](int p, int q) {
        return p == q || (speaks[size_t(p)] && speaks[size_t(q)] && table.supports(p, q));
    };
    // A pair's score without its places, and then with them: the places
    // are read for the pairs that may need them, many at a time.
    // Before the rounds no pair speaks for another: a relative is matched
    // only by himself.
    auto scoreOwn = [&](int a, int b, bool rounds) {
        ++comparisons;
        PairTable::Pair p{std::min(a, b), std::max(a, b), s.ownScore(a, b)};
        if (p.own != kRuledOut)
            p.score = p.own + (rounds ? s.relativesScore(a, b, matched)
                                      : s.relativesScore(a, b, [](int x, int y) { return x == y; }));
        return p;
    };
    auto addPlaces = [&](std::vector<PairTable::Pair>& pairs) {
        std::vector<int> ids;
        for (const PairTable::Pair& p : pairs)
            if (p.own != kRuledOut) ids.push_back(p.a), ids.push_back(p.b);
        s.readPlaces(std::move(ids));
        for (PairTable::Pair& p : pairs)
            if (p.own != kRuledOut) {
                const int places = s.placeScore(p.a, p.b);
                p.own += places, p.score += places;
            }
    };
    // A family of thousands of one name keeps only what a person can read.
    constexpr size_t kMaxScored = 2 * kMaxDuplicatePairs;
    const std::vector<uint32_t> candidates = Candidates(c, s).pairs();
    const int total = int(c.iMaxId);
    std::vector<PairTable::Pair> near;
    auto keepNear = [&] {
        addPlaces(near);
        for (const PairTable::Pair& p : near)
            if (p.score >= floor) table.add(p);
        near.clear();
        if (table.pairs().size() >= kMaxScored) table.keepBest(kMaxScored);
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        PairTable::Pair p = scoreOwn(Candidates::first(candidates[i]), Candidates::second(candidates[i]), false);
        if (p.own != kRuledOut && p.score + Scorer::kMaxPlaceScore >= floor) near.push_back(p);
        if (near.size() >= kMaxScored) keepNear();
        if (progress && i % 4096 == 4095) progress(int(long(i) * total / long(candidates.size())), total);
    }
    keepNear();
    table.keepBest(kMaxScored);
    table.buildIndex();

    auto usable = [&](PairTable::Pair& p) {
        if (p.usable < 0) p.usable = !notSame.contains(c, p.a, p.b) && !s.lineal(p.a, p.b);
        return p.usable == 1;
    };
    // The relatives of a pair found are compared too, whatever their
    // blocks ("Son 1" and a copy typed "So 1").
    std::vector<std::pair<int, int>> met;
    auto meet = [&](int x, int y) {
        if (x == y || !c.livePerson(x) || !c.livePerson(y) || table.find(x, y) || !s.mayBeOne(x, y)) return;
        met.push_back({std::min(x, y), std::max(x, y)});
    };
    auto expand = [&](int a, int b) {
        const PersonTableEntry& x = c.entry(a);
        const PersonTableEntry& y = c.entry(b);
        meet(x.iFather, y.iFather);
        meet(x.iMother, y.iMother);
        for (int p : s.spouses(a))
            for (int q : s.spouses(b)) meet(p, q);
        for (int p : s.children(a))
            for (int q : s.children(b)) meet(p, q);
    };
    // Each round lets the pairs found so far speak for their relatives'
    // pairs, until no pair is found that was not before. Scores only grow,
    // so the rounds end.
    for (int round = 0; round < kMaxRelativeRounds; ++round) {
        bool more = false;
        for (PairTable::Pair& p : table.pairs())
            if (!p.supports && p.own != kRuledOut && p.score >= kSupportScore && usable(p)) {
                p.supports = more = true;
                speaks[size_t(p.a)] = speaks[size_t(p.b)] = 1;
            }
        if (!more) break;
        std::vector<std::pair<int, int>> speaking;
        for (size_t i = 0; i < table.pairs().size(); ++i) {
            PairTable::Pair& p = table.pairs()[i];
            if (!p.supports || p.expanded) continue;
            p.expanded = true;
            speaking.push_back({p.a, p.b});
            expand(p.a, p.b);
        }
        std::sort(met.begin(), met.end());
        met.erase(std::unique(met.begin(), met.end()), met.end());
        std::vector<PairTable::Pair> found;
        for (const auto& [x, y] : met) found.push_back(scoreOwn(x, y, true));
        met.clear();
        addPlaces(found);
        for (const PairTable::Pair& p : found) table.add(p);
        // Only the pairs whose parents, spouses or children are among the
        // pairs that speak now score anew.
        auto rescore = [&](int x, int y) {
            if (x == y || !c.validId(x) || !c.validId(y)) return;
            PairTable::Pair* p = table.find(x, y);
            if (p && p->own != kRuledOut) p->score = p->own + s.relativesScore(p->a, p->b, matched);
        };
        for (const auto& [a, b] : speaking) {
            const PersonTableEntry& x = c.entry(a);
            const PersonTableEntry& y = c.entry(b);
            for (int p : {int(x.iFather), int(x.iMother)})
                for (int q : {int(y.iFather), int(y.iMother)}) rescore(p, q);
            for (int p : s.spouses(a))
                for (int q : s.spouses(b)) rescore(p, q);
            for (int p : s.children(a))
                for (int q : s.children(b)) rescore(p, q);
        }
    }

    // A pair is not offered when each of its persons is held more strongly
    // to be somebody else: where names repeat down the generations a man
    // looks like the copy of his son, and the son is the better match.
    struct Best {
        int score = -1, with = 0, second = -1;
    };
    std::vector<Best> best(size_t(c.iMaxId) + 1);
    auto note = [&](int id, int with, int score) {
        Best& b = best[size_t(id)];
        if (score > b.score) {
            b.second = b.score;
            b.score = score, b.with = with;
        } else if (score > b.second) {
            b.second = score;
        }
    };
    for (PairTable::Pair& p : table.pairs())
        if (p.supports) note(p.a, p.b, p.score), note(p.b, p.a, p.score);
    auto betterElsewhere = [&](int id, int with, int score) {
        const Best& b = best[size_t(id)];
        return (b.with == with ? b.second : b.score) > score;
    };
    std::vector<DuplicatePair> out;
    for (PairTable::Pair& p : table.pairs())
        if (p.own != kRuledOut && p.score >= threshold && usable(p) &&
            !(betterElsewhere(p.a, p.b, p.score) && betterElsewhere(p.b, p.a, p.score)))
            out.push_back({p.a, p.b, clampScore(p.score)});
    auto better = [](const DuplicatePair& x, const DuplicatePair& y) {
        if (x.score != y.score) return x.score > y.score;
        return std::pair(x.a, x.b) < std::pair(y.a, y.b);
    };
    if (out.size() > kMaxDuplicatePairs) {
        std::nth_element(out.begin(), out.begin() + long(kMaxDuplicatePairs), out.end(), better);
        out.resize(kMaxDuplicatePairs);
    }
    std::sort(out.begin(), out.end(), better);
    if (work) work->ancestorSteps = s.ancestorSteps(), work->comparisons = comparisons;
    if (progress) progress(total, total);
    return out;
}

std::string lifeYearsText(const PersonTableEntry& e) {
    std::string born = yearText(e.dtBirth), died = yearText(e.dtDeath);
    return born.empty() && died.empty() ? std::string() : born + "\x96" + died;
}

std::string duplicatePersonText(const Collection& c, int id) {
    std::string name = getname(c, id, false, MiddleFull, false);
    // getname leaves the blank between the names of a person without any.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    std::string years = lifeYearsText(c.entry(id));
    return std::to_string(id) + " " + (name.empty() ? "(no name)" : name) + (years.empty() ? "" : " (" + years + ")");
}

bool isAncestor(const Collection& c, int anc, int id) {
    std::vector<char> seen(size_t(c.iMaxId) + 1, 0);
    std::vector<int> todo{id};
    while (!todo.empty()) {
        const PersonTableEntry& e = c.entry(todo.back());
        todo.pop_back();
        for (int p : {int(e.iFather), int(e.iMother)}) {
            if (!c.validId(p) || seen[size_t(p)]) continue;
            if (p == anc) return true;
            seen[size_t(p)] = 1;
            todo.push_back(p);
        }
    }
    return false;
}

void NotSamePairs::add(const Collection& c, int a, int b) {
    if (a > b) std::swap(a, b);
    remove(a, b);
    pairs_.insert({a, b, pairName(c, a), pairName(c, b)});
}

void NotSamePairs::remove(int a, int b) {
    if (a > b) std::swap(a, b);
    pairs_.erase({a, b, {}, {}});
}

bool NotSamePairs::contains(const Collection& c, int a, int b) const {
    if (a > b) std::swap(a, b);
    auto it = pairs_.find({a, b, {}, {}});
    return it != pairs_.end() && c.validId(a) && c.validId(b) && it->nameA == pairName(c, a) &&
           it->nameB == pairName(c, b);
}

std::string NotSamePairs::text() const {
    std::string out;
    for (const Pair& p : pairs_)
        out += std::to_string(p.a) + "\t" + std::to_string(p.b) + "\t" + p.nameA + "\t" + p.nameB + "\n";
    return out;
}

NotSamePairs NotSamePairs::parse(std::string_view text) {
    NotSamePairs out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> cols;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            cols.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (cols.size() != 4) continue;
        int a = 0, b = 0;
        auto ra = std::from_chars(cols[0].data(), cols[0].data() + cols[0].size(), a);
        auto rb = std::from_chars(cols[1].data(), cols[1].data() + cols[1].size(), b);
        if (ra.ec != std::errc() || rb.ec != std::errc() || ra.ptr != cols[0].data() + cols[0].size() ||
            rb.ptr != cols[1].data() + cols[1].size() || a < 1 || b < 1 || a > kMaxPersonId || b > kMaxPersonId ||
            a == b)
            continue;
        if (a > b) std::swap(a, b), std::swap(cols[2], cols[3]);
        out.pairs_.insert({a, b, std::string(cols[2]), std::string(cols[3])});
    }
    return out;
}

NotSamePairs readNotSamePairs(FileSystem& files, const std::string& path) {
    std::optional<std::string> text = readSideFile(files, path);
    return text ? NotSamePairs::parse(*text) : NotSamePairs{};
}

bool writeNotSamePairs(FileSystem& files, const std::string& path, const NotSamePairs& pairs) {
    return writeSideFile(files, path, pairs.text());
}

}  // namespace kh
