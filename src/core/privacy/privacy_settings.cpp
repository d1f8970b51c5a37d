/*
 * Starts from the defaults of PrivacyOptions and overwrites a field only with a mode text that is
 * known or a number within its key's range.
 */
#include "core/privacy/privacy_settings.h"

namespace kh {

PrivacyOptions readPrivacySettings(const ProfileReader& read) {
    PrivacyOptions o;
    const PrivacySection& pv = kPrivacy;
    if (auto v = read(pv.name, pv.living.name))
        if (auto m = livingModeOf(*v)) o.mode = *m;
    auto number = [&](const IniKey& key, int& field) {
        if (auto v = read(pv.name, key.name)) {
            // Overlong numbers saturate here, so they fail inRange instead of wrapping into it.
            int n = profileInt(*v);
            if (key.inRange(n)) field = n;
        }
    };
    number(pv.maxAge, o.rule.iMaxAge);
    number(pv.parentGap, o.rule.iParentGap);
    number(pv.childGap, o.rule.iChildGap);
    number(pv.spouseGap, o.rule.iSpouseGap);
    number(pv.marriageGap, o.rule.iMarriageGap);
    return o;
}

}  // namespace kh
