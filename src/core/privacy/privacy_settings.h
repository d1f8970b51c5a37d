// The privacy settings of "kinhaven.ini", section "Privacy": the mode of
// the living in exports and reports and the rule's thresholds.
#pragma once
#include "core/privacy/privacy_options.h"
#include "core/shell/settings.h"

namespace kh {

inline constexpr char kPrivacySection[] = "Privacy";

// Section "Privacy" (core/shell/settings.h has the others): the mode of the
// living and the rule's thresholds, with PrivacySettings' defaults.
struct PrivacySection {
    const char* name = kPrivacySection;
    IniKey living{"living"};  // text: show, name, leave-out
    IniKey maxAge{"maxage", PrivacySettings{}.iMaxAge, 1, 200};
    IniKey parentGap{"parentgap", PrivacySettings{}.iParentGap, 0, 99};
    IniKey childGap{"childgap", PrivacySettings{}.iChildGap, 0, 99};
    IniKey spouseGap{"spousegap", PrivacySettings{}.iSpouseGap, 0, 99};
    IniKey marriageGap{"marriagegap", PrivacySettings{}.iMarriageGap, 0, 99};
};
inline constexpr PrivacySection kPrivacy;

// A missing or unknown value keeps the default (Show, 110/45/15/10/10), a
// number outside its key's range too.
PrivacyOptions readPrivacySettings(const ProfileReader& read);

}  // namespace kh
