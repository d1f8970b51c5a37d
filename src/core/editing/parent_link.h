// Linking a child to its mother and father: the child's record and table
// entry, the drop-line flags, and optionally the boxes moved together.
#pragma once

#include "core/data/collection.h"
#include "core/editing/link_result.h"
#include "core/tree/chart.h"

namespace kh {

// The parent lists' first item, meaning nobody.
constexpr const char* kNotKnownItem = " --Not Known-- ";
// A parent argument that keeps the child's present link: for a parent who
// is not on the chart, whom the list therefore cannot show.
constexpr int kKeepParent = -1;

// A person the dialog's lists offer: live and on the chart. Men also go to
// the father list and women to the mother list.
bool offeredAsParentOrChild(const PersonTableEntry& e);

// What the dialog shows when a child is chosen. A parent the list cannot
// show (linked, but not on the chart) is reported as not listed: the list
// is then left without a choice and OK passes kKeepParent for it.
struct ParentChoice {
    int mother = 0, father = 0;  // 0: the " --Not Known-- " item
    bool motherListed = true, fatherListed = true;
    bool bNoStroke = true, bSolidLine = true;  // 1117, 1118
};
ParentChoice parentChoiceFor(const Collection& c, int child);

struct ParentInput {
    int child = 0;               // 0 when nothing is chosen
    int mother = 0, father = 0;  // 0 for none or " --Not Known-- ", or kKeepParent
    bool bNoStroke = true, bSolidLine = true;
    bool bMoveChild = true, bMoveParents = false;
};

// The OK handler's work: checks (20, 21, 22), then the child's record and
// entry, then setchild and setparnt as asked.
LinkResult linkParents(Collection& c, TreeChart& t, const ParentInput& in, bool bBusy);

}  // namespace kh
