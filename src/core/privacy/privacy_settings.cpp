#include "core/privacy/privacy_settings.h"

namespace kh {

PrivacyOptions readPrivacySettings(const ProfileReader& read) {
    PrivacyOptions o;
    if (auto v = read(kPrivacySection, "living"))
        if (auto m = livingModeOf(*v)) o.mode = *m;
    auto number = [&](const char* key, int& field, int lo, int hi) {
        if (auto v = read(kPrivacySection, key)) {
            int n = profileInt(*v);
            if (n >= lo && n <= hi) field = n;
        }
    };
    number("maxage", o.rule.iMaxAge, 1, 200);
    number("parentgap", o.rule.iParentGap, 0, 99);
    number("childgap", o.rule.iChildGap, 0, 99);
    number("spousegap", o.rule.iSpouseGap, 0, 99);
    number("marriagegap", o.rule.iMarriageGap, 0, 99);
    return o;
}

}  // namespace kh
