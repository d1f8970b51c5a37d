/*
 * Takes --living and --today out of a command's arguments and combines them with the settings into
 * one privacy request. takeLivingOptions fills a LivingOptions, in which an option not given stays
 * empty. livingRequest then replaces each empty one with its fallback, so it has to run after the
 * parsing.
 */
#include "cli/living_options.h"

namespace kh::cli {

namespace {

// YYYY-MM-DD with a real month and day.
std::optional<CivilDate> parseIsoDate(const std::string& t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    // With only digits at these places, stoi below cannot throw or see a sign.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    CivilDate d{std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2))};
    // February has 29 here; the next check refuses 2023-02-29 but lets 2024-02-29 pass.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1]) return std::nullopt;
    if (d.month == 2 && d.day == 29 && !IsLeapYear(d.year)) return std::nullopt;
    return d;
}

}  // namespace

bool takeLivingOptions(std::vector<std::string>& args, LivingOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size();) {
        const std::string a = args[i];
        if (a != "--living" && a != "--today") {
            ++i;
            continue;
        }
        // The word after an option is taken as its value whatever it is; only an option standing
        // last lacks one.
        if (i + 1 >= args.size()) {
            error = a == "--living" ? "--living needs show, name or leave-out" : "--today needs YYYY-MM-DD";
            return false;
        }
        const std::string v = args[i + 1];
        if (a == "--living") {
            o.mode = livingModeOf(v);
            if (!o.mode) {
                error = "unknown --living '" + v + "' (show, name or leave-out)";
                return false;
            }
        } else {
            o.today = parseIsoDate(v);
            if (!o.today) {
                error = "--today needs a date YYYY-MM-DD: '" + v + "'";
                return false;
            }
        }
        // i stays put, since the next argument has moved into its place. A repeated option
        // overwrites the earlier value.
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    }
    return true;
}

PrivacyRequest livingRequest(const LivingOptions& o, const PrivacyOptions& fromSettings) {
    PrivacyRequest r;
    r.mode = o.mode.value_or(fromSettings.mode);
    r.today = o.today.value_or(today());
    r.settings = fromSettings.rule;
    return r;
}

}  // namespace kh::cli
