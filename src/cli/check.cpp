// kinhaven-cli check FAMILY [--tsv] [--all]: the family check, one finding a
// line, leaving out what the family's side file lists as ignored. The exit
// status tells a script whether anything was found.
#include <cstdio>

#include "cli/commands.h"
#include "cli/family_session.h"
#include "cli/living_options.h"
#include "cli/paths.h"
#include "core/check/check.h"

namespace kh::cli {

namespace {

const char kCheckUsage[] =
    "usage: kinhaven-cli check FAMILY.kdf|.ged|.gdz [--tsv] [--all] [--living MODE] [--today DATE]\n"
    "  checks the family for impossible, improbable and missing data, one finding a line\n"
    "  --tsv  id<TAB>rule<TAB>severity<TAB>sentence\n"
    "  --all  also the findings that FAMILY.KCK beside the family lists as ignored\n"
    "  --living show|name|leave-out  the probably living checked as they are (the default),\n"
    "         by name only or left out, so that no hidden data is listed\n"
    "  --today YYYY-MM-DD  the day of the living rule and of the check (today by default)\n"
    "  exit status: 0 nothing found, 1 findings (or a failure), 2 a wrong command line\n";

// Names are Windows ANSI in the family; a terminal here reads UTF-8.
std::string forOutput(const std::string& s) {
#ifdef _WIN32
    return s;
#else
    return ansiToUtf8(s);
#endif
}

// A wrong command line: the reason, where the usage is, status 2.
int checkUsageError(const std::string& why) {
    std::fprintf(stderr, "kinhaven-cli check: %s; check --help for the usage\n", why.c_str());
    return 2;
}

}  // namespace

int runCheck(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kCheckUsage, stdout);
        return 0;
    }
    bool tsv = false, all = false;
    std::vector<std::string> files, rest = args;
    LivingOptions living;
    std::string why;
    if (!takeLivingOptions(rest, living, why)) return checkUsageError(why);
    for (const std::string& a : rest) {
        if (a == "--tsv")
            tsv = true;
        else if (a == "--all")
            all = true;
        else if (a.size() > 1 && a[0] == '-')
            return checkUsageError("unknown option '" + a + "'");
        else
            files.push_back(a);
    }
    if (files.size() != 1) return checkUsageError("one family file is needed");
    const std::string path = absolutePath(files[0]);
    if (std::string why = familyInputProblem(files[0]); !why.empty()) return checkUsageError(why);
    FamilySession s;
    if (int status = readNamedFamily(s, "check", files[0])) return status;
    // A finding quotes dates and names: it is checked over the family as it
    // may be shown.
    const PrivacyRequest request = livingRequest(living, {});
    OutgoingFamily out(s.c, request);
    if (!out.ok()) return s.fail("check");
    Collection& c = out.family();

    std::vector<CheckFinding> found = checkFamily(c, CheckRules{}, request.today);
    if (!s.errors.reports.empty()) return s.fail("check");
    const size_t total = found.size();
    if (!all) found = withoutIgnored(c, std::move(found), readIgnoredFindings(s.disk, checkSideFilePath(path)));
    for (const CheckFinding& f : found) {
        const std::string sentence = forOutput(f.sentence);
        if (tsv)
            std::printf("%d\t%s\t%s\t%s\n", f.id, checkRuleInfo(f.rule).name, severityName(f.severity),
                        sentence.c_str());
        else
            std::printf("%-7s %s [%s]\n", severityName(f.severity), sentence.c_str(), checkRuleInfo(f.rule).name);
    }
    if (!tsv) {
        if (found.empty() && total == 0)
            std::printf("Nothing to report.\n");
        else if (total > found.size())
            std::fprintf(stderr, "%zu findings, %zu more ignored\n", found.size(), total - found.size());
    }
    return found.empty() ? 0 : 1;
}

}  // namespace kh::cli
