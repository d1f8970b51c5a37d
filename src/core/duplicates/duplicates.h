// Finding the same person twice in one family: candidate pairs ranked by a
// score from names, sex, dates, places and the names of parents and
// spouses, and the pairs the user said are not the same, kept in a side
// file beside the family file.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/collection.h"
#include "core/data/side_file.h"

namespace kh {

constexpr int kDefaultDuplicateThreshold = 55;

struct DuplicatePair {
    int a = 0, b = 0;  // a < b
    int score = 0;     // 0..100
};

// The pairs the user marked "not the same", each with the two persons' names
// when they were marked, so that a pair whose ids now name other persons
// is offered again.
class NotSamePairs {
public:
    void add(const Collection& c, int a, int b);
    void remove(int a, int b);
    bool contains(const Collection& c, int a, int b) const;
    size_t size() const { return pairs_.size(); }

    // The side file's text: one pair a line, "a<TAB>b<TAB>name a<TAB>name b".
    std::string text() const;
    // Reads what text() wrote; lines it cannot read are skipped.
    static NotSamePairs parse(std::string_view text);

private:
    struct Pair {
        int a, b;
        std::string nameA, nameB;
        bool operator<(const Pair& o) const { return std::pair(a, b) < std::pair(o.a, o.b); }
    };
    std::set<Pair> pairs_;
};

// A missing or unreadable side file is an empty one.
NotSamePairs readNotSamePairs(FileSystem& files, const std::string& path);
// Writes a new file beside the old one and renames it into place; false
// when it could not be written (the old file is then unchanged).
bool writeNotSamePairs(FileSystem& files, const std::string& path, const NotSamePairs& pairs);

// More pairs than anybody can compare by hand: beyond this many the best
// are kept.
constexpr size_t kMaxDuplicatePairs = 10000;

// Called now and then with the persons compared so far and the total.
using DuplicatesProgress = std::function<void(int done, int total)>;

// What a search cost, for the tests that bound it: the persons the
// searches for an ancestor looked at, and the pairs scored.
struct DuplicatesWork {
    long ancestorSteps = 0;
    long comparisons = 0;
};

// The pairs of live persons scoring at least threshold, best first (ties by
// ids), at most kMaxDuplicatePairs. A pair's score grows when the pairs of
// its parents, spouses or children are found too. Never a pair of husband
// and wife, of an ancestor and his descendant, of persons of different sex,
// of two children of one parent with other forenames, of two persons each
// better matched with somebody else, or a pair in notSame.
std::vector<DuplicatePair> findDuplicates(Collection& c, int threshold, const NotSamePairs& notSame = {},
                                          const DuplicatesProgress& progress = {}, DuplicatesWork* work = nullptr);

// The score of one pair on its own (0..100): its records and the names of
// its relatives, without what the pairs of its relatives add in
// findDuplicates; -1 when the pair is ruled out.
int duplicateScore(Collection& c, int a, int b);

// The years of a life as the lists of pairs show them, "1816-1855",
// "bef 1461-", "-c1855" with an en dash (0x96 in Windows-1252) for the
// hyphen; "" when neither the birth nor the death is known.
std::string lifeYearsText(const PersonTableEntry& e);

// A person as the lists of pairs and of what a merge moved name him:
// "12 Charlotte Bronte (1816-1855)", with the en dash.
std::string duplicatePersonText(const Collection& c, int id);

// True when anc is reached from id through fathers and mothers.
bool isAncestor(const Collection& c, int anc, int id);

}  // namespace kh
