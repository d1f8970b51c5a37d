// Families of the shapes the speed figures are taken on, generated from a
// seed so that every run and every program sees the same persons:
//   population  generations of couples with 0-6 children, some men married
//               two or three times, about one marriage in ten between
//               cousins; ids in order of birth (ancestors lower)
//   shuffled    the same persons with the ids in random order
//   line        one line of couples, the ancestors with lower ids
//   reversed    the same line with the ancestors' ids higher
//   small       many unrelated families of ten: a couple, four children,
//               two of them married, a grandchild each
//   pedigree    a full pedigree: place k has its parents in 2k and 2k + 1
// Header only: the native benchmarks, the Windows benchmarks and the core
// tests build the same families.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/tree/chart.h"

namespace kh::shapes {

struct Person {
    int id = 0;
    char sex = 'M';
    std::string fore, sur;
    int born = 0;
    int father = 0, mother = 0, husband = 0, slot = 0;
};

struct Family {
    std::vector<Person> persons;  // persons[i].id == i + 1
    int pedigreeRoot = 1;         // a youngest person, with the most ancestors
    int descendantsRoot = 1;      // an oldest man, with the most descendants
};

enum class Shape { Population, Shuffled, Line, Reversed, Small, Pedigree };
inline constexpr Shape kAllShapes[] = {Shape::Population, Shape::Shuffled, Shape::Line,
                                       Shape::Reversed,   Shape::Small,    Shape::Pedigree};

inline const char* shapeName(Shape s) {
    switch (s) {
        case Shape::Population: return "population";
        case Shape::Shuffled: return "shuffled";
        case Shape::Line: return "line";
        case Shape::Reversed: return "reversed";
        case Shape::Small: return "small";
        case Shape::Pedigree: return "pedigree";
    }
    return "?";
}

namespace detail {

class Builder {
public:
    explicit Builder(int n) : n_(n) { f_.persons.reserve(size_t(n)); }
    bool full() const { return int(f_.persons.size()) >= n_; }
    // The new person's id, or 0 once the family is full.
    int add(char sex, int born, int father = 0, int mother = 0, const std::string& sur = "") {
        if (full()) return 0;
        Person p;
        p.id = int(f_.persons.size()) + 1;
        p.sex = sex;
        p.fore = (sex == 'M' ? "John" : "Mary") + std::to_string(p.id % 97);
        p.sur = !sur.empty() ? sur : father ? at(father).sur : "Sur" + std::to_string(p.id % 389);
        p.born = born;
        p.father = father;
        p.mother = mother;
        f_.persons.push_back(p);
        return p.id;
    }
    void marry(int man, int wife) {
        at(wife).husband = man;
        at(wife).slot = ++at(man).slot;
    }
    Person& at(int id) { return f_.persons[size_t(id - 1)]; }
    Family take() { return std::move(f_); }

private:
    int n_;
    Family f_;
};

inline bool cousins(Builder& b, int x, int y) {
    auto grand = [&](int id, int out[4]) {
        const Person& p = b.at(id);
        int k = 0;
        for (int parent : {p.father, p.mother}) {
            const Person* q = parent ? &b.at(parent) : nullptr;
            out[k++] = q ? q->father : 0;
            out[k++] = q ? q->mother : 0;
        }
    };
    const Person &px = b.at(x), &py = b.at(y);
    if (px.father && px.father == py.father) return false;  // siblings
    int gx[4], gy[4];
    grand(x, gx);
    grand(y, gy);
    for (int a : gx)
        for (int c : gy)
            if (a && a == c) return true;
    return false;
}

inline Family population(int n, std::mt19937& rng) {
    Builder b(n);
    std::uniform_int_distribution<int> percent(0, 99);
    std::discrete_distribution<int> children({10, 12, 20, 20, 16, 12, 10});  // 0..6
    std::deque<std::pair<int, int>> couples;
    std::deque<int> men, women;
    auto outsider = [&](char sex, int born) { return b.add(sex, born + percent(rng) % 5); };
    auto wed = [&](int man, int wife) {
        b.marry(man, wife);
        couples.push_back({man, wife});
    };
    int firstMan = 0;
    while (!b.full()) {
        if (couples.empty() && men.empty()) {  // a new founding couple
            const int man = b.add('M', 1600), wife = b.add('F', 1602);
            if (!firstMan) firstMan = man;
            if (wife) wed(man, wife);
            continue;
        }
        if (!couples.empty()) {
            auto [man, wife] = couples.front();
            couples.pop_front();
            const int born = b.at(wife).born + 20;
            for (int k = children(rng); k > 0 && !b.full(); --k) {
                const char sex = percent(rng) < 50 ? 'M' : 'F';
                const int child = b.add(sex, born + 2 * k, man, wife);
                (sex == 'M' ? men : women).push_back(child);
            }
            continue;
        }
        const int man = men.front();
        men.pop_front();
        if (percent(rng) < 20) continue;  // stays single
        int wife = 0;
        const size_t window = std::min<size_t>(women.size(), 40);
        if (percent(rng) < 10) {
            for (size_t k = 0; k < window && !wife; ++k)
                if (cousins(b, man, women[k])) {
                    wife = women[k];
                    women.erase(women.begin() + long(k));
                }
        }
        for (size_t k = 0; k < window && !wife; ++k)
            if (b.at(women[k]).father != b.at(man).father) {
                wife = women[k];
                women.erase(women.begin() + long(k));
            }
        if (!wife) wife = outsider('F', b.at(man).born);
        if (!wife) break;
        wed(man, wife);
        // Widowed and married again, now and then a third time.
        for (int again = 0; again < 2 && percent(rng) < (again ? 20 : 15); ++again)
            if (int next = outsider('F', b.at(man).born + 10)) wed(man, next);
    }
    Family f = b.take();
    f.descendantsRoot = firstMan;
    // The last-born child of the deepest line.
    f.pedigreeRoot = int(f.persons.size());
    return f;
}

inline Family line(int n) {
    Builder b(n);
    int father = 0, mother = 0, man = 0;
    for (int g = 0; !b.full(); ++g) {
        man = b.add('M', 1000 + g, father, mother, "Line");
        if (const int wife = b.add('F', 1002 + g, 0, 0, "Wife")) {
            b.marry(man, wife);
            father = man;
            mother = wife;
        }
    }
    Family f = b.take();
    f.descendantsRoot = 1;
    f.pedigreeRoot = man;
    return f;
}

inline Family small(int n) {
    Builder b(n);
    int first = 0;
    while (!b.full()) {
        const int man = b.add('M', 1850), wife = b.add('F', 1852);
        if (!first) first = man;
        if (!wife) break;
        b.marry(man, wife);
        for (int k = 0; k < 4 && !b.full(); ++k) {
            const char sex = k % 2 ? 'F' : 'M';
            const int child = b.add(sex, 1875 + k, man, wife);
            if (k >= 2 || !child) continue;
            // The eldest son and daughter marry outside and have a child.
            const int spouse = b.add(sex == 'M' ? 'F' : 'M', 1876 + k);
            if (!spouse) break;
            const int h = sex == 'M' ? child : spouse, w = sex == 'M' ? spouse : child;
            b.marry(h, w);
            b.add(k ? 'F' : 'M', 1900, h, w);
        }
    }
    Family f = b.take();
    f.descendantsRoot = first;
    f.pedigreeRoot = f.persons.size() >= 5 ? 5 : 1;  // a grandchild
    return f;
}

inline Family pedigree(int n) {
    Family f;
    for (int k = 1; k <= n; ++k) {
        int gen = 0;
        for (int v = k; v > 1; v /= 2) ++gen;
        Person p;
        p.id = k;
        p.sex = k == 1 || k % 2 == 0 ? 'M' : 'F';
        p.fore = (p.sex == 'M' ? "Carl" : "Anna") + std::to_string(k);
        p.sur = "Ped" + std::to_string(k % 389);
        p.born = 1990 - 25 * gen;
        p.father = 2 * k <= n ? 2 * k : 0;
        p.mother = 2 * k + 1 <= n ? 2 * k + 1 : 0;
        if (k > 1 && k % 2 == 1) {
            p.husband = k - 1;
            p.slot = 1;
        } else if (k > 1 && k + 1 <= n) {
            p.slot = 1;
        }
        f.persons.push_back(p);
    }
    f.pedigreeRoot = 1;
    f.descendantsRoot = 1;  // the leftmost of the eldest row
    while (2 * f.descendantsRoot <= n) f.descendantsRoot *= 2;
    return f;
}

// Gives every person the id order(id) and follows the links along.
template <class Order>
Family renumber(Family f, Order order) {
    std::vector<Person> out(f.persons.size());
    auto map = [&](int id) { return id ? order(id) : 0; };
    for (Person p : f.persons) {
        p.id = map(p.id);
        p.father = map(p.father);
        p.mother = map(p.mother);
        p.husband = map(p.husband);
        out[size_t(p.id - 1)] = p;
    }
    f.persons = std::move(out);
    f.pedigreeRoot = map(f.pedigreeRoot);
    f.descendantsRoot = map(f.descendantsRoot);
    return f;
}

}  // namespace detail

// n persons of the shape, the same for the same seed.
inline Family make(Shape shape, int n, uint32_t seed = 31) {
    std::mt19937 rng(seed);
    switch (shape) {
        case Shape::Population: return detail::population(n, rng);
        case Shape::Shuffled: {
            Family f = detail::population(n, rng);
            std::vector<int> ids(f.persons.size());
            std::iota(ids.begin(), ids.end(), 1);
            std::shuffle(ids.begin(), ids.end(), rng);
            return detail::renumber(std::move(f), [&](int id) { return ids[size_t(id - 1)]; });
        }
        case Shape::Line: return detail::line(n);
        case Shape::Reversed: {
            Family f = detail::line(n);
            const int size = int(f.persons.size());
            return detail::renumber(std::move(f), [size](int id) { return size + 1 - id; });
        }
        case Shape::Small: return detail::small(n);
        case Shape::Pedigree: return detail::pedigree(n);
    }
    return {};
}

// The family in c's person table alone (no records), unplaced, each box its
// tree name as c.treeCanvas measures it.
inline bool fillTable(Collection& c, const Family& f) {
    const int n = int(f.persons.size());
    if (n == 0 || !growTable(c, n, "shapes", 1)) return false;
    c.iMaxId = int16_t(n);
    for (const Person& p : f.persons) {
        PersonTableEntry& e = c.entry(p.id);
        e = PersonTableEntry{};
        e.iId = int16_t(p.id);
        e.cSex = p.sex;
        std::copy_n(p.fore.begin(), std::min(p.fore.size(), e.szForename.size() - 1), e.szForename.begin());
        std::copy_n(p.sur.begin(), std::min(p.sur.size(), e.szSurname.size() - 1), e.szSurname.begin());
        e.dtBirth = DateValue(p.born) << 16;
        e.iFather = int16_t(p.father);
        e.iMother = int16_t(p.mother);
        e.iHusband = int16_t(p.husband);
        e.iWifeSlot = int16_t(p.slot);
    }
    for (int i = 1; i <= n; ++i) {
        const uint32_t ext = getnamext(c, treeName(c, i));
        c.entry(i).iBoxWidth = int16_t(ext & 0xFFFF);
        c.entry(i).iBoxHeight = int16_t(ext >> 16);
    }
    return true;
}

}  // namespace kh::shapes
