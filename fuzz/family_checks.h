// What every import must leave behind: links that stay within the family.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "core/data/collection.h"

namespace kh::fuzz {

inline void check(bool ok) {
    if (!ok) std::abort();
}

inline void checkLinks(const Collection& c) {
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        check(e.iMother >= 0 && e.iMother <= c.iMaxId && e.iFather >= 0 && e.iFather <= c.iMaxId);
        check(e.iHusband >= 0 && e.iHusband <= c.iMaxId && e.iHusband != id);
        check(e.iMother != id && e.iFather != id);
    }
}

}  // namespace kh::fuzz
