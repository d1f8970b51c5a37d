// Placing a newly married couple side by side on the chart, and pushing
// aside the boxes the moved one now covers.
#pragma once

#include "core/data/collection.h"
#include "core/tree/chart.h"

namespace kh {

// The wife is placed right of her husband's span, which grows over her;
// she becomes the current person. The table's links are set here.
// Unless bBusy, the scroll ranges are refreshed and true is returned: the
// tree window is to be repainted.
bool setwife(Collection& c, TreeChart& t, int husband, int wife, bool bBusy);

// The husband is placed left of the wife, keeping her box where it is, and
// his wives are lined up again; he becomes the current person.
bool sethusb(Collection& c, TreeChart& t, int husband, int wife, bool bBusy);

// Starting from the box of p, moves every box it covers right of it (or
// left, with toRight false), then whatever that box covers, until no box
// overlaps the last one moved. Wives of placed husbands move with them.
void clearOverlaps(Collection& c, int p, bool toRight, int iHGap);

}  // namespace kh
