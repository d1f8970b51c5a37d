// --living show|name|leave-out and --today YYYY-MM-DD, shared by every
// command that writes a family out.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/privacy/privacy.h"

namespace kh::cli {

struct LivingOptions {
    std::optional<LivingMode> mode;  // --living
    std::optional<CivilDate> today;  // --today
};

// Takes the two options out of args; false with the reason in error.
bool takeLivingOptions(std::vector<std::string>& args, LivingOptions& o, std::string& error);

// The request for a family: the options over the settings file's choice,
// today from the clock unless given.
PrivacyRequest livingRequest(const LivingOptions& o, const PrivacyOptions& fromSettings);

// The usage line of the two options.
inline constexpr char kLivingUsage[] = "--living show|name|leave-out  --today YYYY-MM-DD";

}  // namespace kh::cli
