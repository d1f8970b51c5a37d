// The privacy settings of "kinhaven.ini", section "Privacy": the mode of
// the living in exports and reports and the rule's thresholds.
#pragma once
#include "core/privacy/privacy_options.h"
#include "core/shell/settings.h"

namespace kh {

inline constexpr char kPrivacySection[] = "Privacy";

// Keys "living" (show, name, leave-out) and "maxage", "parentgap",
// "childgap", "spousegap", "marriagegap"; a missing or unknown value keeps
// the default (Show, 110/45/15/10/10), a gap outside 0..99 or a maximum age
// outside 1..200 too.
PrivacyOptions readPrivacySettings(const ProfileReader& read);

}  // namespace kh
