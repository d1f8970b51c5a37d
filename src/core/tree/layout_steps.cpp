#include "core/tree/layout_steps.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace kh {

void clearLayoutMarks(Collection& c) {
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        e.wFlags &= uint16_t(~PF_PLACED);
        e.iVisited = 0;
        e.lAhnenNo = 0;
        e.iGeneration = 0;
        e.iPosX = e.iPosY = 0;
    }
}

void findDescendants(Collection& c, ProgressPanes& progress, int root) {
    // In pass p a person is found when a parent was found before him: in an
    // earlier pass, or earlier in this one (a lower id). So a child of a
    // person found at (p, id) is found at (p, child) when its id is higher,
    // else at (p + 1, child); the earliest such place wins. A worklist in
    // (pass, id) order gives every person the place, and so the generation,
    // that the passes give, without rescanning the table per generation.
    using Place = std::pair<int, int>;  // pass, id
    std::vector<std::vector<int>> children(size_t(c.iMaxId) + 1);
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        for (int p : {int(e.iMother), int(e.iFather)})
            if (c.livePerson(p) && p != i) children[size_t(p)].push_back(i);
    }
    std::priority_queue<Place, std::vector<Place>, std::greater<Place>> work;
    auto reach = [&](int parent, Place at) {
        for (int k : children[size_t(parent)]) {
            if (c.entry(k).iVisited) continue;
            work.push(at.first == 0 ? Place{1, k} : k > at.second ? Place{at.first, k} : Place{at.first + 1, k});
        }
    };
    auto found = [&](int id) { return id > 0 && c.livePerson(id) && c.entry(id).iVisited == 1; };
    if (c.livePerson(root)) reach(root, Place{0, 0});
    int lastPass = 0;
    std::vector<int> lastPassIds;  // the ids found in the last pass that found anybody
    while (!work.empty()) {
        const Place at = work.top();
        work.pop();
        PersonTableEntry& e = c.entry(at.second);
        if (e.iVisited) continue;
        // The parents found before this place, the father's generation last.
        if (found(e.iMother)) e.iGeneration = int16_t(c.entry(e.iMother).iGeneration + 1);
        if (found(e.iFather)) e.iGeneration = int16_t(c.entry(e.iFather).iGeneration + 1);
        e.iVisited = 1;
        e.wFlags |= PF_PLACED;
        progress.number(2, at.first);
        progress.number(3, at.second);
        if (at.first != lastPass) lastPassIds.clear();
        lastPass = at.first;
        lastPassIds.push_back(at.second);
        reach(at.second, at);
    }
    // The passes end with one that finds nobody; it looks at every live
    // person not found, and shows the last of them.
    const int passes = lastPass + 1;
    progress.number(2, passes);
    int lastLooked = 0;
    for (int i = c.iMaxId; i >= 1 && !lastLooked; --i)
        if (!c.entry(i).deleted() && !c.entry(i).iVisited) lastLooked = i;
    if (!lastLooked && !lastPassIds.empty()) lastLooked = *std::max_element(lastPassIds.begin(), lastPassIds.end());
    if (lastLooked) progress.number(3, lastLooked);
}

}  // namespace kh
