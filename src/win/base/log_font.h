// The data files' 50-byte logical font and the Win32 LOGFONTA, field by
// field: heights and weights widen to 32 bits on the way in and are kept
// within 16 bits on the way out; the face name keeps its 32 bytes.
#pragma once
#include <windows.h>

#include "core/data/data_file.h"

namespace kh::win {

LOGFONTA toLogFontA(const LogFont& f);
LogFont fromLogFontA(const LOGFONTA& lf);

}  // namespace kh::win
