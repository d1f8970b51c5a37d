// Removing every direct link between two persons: parenthood in either
// direction at once, a marriage by handing the wife to the separate-a-wife
// command, which runs after the dialog has closed.
#pragma once
#include <cstdint>

#include "core/data/collection.h"

namespace kh {

struct UnlinkResult {
    int16_t result = 0;          // 1: links removed or a marriage handed on
    int message = 0;             // 23 or 24 to show ("Remove Link", OK); 0 none
    int16_t wifeToSeparate = 0;  // wife for the separate-a-wife command; 0 none
};

// a, b: the persons chosen in the two lists (0 when a list has no choice).
UnlinkResult unlinkPersons(Collection& c, int a, int b);

}  // namespace kh
