// Linking a man and a woman as husband and wife: both records, both table
// entries, and the couple placed side by side on the chart.
#pragma once
#include <string>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/editing/link_result.h"
#include "core/port/date_settings.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"

namespace kh {

// A person the dialog offers: live, on the chart, 'M' or 'F', and not a
// woman who already has a husband.
bool offeredForMarriage(const PersonTableEntry& e);

// True when the life dates in the table exclude a marriage: either partner
// was born on or after the other's death (only dates that are set count).
bool datesExcludeMarriage(const PersonTableEntry& husband, const PersonTableEntry& wife);

// What the dialog read from its controls.
struct MarriageInput {
    int husband = 0, wife = 0;  // 0 when a list has no choice
    std::string marriageDate, marriagePlace, marriageSource;
    std::string divorceDate, divorcePlace, divorceSource;
    bool bWifeBeside = true;  // 1027: setwife; clear: sethusb
};

// The OK handler's work: checks (52, 41, a refused date), then the records,
// the table and the placement. After a reported failure of the record store
// nothing has changed.
LinkResult linkMarriage(Collection& c, TreeChart& t, const MarriageInput& in, const DateSettings& dates, bool bBusy,
                        const CivilDate* now = nullptr);

}  // namespace kh
