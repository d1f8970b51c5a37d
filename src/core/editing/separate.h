// Separating a wife from her husband: the later wives move up one place,
// the husband counts one wife less, and her marriage is cleared.
#pragma once
#include <cstdint>

#include "core/data/collection.h"

namespace kh {

// iHGap: the chart's horizontal gap between boxes. Returns 1 when the wife
// was separated, 0 when she has no husband or after a reported failure (then
// nothing has changed).
int16_t separateWife(Collection& c, int wife, int iHGap);

}  // namespace kh
