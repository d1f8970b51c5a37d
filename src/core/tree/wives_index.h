// The wives of every husband in id order, for the routines that line up
// many husbands in one go (the links do not change meanwhile).
#pragma once
#include <vector>

#include "core/data/collection.h"

namespace kh {

class WivesIndex {
public:
    explicit WivesIndex(const Collection& c);
    // Ids whose iHusband is h, ascending.
    const int* begin(int h) const { return ids_.data() + start_[size_t(h)]; }
    const int* end(int h) const { return ids_.data() + start_[size_t(h) + 1]; }

private:
    std::vector<int> start_, ids_;
};

// setwives with the candidates taken from the index; the same result.
void setwives(Collection& c, int h, int iHGap, const WivesIndex& wives);

}  // namespace kh
