// The settings of privacy: the probably-living rule's thresholds and the
// mode of the living in what leaves the program.
#pragma once
#include <optional>
#include <string_view>

namespace kh {

// The thresholds of the rule, in years.
struct PrivacySettings {
    int iMaxAge = 110;      // born longer ago than this: dead
    int iParentGap = 45;    // a parent born more than iMaxAge + this ago
    int iChildGap = 15;     // a child born more than iMaxAge - this ago
    int iSpouseGap = 10;    // a spouse born more than iMaxAge + this ago
    int iMarriageGap = 10;  // married more than iMaxAge - this ago
};

// How the living are shown in what leaves the program.
enum class LivingMode { Show, NameOnly, LeaveOut };

// The user's choice: how the living leave the program, by which rule.
struct PrivacyOptions {
    LivingMode mode = LivingMode::Show;
    PrivacySettings rule{};
};

// "show", "name" (or "name-only"), "leave-out"; nullopt for anything else.
std::optional<LivingMode> livingModeOf(std::string_view text);
// The text livingModeOf reads back: "show", "name", "leave-out".
const char* livingModeText(LivingMode mode);

}  // namespace kh
