// Moving a child under its parents, or the parents over the child, after a
// parent link. Both work on the person table only.
#pragma once

#include "core/data/collection.h"
#include "core/tree/chart.h"

namespace kh {

// mother, father: 0 for none. A parent without a box on the chart is not
// placed against. The child becomes the current person. Unless bBusy, the
// scroll ranges are refreshed and true is returned (repaint the tree).
bool setchild(Collection& c, TreeChart& t, int mother, int father, int child, bool bBusy);
// The current person is not changed.
bool setparnt(Collection& c, TreeChart& t, int mother, int father, int child, bool bBusy);

}  // namespace kh
