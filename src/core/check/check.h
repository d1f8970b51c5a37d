// The family check: what is impossible, improbable or missing in the data,
// read through the person table (and the record store for the stored age at
// death). Approximate dates count for every day they allow: a finding is
// made only when it holds for all of them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/port/files.h"
#include "core/shell/settings.h"

namespace kh {

enum class CheckSeverity { Error, Warning };
enum class CheckCategory { Impossible, Improbable, Incomplete };

// Every rule, in the order the findings of one person are listed.
enum class CheckRule : int {
    // impossible
    BirthAfterDeath,
    BaptismBeforeBirth,
    BurialBeforeDeath,
    DivorceBeforeMarriage,
    MarriageBeforeBirth,
    MarriageAfterDeath,
    BornAfterMotherDeath,
    BornAfterFatherDeath,
    EventInFuture,
    OwnAncestor,
    MissingLink,
    WifeSlot,
    ParentSex,
    // improbable
    AgeAtDeath,
    MotherTooYoung,
    MotherTooOld,
    FatherTooYoung,
    FatherTooOld,
    MarriedTooYoung,
    ChildrenTooClose,
    ManyChildren,
    SpouseAgeGap,
    StoredAge,
    // incomplete
    NoName,
    Unlinked,
    SexUnknown,
};
constexpr int kCheckRuleCount = int(CheckRule::SexUnknown) + 1;

struct CheckRuleInfo {
    CheckRule rule;
    const char* name;  // stable, for the side file, the CLI and the settings
    CheckCategory category;
    const char* title;  // what the rule looks for, for lists and help
};
const std::array<CheckRuleInfo, kCheckRuleCount>& checkRuleTable();
const CheckRuleInfo& checkRuleInfo(CheckRule r);
std::optional<CheckRule> checkRuleByName(std::string_view name);
inline CheckSeverity severityOf(CheckRule r) {
    return checkRuleInfo(r).category == CheckCategory::Impossible ? CheckSeverity::Error : CheckSeverity::Warning;
}

// The thresholds, each with its settings key, default and the range the
// options accept. Ages are in completed years.
enum class CheckLimit : int {
    MaxAgeAtDeath,  // age at death over this
    MotherMinAge,   // mother younger than this at a birth
    MotherMaxAge,   // mother older than this
    FatherMinAge,
    FatherMaxAge,
    MinMarriageAge,      // married younger than this
    ChildSpacingMonths,  // children of one mother born less than this apart
    TwinDays,            // ... unless within this many days (twins)
    MaxChildren,         // more children than this
    MaxSpouseAgeGap,     // a spouse more than this many years older
    PosthumousMonths,    // born more than this after the father's death
    StoredAgeTolerance,  // stored age at death off by more than this many years
    CircaYears,          // "about" a year means this many years either side
};
constexpr int kCheckLimitCount = int(CheckLimit::CircaYears) + 1;

struct CheckLimitInfo {
    CheckLimit limit;
    const char* key;  // the [Check] key
    int defaultValue, minValue, maxValue;
    const char* label;  // for the options dialog
};
const std::array<CheckLimitInfo, kCheckLimitCount>& checkLimitTable();

struct CheckRules {
    std::array<int, kCheckLimitCount> limits{};
    std::array<bool, kCheckRuleCount> enabled{};
    CheckRules();  // every rule on, every limit at its default
    int operator[](CheckLimit l) const { return limits[size_t(l)]; }
    int& operator[](CheckLimit l) { return limits[size_t(l)]; }
    bool on(CheckRule r) const { return enabled[size_t(r)]; }
};

// The [Check] section: one key per limit (out of range or missing: the
// default) and "off", the names of the rules turned off, comma-separated.
constexpr const char* kCheckSection = "Check";
CheckRules readCheckRules(const ProfileReader& read);
// The keys and values to write into [Check], in table order.
std::vector<std::pair<std::string, std::string>> checkRulesKeys(const CheckRules& rules);

struct CheckFinding {
    int id = 0;   // the person the finding is about
    int id2 = 0;  // the other person, 0 when there is none
    CheckRule rule{};
    CheckSeverity severity{};
    int part = 0;  // tells apart findings of one rule about the same persons
    std::string sentence;
};

// Called now and then with the persons checked so far, for the info panes.
using CheckProgress = std::function<void(int done, int total)>;

// Every finding of the enabled rules, ordered by person and rule.
std::vector<CheckFinding> checkFamily(Collection& family, const CheckRules& rules, const CivilDate& today,
                                      const CheckProgress& progress = {});

// The ignored findings of a family (the side file FAMILY.KCK beside it).
// A finding's key names its rule and persons and the first person's name,
// so that an ignore does not pass to somebody who later takes a freed id.
std::string checkFindingKey(const Collection& family, const CheckFinding& f);
std::string checkSideFilePath(const std::string& familyPath);

class IgnoredFindings {
public:
    bool contains(const std::string& key) const { return keys_.count(key) > 0; }
    void add(const std::string& key) { keys_.insert(key); }
    void remove(const std::string& key) { keys_.erase(key); }
    size_t size() const { return keys_.size(); }
    const std::set<std::string>& keys() const { return keys_; }

private:
    std::set<std::string> keys_;
};

// A missing, unreadable or damaged file is an empty set.
IgnoredFindings readIgnoredFindings(FileSystem& files, const std::string& sideFile);
// Writes the whole set to a file beside the side file, then renames it into
// place; false when that failed (the previous file is then unchanged).
bool writeIgnoredFindings(FileSystem& files, const std::string& sideFile, const IgnoredFindings& ignored);

// The findings without the ignored ones.
std::vector<CheckFinding> withoutIgnored(const Collection& family, std::vector<CheckFinding> findings,
                                         const IgnoredFindings& ignored);

// "error" / "warning".
const char* severityName(CheckSeverity s);

}  // namespace kh
