#include "core/duplicates/duplicates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>

#include "core/data/side_file.h"
#include "core/dates/date.h"
#include "core/duplicates/name_match.h"

namespace kh {

namespace {

constexpr int kRuledOut = -1;

// The events that describe a life; marriage and divorce belong to a couple.
constexpr Event kLifeEvents[] = {Event::Birth, Event::Baptism, Event::Death, Event::Burial};

// The years a stored date allows, and how precise it is.
struct YearSpan {
    int lo = 0, hi = 0;
    bool exactDay = false;
};

YearSpan yearSpan(DateValue v) {
    int y = dateYear(v);
    switch (dateDay(v)) {
        case DateCirca: return {y - 5, y + 5, false};
        case DateBefore: return {y - 60, y, false};
        case DateAfter: return {y, y + 60, false};
        default: break;
    }
    bool exactDay = dateDay(v) >= 1 && dateDay(v) <= 31 && dateMonth(v) >= 1 && dateMonth(v) <= 12;
    // A typed or copied year may be a year off (a date read from a
    // register, a dual year): one year either way still matches.
    return {y - 1, y + 1, exactDay};
}

// How two dates of the same event agree: a full date equal in every part
// counts most; any overlap of the years they allow counts a little; dates
// that cannot be the same event count against the pair.
int dateScore(DateValue a, DateValue b) {
    if (!datePresent(a) || !datePresent(b)) return 0;
    if (a == b) return yearSpan(a).exactDay ? 15 : 10;
    YearSpan sa = yearSpan(a), sb = yearSpan(b);
    if (sa.hi < sb.lo || sb.hi < sa.lo) return -25;
    if (dateYear(a) == dateYear(b)) return 10;
    return 5;
}

struct Facts {
    std::string surname, forename, middle, surnameSound, forenameSound;
};

// At most one letter added, left out, changed or two swapped ("Maaria",
// "Waldrdaa"): the typing slips of a copied record.
std::string digitsOf(const std::string& s) {
    std::string d;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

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

int forenameScore(const Facts& a, const Facts& b) {
    if (a.forename.empty() || b.forename.empty()) return 0;
    if (a.forename == b.forename) return 25;
    const std::string& s = a.forename.size() < b.forename.size() ? a.forename : b.forename;
    const std::string& l = a.forename.size() < b.forename.size() ? b.forename : a.forename;
    // An initial, or a name cut short ("Wm", "Eliz" are in the short forms).
    if (l.compare(0, s.size(), s) == 0) return 12;
    if (a.forenameSound == b.forenameSound || oneSlipApart(a.forename, b.forename)) return 12;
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

bool sameName(const Facts& a, const Facts& b) {
    return !a.forename.empty() && a.forename == b.forename && a.surname == b.surname;
}

// The sound of a name, with the digits it has: "Child 2" and "Child 3" are
// other names, though Soundex hears letters only.
std::string sound(const std::string& folded) { return soundex(folded) + digitsOf(folded); }

bool knownSex(char s) { return s == 'M' || s == 'F'; }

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

    // Everything the table holds; kRuledOut for a pair that cannot be one
    // person whatever the records say.
    int tableScore(int a, int b) const {
        const PersonTableEntry& x = c_.entry(a);
        const PersonTableEntry& y = c_.entry(b);
        if (knownSex(x.cSex) && knownSex(y.cSex) && x.cSex != y.cSex) return kRuledOut;
        for (int s : spouses_[size_t(a)])
            if (s == b) return kRuledOut;
        const Facts& fa = facts(a);
        const Facts& fb = facts(b);
        int score = surnameScore(fa, fb) + forenameScore(fa, fb) + middleScore(fa, fb);
        for (Event e : kLifeEvents) score += dateScore(x.date(e), y.date(e));
        score += relativeScore(x.iFather, y.iFather) + relativeScore(x.iMother, y.iMother);
        score += sameNamed(spouses_[size_t(a)], spouses_[size_t(b)]);
        score += sameNamed(children_[size_t(a)], children_[size_t(b)]);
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
        return f;
    }

    // Parents of the same name support the pair; parents of clearly other
    // names speak against it.
    int relativeScore(int p, int q) const {
        if (!c_.livePerson(p) || !c_.livePerson(q)) return 0;
        if (p == q) return 10;
        const Facts& fp = facts(p);
        const Facts& fq = facts(q);
        if (sameName(fp, fq)) return 12;
        if (surnameScore(fp, fq) + forenameScore(fp, fq) < 0) return -10;
        return 0;
    }

    // A spouse or a child in common, or of the same name in both lists.
    int sameNamed(const std::vector<int>& as, const std::vector<int>& bs) const {
        for (int s : as)
            for (int t : bs) {
                if (s == t) return 10;
                if (sameName(facts(s), facts(t))) return 12;
            }
        return 0;
    }

    const std::array<std::string, 4>& places(int id) {
        auto& slot = places_[size_t(id)];
        if (!slot) {
            slot = std::make_unique<std::array<std::string, 4>>();
            auto buf = newRecordBuffer();
            if (readkdf(c_, *buf, id) == 1) {
                PersonRecord r(*buf);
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
    std::vector<std::vector<int>> spouses_, children_;
    std::vector<int> mark_, gen_;
    LineOrder fathers_, mothers_;
    int stamp_ = 0;
    long steps_ = 0;
};

int clampScore(int s) { return std::clamp(s, 0, 100); }

// Persons compared with each other: the same sound of the surname and of
// the full forename. A forename of one or two letters (an initial) is
// compared with every forename of that surname.
std::string blockKey(const Facts& f) { return f.surnameSound + "|" + f.forenameSound; }
bool initialOnly(const Facts& f) { return f.forename.size() <= 2; }

std::string pairName(const Collection& c, int id) {
    return foldName(fieldText(c.entry(id).szSurname)) + " " + foldName(fieldText(c.entry(id).szForename));
}

}  // namespace

int duplicateScore(Collection& c, int a, int b) {
    if (a == b || !c.livePerson(a) || !c.livePerson(b)) return kRuledOut;
    Scorer s(c);
    int score = s.tableScore(a, b);
    if (score == kRuledOut || s.lineal(a, b)) return kRuledOut;
    return clampScore(score + s.placeScore(a, b));
}

std::vector<DuplicatePair> findDuplicates(Collection& c, int threshold, const NotSamePairs& notSame,
                                          const DuplicatesProgress& progress, DuplicatesWork* work) {
    Scorer s(c);
    std::map<std::string, std::vector<int>> blocks, surnames;
    std::map<std::string, std::vector<int>> initials;
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i)) continue;
        const Facts& f = s.facts(i);
        if (f.surname.empty() && f.forename.empty()) continue;
        if (initialOnly(f))
            initials[f.surnameSound].push_back(i);
        else
            blocks[blockKey(f)].push_back(i);
        surnames[f.surnameSound].push_back(i);
    }
    std::vector<DuplicatePair> out;
    auto better = [](const DuplicatePair& x, const DuplicatePair& y) {
        if (x.score != y.score) return x.score > y.score;
        return std::pair(x.a, x.b) < std::pair(y.a, y.b);
    };
    // Only the best pairs are kept, so a family of thousands of one name
    // needs no more memory than a list a person can read.
    auto trim = [&] {
        if (out.size() <= kMaxDuplicatePairs) return;
        std::nth_element(out.begin(), out.begin() + long(kMaxDuplicatePairs), out.end(), better);
        out.resize(kMaxDuplicatePairs);
    };
    auto consider = [&](int a, int b) {
        if (a > b) std::swap(a, b);
        int score = s.tableScore(a, b);
        if (score == kRuledOut || score + Scorer::kMaxPlaceScore < threshold) return;
        score = clampScore(score + s.placeScore(a, b));
        if (score < threshold || notSame.contains(c, a, b) || s.lineal(a, b)) return;
        out.push_back({a, b, score});
        if (out.size() >= 2 * kMaxDuplicatePairs) trim();
    };
    const int total = int(c.iMaxId);
    int done = 0;
    auto step = [&](size_t persons) {
        done += int(persons);
        if (progress) progress(std::min(done, total), total);
    };
    for (const auto& [key, ids] : blocks) {
        for (size_t i = 0; i < ids.size(); ++i) {
            for (size_t j = i + 1; j < ids.size(); ++j) consider(ids[i], ids[j]);
            if (i % 64 == 63) step(64);
        }
        step(ids.size() % 64);
    }
    for (const auto& [sound, ids] : initials) {
        const std::vector<int>& all = surnames[sound];
        for (int a : ids)
            for (int b : all)
                // Two initials meet once, from the smaller id.
                if (b != a && (!initialOnly(s.facts(b)) || a < b)) consider(a, b);
        step(ids.size());
    }
    trim();
    std::sort(out.begin(), out.end(), better);
    if (work) work->ancestorSteps = s.ancestorSteps();
    if (progress) progress(total, total);
    return out;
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
