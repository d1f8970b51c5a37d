/*
 * Works out how two people in a collection are related, by blood, marriage or step, and puts each
 * relation into English words. An engine indexes the whole collection, walks up once from person a
 * in prepare(), and then relate(b) walks up from b and compares the two sets of ancestors.
 * Marriage and step relations reuse that blood comparison, run from a spouse instead of the
 * person. relationships() answers for one pair, while kinship() gathers a wide list of candidates
 * around a and lets relate() decide on each. prepare() must come before relate(), which overwrites
 * walk buffers kept between calls.
 */
#include "core/kinship/kinship.h"

#include <algorithm>
#include <tuple>

namespace kh {

namespace {

// Anything but M or F becomes '?', for which pick() takes the neutral word.
char sexOf(const Collection& c, int id) {
    char s = c.entry(id).cSex;
    return s == 'M' || s == 'F' ? s : '?';
}

std::string pick(char sex, const char* m, const char* f, const char* u) { return sex == 'M' ? m : sex == 'F' ? f : u; }

std::string ordinalNumber(int n) {
    const char* suffix = "th";
    // Numbers ending in 11, 12 or 13 keep "th": 112 % 100 is 12, so it gives 112th, while 22 gives
    // 22nd.
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// n must not be negative. Entry 0 is a blank that lines the words up with their numbers;
// bloodWords() passes degrees from 1 up. Ten is the last word spelled out, so 11 gives 11th.
std::string cousinOrdinal(int n) {
    static const char* const kWords[] = {"",      "first",   "second", "third", "fourth", "fifth",
                                         "sixth", "seventh", "eighth", "ninth", "tenth"};
    return n <= 10 ? kWords[n] : ordinalNumber(n);
}

std::string removed(int n) {
    static const char* const kWords[] = {"",           "once",      "twice",       "three times", "four times",
                                         "five times", "six times", "seven times", "eight times", "nine times",
                                         "ten times"};
    return std::string(n <= 10 ? kWords[n] : std::to_string(n) + " times") + " removed";
}

// "", "great-", "2nd great-", "3rd great-" ...
std::string greats(int n) {
    // Zero is an ordinary input: bloodWords() passes the generations less an offset, so a
    // grandparent arrives as 2 - 2 = 0 and takes no prefix.
    if (n <= 0) return "";
    if (n == 1) return "great-";
    return ordinalNumber(n) + " great-";
}

// The one-word relations take "step" and "half-" without a hyphen's help.
bool oneWord(const std::string& w) {
    for (const char* s : {"father", "mother", "parent", "son", "daughter", "child", "brother", "sister", "sibling"})
        if (w == s) return true;
    return false;
}
// Gives "stepfather" but "step-grandfather".
std::string step(const std::string& w) { return (oneWord(w) ? "step" : "step-") + w; }

// Children and wives of every person, each in one flat array.
struct Adjacency {
    // The items of person id run from items[start[id]] up to, but not including, items[start[id +
    // 1]]. That is why start has one entry more than there are ids; two equal neighbours mean an
    // empty list.
    std::vector<int> start, items;
    std::pair<const int*, const int*> of(int id) const {
        return {items.data() + start[size_t(id)], items.data() + start[size_t(id) + 1]};
    }
};

// Counts first, then fills. With iMaxId 3 and person 3 the child of 1 and 2, the counts land in
// start[2] and start[3], the running sum makes start 0, 0, 1, 2, 2, and both slices hold one item,
// 3. links runs twice per person and must report the same targets both times, each within 0 to
// iMaxId, or the fill would leave its slice.
template <class Links>
Adjacency buildAdjacency(const Collection& c, Links links) {
    Adjacency a;
    const size_t n = size_t(c.iMaxId) + 1;
    a.start.assign(n + 1, 0);
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i)) continue;
        links(i, [&](int to) { ++a.start[size_t(to) + 1]; });
    }
    for (size_t i = 1; i <= n; ++i) a.start[i] += a.start[i - 1];
    a.items.resize(size_t(a.start[n]));
    // Next free slot of each slice, in a copy because start itself must keep the slice bounds.
    // Persons are taken by rising id, so each slice ends up sorted.
    std::vector<int> fill(a.start.begin(), a.start.end() - 1);
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i)) continue;
        links(i, [&](int to) { a.items[size_t(fill[size_t(to)]++)] = i; });
    }
    return a;
}

// Breadth-first walk up from one person: every ancestor with its shortest
// distance and the child below it on one shortest path. Reused across walks
// by stamping, so a walk costs only what it visits.
struct UpSearch {
    int start = 0;
    // A person belongs to the current walk when its mark equals epoch. For everyone else dist and
    // prev are left over from earlier walks, so has() must be checked before reading them.
    std::vector<uint32_t> mark;
    std::vector<int> dist, prev;
    // Both the queue of run() and its result: the start comes first, then ancestors by rising
    // distance.
    std::vector<int> order;
    uint32_t epoch = 0;

    explicit UpSearch(size_t n) : mark(n, 0), dist(n, 0), prev(n, 0) {}
    // Means something only after a run(), since marks and epoch both begin at 0.
    bool has(int id) const { return mark[size_t(id)] == epoch; }
    void run(const Collection& c, int s) {
        // When the counter wraps to 0, old marks could match a new epoch, so they are cleared and
        // counting restarts at 1.
        if (++epoch == 0) {
            std::fill(mark.begin(), mark.end(), 0);
            epoch = 1;
        }
        start = s;
        order.clear();
        visit(s, 0, 0);
        // Goes by index and not by iterator, because visit() appends to order during the loop and
        // may move its storage.
        for (size_t i = 0; i < order.size(); ++i) {
            const int x = order[i];
            const PersonTableEntry& e = c.entry(x);
            for (int p : {int(e.iFather), int(e.iMother)})
                if (c.livePerson(p) && !has(p)) visit(p, dist[size_t(x)] + 1, x);
        }
    }

private:
    // Marks a person when queued, not when expanded, so an ancestor reached through two lines
    // enters once, with the shorter distance. A from of 0 marks the start and ends every walk
    // along prev.
    void visit(int id, int d, int from) {
        mark[size_t(id)] = epoch;
        dist[size_t(id)] = d;
        prev[size_t(id)] = from;
        order.push_back(id);
    }
};

// dA and dB are the generations from the first and the second person up to the common ancestor; 0
// means that person is the ancestor. path runs from the first person over ancestors[0] down to the
// second, both ends included.
struct BloodLink {
    int dA = 0, dB = 0;
    bool half = false;
    std::vector<PersonId> ancestors, path;
};

// Holds the indexes and walk buffers for one collection, which it keeps by reference and which
// must outlive it unchanged. Building it scans everybody, so one engine should serve all questions
// about the same a.
class Engine {
public:
    explicit Engine(const Collection& c)
        : c_(c),
          n_(size_t(c.iMaxId) + 1),
          children_(buildAdjacency(
              c,
              [&](int i, auto add) {
        // A child whose two parent fields name the same person is listed once, not twice.
        const PersonTableEntry& e = c.entry(i);
        if (c.livePerson(e.iFather)) add(e.iFather);
        if (c.livePerson(e.iMother) && e.iMother != e.iFather) add(e.iMother);
              })),
    wives_(buildAdjacency(
        c,
        [&](int i, auto add) {
        // The marriage is stored on the wife's entry, so this index turns it round to find wives
        // from the husband. Someone entered as their own husband is ignored.
        int h = c.entry(i).iHusband;
        if (c.livePerson(h) && h != i) add(h);
        })),
    sa_(n_), sb_(n_), sx_(n_) {}

    // Walks up from a once for every b related to it.
    void prepare(int a) {
        a_ = a;
        sa_.run(c_, a);
        spouseSearch_.clear();
        for (int t : spouses(a)) {
            // Each spouse gets a walk of its own, because relate() needs them all for every b.
            spouseSearch_.push_back(std::make_unique<UpSearch>(n_));
            spouseSearch_.back()->run(c_, t);
        }
    }

    std::vector<Relationship> relate(int b);

    const Adjacency& children() const { return children_; }
    std::vector<int> spouses(int p) const {
        std::vector<int> s;
        // Looks both ways: the husband in p's own entry, then everyone who names p as husband.
        int h = c_.entry(p).iHusband;
        if (c_.livePerson(h) && h != p) s.push_back(h);
        auto [w, end] = wives_.of(p);
        for (; w != end; ++w) s.push_back(*w);
        return s;
    }
    const UpSearch& upFromA() const { return sa_; }
    const std::vector<std::unique_ptr<UpSearch>>& upFromSpouses() const { return spouseSearch_; }

private:
    std::vector<BloodLink> blood(const UpSearch& x, const UpSearch& y) const;
    bool hasParent(int child, int p) const {
        const PersonTableEntry& e = c_.entry(child);
        return p != 0 && (e.iFather == p || e.iMother == p);
    }
    // p must be one of the child's parents. The result is 0 when the other one is absent or not a
    // live person.
    int otherParent(int child, int p) const {
        const PersonTableEntry& e = c_.entry(child);
        int o = e.iFather == p ? e.iMother : e.iFather;
        return c_.livePerson(o) ? o : 0;
    }
    void addSpouse(int b, std::vector<Relationship>& out) const;
    void addStepSiblings(int b, std::vector<Relationship>& out) const;

    // Members are initialised in this order, so n_ has to stay ahead of the walk buffers sized
    // from it.
    const Collection& c_;
    size_t n_;
    Adjacency children_, wives_;
    UpSearch sa_, sb_, sx_;
    std::vector<std::unique_ptr<UpSearch>> spouseSearch_;
    int a_ = 0;
};

// A common ancestor is lowest when both persons reach it by a path that
// meets no other common ancestor on the way. A child of it that is an
// ancestor of x but not of y (or x itself) starts such a path on x's side,
// and the shortest walk up to that child already avoids y's ancestors, so
// the clean distances come from the two walks without a walk per ancestor.
std::vector<BloodLink> Engine::blood(const UpSearch& x, const UpSearch& y) const {
    struct Lca {
        int id, dA, dB;
        std::vector<int> kidsA, kidsB;
    };
    const int a = x.start, b = y.start;
    std::vector<Lca> lcas;
    if (a == b) return {};
    // Gives the clean distance from self up to anc and collects the children of anc that achieve
    // it. 0 means self is anc, with no child to collect; -1 means every way up meets another
    // common ancestor first.
    auto side = [&](int anc, const UpSearch& own, const UpSearch& other, int self, std::vector<int>& kids) {
        if (anc == self) return 0;
        int best = -1;
        auto [k, end] = children_.of(anc);
        for (; k != end; ++k) {
            // The child may be self even when self is also an ancestor of the other person. If b
            // is the child of a and of a's sibling, the shared parents still count, and a is found
            // as uncle or aunt besides being a parent.
            if (!own.has(*k) || (other.has(*k) && *k != self)) continue;
            // One step more than the child's own distance: for siblings the child is the person
            // itself, 0 + 1 = 1; for first cousins it is a parent, 1 + 1 = 2.
            int d = own.dist[size_t(*k)] + 1;
            if (best < 0 || d < best) {
                best = d;
                kids.clear();
            }
            if (d == best) kids.push_back(*k);
        }
        return best;
    };
    for (int anc : y.order) {
        if (!x.has(anc)) continue;
        Lca l{anc, 0, 0, {}, {}};
        if ((l.dA = side(anc, x, y, a, l.kidsA)) < 0) continue;
        if ((l.dB = side(anc, y, x, b, l.kidsB)) < 0) continue;
        lcas.push_back(std::move(l));
    }
    // Nearest first, with the id as tie-break so that the result does not depend on walk order.
    // Partners with equal distances therefore meet in the search for couples below.
    std::sort(lcas.begin(), lcas.end(),
              [](const Lca& p, const Lca& q) { return std::tie(p.dA, p.dB, p.id) < std::tie(q.dA, q.dB, q.id); });

    // Joins the two half paths. Following prev from kA leads down to x's start, so that part is
    // reversed; the part from kB already runs the right way. For an uncle a, his parent g, sibling
    // s and nephew b the result is a, g, s, b. A child of 0 adds nothing, as when one person is
    // the ancestor.
    auto pathVia = [&](int anc, int kA, int kB) {
        std::vector<PersonId> path;
        for (int v = kA; v != 0; v = x.prev[size_t(v)]) path.push_back(PersonId(v));
        std::reverse(path.begin(), path.end());
        path.push_back(PersonId(anc));
        for (int v = kB; v != 0; v = y.prev[size_t(v)]) path.push_back(PersonId(v));
        return path;
    };

    std::vector<BloodLink> links;
    // Set once an ancestor is reported, so the second partner of a couple does not yield the same
    // relation again.
    std::vector<char> used(lcas.size(), 0);
    for (size_t i = 0; i < lcas.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        const Lca& l = lcas[i];
        BloodLink link;
        link.dA = l.dA;
        link.dB = l.dB;
        int kA = l.kidsA.empty() ? 0 : l.kidsA[0], kB = l.kidsB.empty() ? 0 : l.kidsB[0];
        link.ancestors = {PersonId(l.id)};
        if (l.dA > 0 && l.dB > 0) {
            // The couple: the other parent of a child on each side, itself
            // a lowest common ancestor at the same distances.
            bool couple = false, sameOther = false;
            // Tries each pair of children, one per side. The first pair with the same other parent
            // fixes the path, and a pair whose other parent is also a listed ancestor at equal
            // distances replaces it and ends the search.
            for (int ka : l.kidsA) {
                int other = otherParent(ka, l.id);
                for (int kb : l.kidsB) {
                    // Two missing parents compare as 0 and 0, which counts as the same, so a gap
                    // in the records on both sides does not make a relation "half".
                    if (otherParent(kb, l.id) != other) continue;
                    if (!sameOther) kA = ka, kB = kb;
                    sameOther = true;
                    if (!other) continue;
                    for (size_t j = i + 1; j < lcas.size() && !couple; ++j)
                        if (!used[j] && lcas[j].id == other && lcas[j].dA == l.dA && lcas[j].dB == l.dB) {
                            used[j] = 1;
                            couple = true;
                            kA = ka, kB = kb;
                            const PersonTableEntry& e = c_.entry(ka);
                            // Father before mother, whichever of them was found first. The path
                            // then runs through the father, which works because ka and kb are
                            // children of both.
                            link.ancestors = {PersonId(e.iFather), PersonId(e.iMother)};
                        }
                    if (couple) break;
                }
                if (couple) break;
            }
            // Half only if no pair of children shares its other parent. Direct lines do not get
            // here and stay false.
            link.half = !sameOther;
        }
        link.path = pathVia(link.ancestors[0], kA, kB);
        links.push_back(std::move(link));
    }
    return links;
}

// Adds at most one relation, worded from a's side in words and from b's side in reverse.
void Engine::addSpouse(int b, std::vector<Relationship>& out) const {
    const int a = a_;
    const PersonTableEntry& ea = c_.entry(a);
    const PersonTableEntry& eb = c_.entry(b);
    if (ea.iHusband != b && eb.iHusband != a) return;
    // The divorce date is read from the wife's entry, the one that names the husband.
    const PersonTableEntry& wife = ea.iHusband == b ? ea : eb;
    Relationship r;
    r.kind = RelationKind::Spouse;
    r.path = {PersonId(a), PersonId(b)};
    // A burial date stands in for a missing death date, so a person known only to be buried still
    // counts as dead.
    auto died = [](const PersonTableEntry& e) { return e.dtDeath ? e.dtDeath : e.dtBurial; };
    DateValue da = died(ea), db = died(eb);
    // Divorce is tested first, so a divorced couple stays "former" even after a death.
    if (wife.dtDivorce)
        r.spouse = SpouseState::Divorced;
    else if (da || db)
        r.spouse = SpouseState::Widowed;
    // own is the death of the person being named, other that of the partner. With own 0 and other
    // set, a man is the "widower"; the other way round he is the "late husband". If both died in
    // the same month neither test holds, and plain "husband" or "wife" is used.
    auto word = [&](char sex, DateValue own, DateValue other) {
        switch (r.spouse) {
            case SpouseState::Current: break;
            case SpouseState::Divorced: return pick(sex, "former husband", "former wife", "former spouse");
            case SpouseState::Widowed:
                // The one who died first is the late spouse; the year and
                // month decide when both are known.
                if (other && (!own || (own >> 8) > (other >> 8)))
                    return pick(sex, "widower", "widow", "surviving spouse");
                if (own && (!other || (own >> 8) < (other >> 8)))
                    return pick(sex, "late husband", "late wife", "late spouse");
                break;
        }
        return pick(sex, "husband", "wife", "spouse");
    };
    r.words = word(sexOf(c_, a), da, db);
    r.reverse = word(sexOf(c_, b), db, da);
    out.push_back(std::move(r));
}

// Looks for a parent pa of a who is married to a parent q of b, where pa is not b's parent and q
// is not a's. A shared parent is left to the blood comparison, which finds half-siblings.
void Engine::addStepSiblings(int b, std::vector<Relationship>& out) const {
    const int a = a_;
    const PersonTableEntry& ea = c_.entry(a);
    for (int pa : {int(ea.iFather), int(ea.iMother)}) {
        if (!c_.livePerson(pa) || hasParent(b, pa)) continue;
        for (int q : spouses(pa)) {
            if (hasParent(a, q) || !hasParent(b, q)) continue;
            Relationship r;
            r.kind = RelationKind::Step;
            // Rated like siblings, one generation up on each side, so nearness() gives 2 * 2 + 1 =
            // 5, just behind the 4 of a blood sibling.
            r.upA = r.upB = 1;
            // Puts the husband first in ancestors, whichever side he belongs to.
            bool paHusband = c_.entry(q).iHusband == pa;
            r.ancestors = paHusband ? std::vector<PersonId>{PersonId(pa), PersonId(q)}
                                    : std::vector<PersonId>{PersonId(q), PersonId(pa)};
            r.path = {PersonId(a), PersonId(pa), PersonId(q), PersonId(b)};
            r.words = step(bloodWords(1, 1, false, sexOf(c_, a)));
            r.reverse = step(bloodWords(1, 1, false, sexOf(c_, b)));
            out.push_back(std::move(r));
        }
    }
}

// Returns every relation found between a and b, nearest first, or nothing when they are the same,
// not live or unrelated. It reruns sb_ and sx_, so one engine must not serve two calls at once.
std::vector<Relationship> Engine::relate(int b) {
    const int a = a_;
    std::vector<Relationship> out;
    if (!c_.livePerson(a) || !c_.livePerson(b) || a == b) return out;
    const char sexA = sexOf(c_, a), sexB = sexOf(c_, b);
    sb_.run(c_, b);
    for (BloodLink& l : blood(sa_, sb_)) {
        Relationship r;
        r.upA = l.dA;
        r.upB = l.dB;
        r.half = l.half;
        r.words = bloodWords(l.dA, l.dB, l.half, sexA);
        r.reverse = bloodWords(l.dB, l.dA, l.half, sexB);
        r.ancestors = std::move(l.ancestors);
        r.path = std::move(l.path);
        out.push_back(std::move(r));
    }
    addSpouse(b, out);

    // Turns a blood link between one person and the other's spouse into a marriage relation, with
    // the blood words dressed as "brother-in-law" or "stepson". It moves ancestors out of l, and
    // the caller passes the path with the missing spouse already added.
    auto marriage = [&](BloodLink& l, bool stepRelation, std::vector<PersonId> path) {
        Relationship r;
        r.kind = stepRelation ? RelationKind::Step : RelationKind::InLaw;
        r.upA = l.dA;
        r.upB = l.dB;
        r.half = l.half;
        std::string w = bloodWords(l.dA, l.dB, l.half, sexA), rw = bloodWords(l.dB, l.dA, l.half, sexB);
        r.words = stepRelation ? step(w) : w + "-in-law";
        r.reverse = stepRelation ? step(rw) : rw + "-in-law";
        r.ancestors = std::move(l.ancestors);
        r.path = std::move(path);
        out.push_back(std::move(r));
    };
    // a is a blood relative of b's spouse s: an in-law, or b's stepchild
    // when a descends from s but not through a child of b.
    for (int s : spouses(b)) {
        // The marriage of a and b itself is handled by addSpouse().
        if (s == a) continue;
        sx_.run(c_, s);
        for (BloodLink& l : blood(sa_, sx_)) {
            bool stepChild = l.dB == 0;
            // With dB 0 the path ends at s, so the last entry but one is the child of s on a's
            // line. If b is that child's parent too, a descends from b by blood and is no
            // stepchild. The path has at least two entries, since a and s differ.
            if (stepChild && hasParent(l.path[l.path.size() - 2], b)) continue;
            std::vector<PersonId> path = l.path;
            path.push_back(PersonId(b));
            marriage(l, stepChild, std::move(path));
        }
    }
    // a is the spouse of b's blood relative t: an in-law, or b's step-parent
    // when t is b's ancestor and a not on that line.
    for (const auto& st : spouseSearch_) {
        if (st->start == b) continue;
        for (BloodLink& l : blood(*st, sb_)) {
            bool stepParent = l.dA == 0;
            // The mirror case: with dA 0 the path starts at the spouse, and path[1] is the child
            // leading down to b. If a is a parent of that child, a is b's ancestor by blood.
            if (stepParent && hasParent(l.path[1], a)) continue;
            std::vector<PersonId> path{PersonId(a)};
            path.insert(path.end(), l.path.begin(), l.path.end());
            marriage(l, stepParent, std::move(path));
        }
    }
    addStepSiblings(b, out);

    // Equal nearness is settled by kind, then by the larger upA, which puts a niece (2, 1) ahead
    // of an aunt (1, 2). The stable sort leaves remaining ties in the order they were found.
    std::stable_sort(out.begin(), out.end(), [](const Relationship& p, const Relationship& q) {
        return std::make_tuple(nearness(p), int(p.kind), -p.upA) < std::make_tuple(nearness(q), int(q.kind), -q.upA);
    });
    return out;
}

}  // namespace

// Names x as seen from y, given the generations from each up to the common ancestor; swapping the
// two counts gives the reverse wording. half has no effect in the direct line.
std::string bloodWords(int upX, int upY, bool half, char sex) {
    const std::string h = half ? "half-" : "";
    if (upX == 0 && upY == 0) return "same person";
    if (upX == 0) {  // x is the ancestor
        if (upY == 1) return pick(sex, "father", "mother", "parent");
        // Two generations are in "grandfather" itself: upY 3 gives "great-grandfather" and 4 gives
        // "2nd great-grandfather".
        return greats(upY - 2) + pick(sex, "grandfather", "grandmother", "grandparent");
    }
    if (upY == 0) {
        if (upX == 1) return pick(sex, "son", "daughter", "child");
        return greats(upX - 2) + pick(sex, "grandson", "granddaughter", "grandchild");
    }
    if (upX == 1 && upY == 1) return h + pick(sex, "brother", "sister", "sibling");
    if (upX == 1) {
        // upY 2 is a plain uncle, 3 a "grand-uncle" and 4 a "great-grand-uncle".
        std::string g = h + (upY == 2 ? "" : greats(upY - 3) + "grand-");
        // The temporary strings live until the return expression ends, and pick() has copied its
        // choice by then.
        return pick(sex, (g + "uncle").c_str(), (g + "aunt").c_str(), (g + "uncle or " + g + "aunt").c_str());
    }
    if (upY == 1) {
        std::string g = h + (upX == 2 ? "" : greats(upX - 3) + "grand-");
        return pick(sex, (g + "nephew").c_str(), (g + "niece").c_str(), (g + "nephew or " + g + "niece").c_str());
    }
    // Both counts are at least 2 here, so the degree starts at 1. Counts of 2 and 3 give degree 1
    // and gap 1: "first cousin once removed".
    int degree = std::min(upX, upY) - 1, off = std::abs(upX - upY);
    std::string w = (half ? "half " : "") + cousinOrdinal(degree) + " cousin";
    if (off) w += " " + removed(off);
    return w;
}

// A sort key where smaller is closer. Blood gives even numbers and marriage odd ones, so a tie in
// generations favours blood: spouse 1, parent 2, parent-in-law 3, sibling 4.
int nearness(const Relationship& r) {
    switch (r.kind) {
        case RelationKind::Blood: return 2 * (r.upA + r.upB);
        case RelationKind::Spouse: return 1;
        case RelationKind::InLaw:
        case RelationKind::Step: break;
    }
    return 2 * (r.upA + r.upB) + 1;
}

std::string relationSentence(const std::string& nameA, const Relationship& r, const std::string& nameB) {
    return nameA + " is the " + r.words + " of " + nameB;
}

std::string notRelatedSentence(const std::string& nameA, const std::string& nameB) {
    return nameA + " is not related to " + nameB;
}

// Builds a full engine for a single pair; for everybody around one person kinship() shares one
// engine instead.
std::vector<Relationship> relationships(const Collection& c, int a, int b) {
    if (!c.livePerson(a) || !c.livePerson(b) || a == b) return {};
    Engine e(c);
    e.prepare(a);
    return e.relate(b);
}

// Lists everyone related to a, each with all relations found. The candidate list may be too wide,
// since relate() drops the unrelated, but whoever is not gathered here cannot appear in the
// result.
std::vector<Kin> kinship(const Collection& c, int a) {
    std::vector<Kin> kin;
    if (!c.livePerson(a)) return kin;
    Engine e(c);
    e.prepare(a);
    const size_t n = size_t(c.iMaxId) + 1;
    std::vector<char> seen(n, 0);
    std::vector<int> candidates;
    // Keeps a out and each candidate unique, as the groups below overlap.
    auto add = [&](int id) {
        if (id != a && !seen[size_t(id)]) {
            seen[size_t(id)] = 1;
            candidates.push_back(id);
        }
    };
    // Everybody below one's ancestors (and below oneself) is kin by blood.
    auto descendantsOf = [&](const std::vector<int>& from, std::vector<char>& mark) {
        // The list is its own work queue: it starts with the given persons and grows while it is
        // read. The marks stop anyone with two lines of descent from entering twice.
        std::vector<int> out(from);
        for (int id : from) mark[size_t(id)] = 1;
        for (size_t i = 0; i < out.size(); ++i) {
            auto [k, end] = e.children().of(out[i]);
            for (; k != end; ++k)
                if (!mark[size_t(*k)]) {
                    mark[size_t(*k)] = 1;
                    out.push_back(*k);
                }
        }
        return out;
    };
    std::vector<char> bloodMark(n, 0);
    std::vector<int> blood = descendantsOf(e.upFromA().order, bloodMark);
    // The walk's order begins with a, so a's own descendants are covered along with those of every
    // ancestor.
    for (int id : blood) add(id);
    for (int s : e.spouses(a)) add(s);
    // Spouses of blood relatives (in-laws and step-parents) and their
    // children (step-siblings, stepchildren of relatives).
    for (int id : blood)
        for (int s : e.spouses(id)) {
            add(s);
            // Only spouses of a's parents matter here, because a step-sibling is a child of such a
            // spouse.
            if (id == c.entry(a).iFather || id == c.entry(a).iMother) {
                auto [k, end] = e.children().of(s);
                for (; k != end; ++k) add(*k);
            }
        }
    // The blood relatives of one's spouses.
    for (const auto& st : e.upFromSpouses()) {
        // A fresh mark per spouse, so that persons already reached from another spouse do not cut
        // this descent short.
        std::vector<char> mark(n, 0);
        for (int id : descendantsOf(st->order, mark)) add(id);
    }
    for (int b : candidates) {
        std::vector<Relationship> r = e.relate(b);
        if (!r.empty()) kin.push_back({PersonId(b), std::move(r)});
    }
    // An entry has at least one relation, and relate() put the nearest first, so entry 0 ranks the
    // person. The id as last key makes the order definite although this sort is not stable.
    std::sort(kin.begin(), kin.end(), [](const Kin& p, const Kin& q) {
        const Relationship &rp = p.relationships[0], &rq = q.relationships[0];
        return std::make_tuple(nearness(rp), int(rp.kind), -rp.upA, p.id) <
               std::make_tuple(nearness(rq), int(rq.kind), -rq.upA, q.id);
    });
    return kin;
}

}  // namespace kh
