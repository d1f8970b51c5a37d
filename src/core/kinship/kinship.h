// How two persons are related: every relationship by blood (one per lowest
// common ancestor or ancestral couple) and by marriage (spouse, in-laws,
// step-relations), with its path and its English words both ways. Reads the
// person table only; no depth cap and no recursion, so any line of the
// table's 32 767 persons works.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/collection.h"

namespace kh {

enum class RelationKind { Blood, Spouse, InLaw, Step };
enum class SpouseState { Current, Divorced, Widowed };

struct Relationship {
    RelationKind kind = RelationKind::Blood;
    // Generations from a and from b up to the common ancestors. For an in-law
    // or step-relation those of its blood leg (the spouse's side); 0 and 0
    // for husband and wife, 1 and 1 for step-siblings.
    int upA = 0, upB = 0;
    // Blood only: one shared parent (of the two children of the common
    // ancestor on the paths) instead of two. A direct line is never half.
    bool half = false;
    SpouseState spouse = SpouseState::Current;  // kind Spouse only
    // The common ancestor, or the couple (husband first); for marriage
    // relations those of the blood leg (empty for husband and wife).
    std::vector<PersonId> ancestors;
    // a, ..., b: up to the common ancestor and down again, or across the
    // marriage.
    std::vector<PersonId> path;
    // What a is to b ("sister": a is b's sister) and what b is to a.
    std::string words, reverse;
};

// Every relationship of a to b, nearest first; empty when nothing connects
// them (also for a == b or an id without a person).
std::vector<Relationship> relationships(const Collection& c, int a, int b);

struct Kin {
    PersonId id = 0;
    std::vector<Relationship> relationships;  // of a to id, nearest first
};

// Every blood relative and in-law of a, nearest first (by the first of
// their relationships), then by id.
std::vector<Kin> kinship(const Collection& c, int a);

// The English word for "x is y's ___" of a blood relation in which x is
// upX generations below the common ancestor and y upY; sex 'M', 'F' or
// anything else for unknown. Exposed for the reports and the tests.
std::string bloodWords(int upX, int upY, bool half, char sex);

// "Anne Brontë is the sister of Charlotte Brontë" from the display names.
std::string relationSentence(const std::string& nameA, const Relationship& r, const std::string& nameB);
std::string notRelatedSentence(const std::string& nameA, const std::string& nameB);

// The order of nearness: smaller is nearer.
int nearness(const Relationship& r);

}  // namespace kh
