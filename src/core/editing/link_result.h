// What a linking dialog's OK handler is told by the core.
#pragma once
#include <cstdint>

namespace kh {

struct LinkResult {
    int16_t result = 0;      // 1: the link was written; the dialog ends with 1
    int message = 0;         // string to show in the dialog's message box, 0 none
    int invalidControl = 0;  // date field to select, focus and beep, 0 none
};

}  // namespace kh
