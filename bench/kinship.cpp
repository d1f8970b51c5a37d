// The relationship engine on two generated families of 32 767 persons: the
// full pedigree of the other benchmarks (person i's parents 2i and 2i + 1,
// married to each other) and a descendants family (one couple, every child
// married to a spouse from outside, two children to every couple). Times
// relationships() for 1 000 random pairs of each and kinship() for the
// persons with the most relatives. Goals: < 20 ms a pair, < 300 ms a
// kinship.
//   build/native/bench/bench_kinship
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "core/data/collection.h"
#include "core/kinship/kinship.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"

using namespace kh;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPersons = kMaxPersonId;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One person in the plan of a family. The index in the vector is the person's id, entry 0 stays
// unused, and a link of 0 means nobody. A marriage is noted on the wife alone, through husband.
struct Spec {
    char sex = 'M';
    int father = 0, mother = 0, husband = 0;
};

// Turns a plan into stored records and table entries, and gives up with false at the first step
// that fails; iPersons is set only once everyone is stored.
bool build(Collection& c, const std::vector<Spec>& people) {
    if (!initkdf(c, true)) return false;
    auto rec = newRecordBuffer();
    for (int i = 1; i < int(people.size()); ++i) {
        rec->clear();
        PersonRecord r(*rec);
        r.setIId(int16_t(i));
        r.setForename("P" + std::to_string(i));
        r.setSurname("Family");
        r.setCSex(people[size_t(i)].sex);
        r.setIFather(int16_t(people[size_t(i)].father));
        r.setIMother(int16_t(people[size_t(i)].mother));
        r.setIHusband(int16_t(people[size_t(i)].husband));
        // No plan here gives a man two wives, so a wife's slot is 1, and 0 goes to everyone
        // without a husband.
        r.setIWifeSlot(people[size_t(i)].husband ? 1 : 0);
        r.setLengthFromNotes(464);
        if (!writekdf(c, *rec, i) || !settabid(c, *rec, i, true)) return false;
    }
    c.iPersons = int16_t(people.size() - 1);
    return true;
}

std::vector<Spec> fullPedigree() {
    std::vector<Spec> p(kPersons + 1);
    for (int i = 1; i <= kPersons; ++i) {
        p[size_t(i)].sex = i == 1 || i % 2 == 0 ? 'M' : 'F';
        // Parents are given only when both ids fit: 16383 gets 32766 and 32767, while 16384 and
        // above get none. This assignment resets husband to 0, so the line that sets it must come
        // after.
        if (2 * i + 1 <= kPersons) p[size_t(i)] = {p[size_t(i)].sex, 2 * i, 2 * i + 1, 0};
        if (i > 1 && i % 2 == 1) p[size_t(i)].husband = i - 1;
    }
    return p;
}

// Grows the family breadth first from a queue of couples, each held as (husband, wife). Couple (1,
// 2) gets son 3 with wife 4 and daughter 5 with husband 6, which queues (3, 4) and (6, 5).
std::vector<Spec> descendants() {
    std::vector<Spec> p(3);
    p[1] = {'M', 0, 0, 0};
    p[2] = {'F', 0, 0, 1};
    std::vector<std::pair<int, int>> couples{{1, 2}};
    // The body appends to couples while the loop walks it, hence the index: push_back can
    // invalidate iterators.
    for (size_t k = 0; k < couples.size() && int(p.size()) <= kPersons; ++k) {
        // A child and the spouse take two ids, so both must fit; the last pair is 32765 and 32766.
        for (int child = 0; child < 2 && int(p.size()) + 1 <= kPersons; ++child) {
            int id = int(p.size());
            char sex = child == 0 ? 'M' : 'F';
            p.push_back({sex, couples[k].first, couples[k].second, 0});
            int spouse = id + 1;
            p.push_back({sex == 'M' ? 'F' : 'M', 0, 0, 0});
            if (sex == 'M') {
                p[size_t(spouse)].husband = id;
                couples.push_back({id, spouse});
            } else {
                p[size_t(id)].husband = spouse;
                couples.push_back({spouse, id});
            }
        }
    }
    // The pairs leave id 32767 over, and it goes to a man with no relatives so that the plan is
    // full.
    if (int(p.size()) <= kPersons) p.push_back({'M', 0, 0, 0});
    p.resize(kPersons + 1);
    return p;
}

void run(const char* name, const std::vector<Spec>& people, std::vector<int> kinOf,
         std::vector<std::pair<int, int>> deep) {
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    if (!build(c, people)) {
        std::printf("%s: the family could not be built\n", name);
        return;
    }
    // The fixed seed lets repeated runs draw the same pairs, which keeps their times comparable.
    std::mt19937 rng(32);
    std::uniform_int_distribution<int> any(1, c.iMaxId);
    double total = 0, worst = 0;
    long related = 0, found = 0;
    for (int i = 0; i < 1000; ++i) {
        int a = any(rng), b = any(rng);
        auto t0 = Clock::now();
        std::vector<Relationship> r = relationships(c, a, b);
        double t = ms(Clock::now() - t0);
        total += t;
        worst = std::max(worst, t);
        related += !r.empty();
        found += long(r.size());
    }
    std::printf(
        "%s: relationships() of 1000 random pairs: %.3f ms mean, %.3f ms worst; %ld related, %ld relationships\n", name,
        total / 1000, worst, related, found);
    for (auto [a, b] : deep) {
        auto t0 = Clock::now();
        std::vector<Relationship> r = relationships(c, a, b);
        std::printf("%s: relationships(%d, %d): %.3f ms: %s\n", name, a, b, ms(Clock::now() - t0),
                    r.empty() ? "not related" : r[0].words.c_str());
    }
    // The line printed takes the last entry as the farthest relative, so it relies on the order
    // kinship() returns; an empty result prints a dash instead.
    for (int a : kinOf) {
        auto t0 = Clock::now();
        std::vector<Kin> k = kinship(c, a);
        double t = ms(Clock::now() - t0);
        std::printf("%s: kinship(%d): %.1f ms, %zu relatives, farthest: %s\n", name, a, t, k.size(),
                    k.empty() ? "-" : k.back().relationships[0].reverse.c_str());
    }
}

}  // namespace

int main() {
    // Person 32767 ends the line of mothers 1, 3, 7, ... and 16384 the line of fathers 1, 2, 4,
    // ..., both 14 generations above person 1.
    run("full pedigree", fullPedigree(), {1, 2, kPersons}, {{kPersons, 1}, {1, kPersons}, {16384, 32767}});
    // The last child of the descendants family has every blood relative
    // and in-law of the family; the founder has every descendant.
    run("descendants", descendants(), {1, kPersons - 1, kPersons / 2},
        {{kPersons - 2, kPersons - 4}, {kPersons - 2, 5}, {kPersons - 1, 1}});
    return 0;
}
