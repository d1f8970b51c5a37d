// kinhaven-cli duplicates FAMILY and merge-persons FAMILY KEEP OTHER OUT:
// the program's Find Duplicates and Merge Persons for scripts.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/family_session.h"
#include "cli/living_options.h"
#include "cli/paths.h"
#include "core/dates/date.h"
#include "core/duplicates/duplicates.h"
#include "core/duplicates/merge_persons.h"
#include "core/port/replacing_file.h"

namespace kh::cli {

namespace {

// The default of 55 is plain text here, while the code takes it from kDefaultDuplicateThreshold;
// whoever changes one must change the other.
const char kDuplicatesUsage[] =
    "usage: kinhaven-cli duplicates FAMILY.kdf|.ged|.gdz [--tsv] [--threshold N] [--living MODE] [--today DATE]\n"
    "lists pairs of persons who may be one person, best first, with a score of 0 to 100\n"
    "(pairs scoring at least N, default 55); pairs listed in FAMILY.KDU as not the same are left out\n"
    "--tsv: id<TAB>id<TAB>score<TAB>name<TAB>name, one pair a line\n"
    "--living show|name|leave-out: the probably living compared and listed as they are (the\n"
    "default), by name only or left out, as on the day --today YYYY-MM-DD (today by default)\n"
    "exit status: 0 no pair found, 1 pairs found or a failure, 2 a wrong command line\n";

const char kMergeUsage[] =
    "usage: kinhaven-cli merge-persons FAMILY KEEP OTHER OUT.kdf\n"
    "merges person OTHER into person KEEP (ids) with the default choices: for each field the\n"
    "non-empty value, of two dates the more precise; the notes joined; every link of OTHER moved\n"
    "to KEEP. Writes OUT (never FAMILY) and prints what moved.\n"
    "FAMILY: .kdf, .ged or .gdz (- for a GEDCOM file on standard input); the pictures of the\n"
    "family are copied beside OUT\n";

// Both commands call this before they look at anything else, so a help request wins even when the
// rest of the command line is wrong.
bool wantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The whole string must be a decimal number: "12x", " 12", "+12", an empty string and a number too
// large for int all return false. After "12x" v already holds 12, so callers must not use v when
// the result is false.
bool parseInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Shares its name with the usageError() of commands.h; the second argument selects this one, which
// prints a reason and points to --help instead of printing the usage line.
int usageError(const char* command, const std::string& why) {
    std::fprintf(stderr, "kinhaven-cli %s: %s; %s --help for the usage\n", command, why.c_str(), command);
    return 2;
}

// The family's text is in the ANSI character set, so it is converted here for output in UTF-8.
std::string personText(const Collection& c, int id) { return ansiToUtf8(duplicatePersonText(c, id)); }

}  // namespace

// Checks the whole command line before reading the family, then prints the pairs on standard
// output in the order findDuplicates() returns them.
int runDuplicates(const std::vector<std::string>& given) {
    const char* command = "duplicates";
    if (wantsHelp(given)) {
        std::fputs(kDuplicatesUsage, stdout);
        return 0;
    }
    bool tsv = false;
    int threshold = kDefaultDuplicateThreshold;
    std::vector<std::string> files;
    LivingOptions living;
    std::string why;
    // A copy, because takeLivingOptions() removes the options it recognises; any left in would be
    // refused as unknown by the loop below.
    std::vector<std::string> args = given;
    if (!takeLivingOptions(args, living, why)) return usageError(command, why);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--tsv") {
            tsv = true;
        } else if (args[i] == "--threshold") {
            // The test for a following argument comes first, so a trailing --threshold is refused
            // without reading past the end. "-5" parses as a number and is then refused by the
            // range check. Given twice, the last value counts.
            if (i + 1 >= args.size() || !parseInt(args[i + 1], threshold) || threshold < 0 || threshold > 100)
                return usageError(command, "--threshold takes a score of 0 to 100");
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return usageError(command, "unknown option '" + args[i] + "'");
        } else {
            // A lone "-" is one character long, so it passes the option test above and is kept as
            // the family's name.
            files.push_back(args[i]);
        }
    }
    if (files.size() != 1) return usageError(command, "one family file is needed");
    const std::string path = absolutePath(files[0]);
    if (std::string why = familyInputProblem(files[0]); !why.empty()) return usageError(command, why);
    FamilySession s;
    if (int status = readNamedFamily(s, command, files[0])) return status;
    // The pairs are compared and listed over the family as it may be shown.
    OutgoingFamily out(s.c, livingRequest(living, {}));
    if (!out.ok()) return s.fail(command);
    // Comparing and printing both use this family, so a name that --living hides does not reach
    // the output through s.c. It is a reference obtained from out, which must outlive it.
    Collection& c = out.family();
    NotSamePairs notSame = readNotSamePairs(s.disk, sideFilePath(path, ".KDU"));
    std::vector<DuplicatePair> pairs = findDuplicates(c, threshold, notSame);
    for (const DuplicatePair& p : pairs) {
        if (tsv)
            std::printf("%d\t%d\t%d\t%s\t%s\n", p.a, p.b, p.score,
                        ansiToUtf8(getname(c, p.a, false, MiddleFull, false)).c_str(),
                        ansiToUtf8(getname(c, p.b, false, MiddleFull, false)).c_str());
        else
            std::printf("%3d  %s  and  %s\n", p.score, personText(c, p.a).c_str(), personText(c, p.b).c_str());
    }
    // The count goes to standard error, which leaves only pairs on standard output for a script to
    // read.
    if (!tsv) std::fprintf(stderr, "%zu pair%s found\n", pairs.size(), pairs.size() == 1 ? "" : "s");
    return pairs.empty() ? 0 : 1;
}

// Works on the family in memory and writes only to OUT. Each check returns before savekdf(), so a
// refused merge leaves no new data file.
int runMergePersons(const std::vector<std::string>& args) {
    const char* command = "merge-persons";
    if (wantsHelp(args)) {
        std::fputs(kMergeUsage, stdout);
        return 0;
    }
    // The arguments are purely positional and no options are taken out, so any extra argument is
    // refused here.
    if (args.size() != 4) return usageError(command, "FAMILY, KEEP, OTHER and OUT are needed");
    int keep = 0, other = 0;
    if (!parseInt(args[1], keep) || !parseInt(args[2], other))
        return usageError(command, "KEEP and OTHER are person ids");
    const std::string in = absolutePath(args[0]), out = absolutePath(args[3]);
    if (std::string why = familyInputProblem(args[0]); !why.empty()) return usageError(command, why);
    if (extensionOf(out) != ".KDF") return usageError(command, "OUT is a family file (.kdf)");
    // Both paths were made absolute above, so a relative and a full spelling of one file can be
    // recognised as the same. The status is 1, a failure, although nothing has been read yet.
    if (sameFile(in, out)) {
        std::fprintf(stderr, "kinhaven-cli %s: '%s' is the input file; it is never overwritten\n", command,
                     args[3].c_str());
        return 1;
    }
    FamilySession s;
    // The pictures of a GEDZIP file go beside OUT, as convert puts them.
    s.pictureFolder = folderOf(out);
    // The picture folders must be set before the family is read. The empty entry stands for the
    // current folder; standard input has no folder of its own to search.
    if (args[0] != "-") s.pictureFolders = {folderOf(in), ""};
    if (int status = readNamedFamily(s, command, args[0])) return status;
    // Both ids are checked before the merge and its default choices use them, and the message
    // names the first one that has no person.
    for (int id : {keep, other})
        if (!s.c.livePerson(id)) {
            std::fprintf(stderr, "kinhaven-cli %s: there is no person %d in '%s'\n", command, id, args[0].c_str());
            return 1;
        }
    MergeResult r = mergePersons(s.c, s.chart, s.ui, keep, other, defaultMergeChoices(s.c, keep, other));
    if (r.result != 1) {
        std::fprintf(stderr, "kinhaven-cli %s: %s\n", command, ansiToUtf8(r.message).c_str());
        return 1;
    }
    if (!savekdf(s.c, out, s.state, false)) return s.fail(command);
    // Runs only after the save has succeeded, so no pictures are copied for a family that was not
    // written.
    takePicturesAlong(s, command, out, args[3]);
    std::printf("merged %s into %s\n", personText(s.c, other).c_str(), personText(s.c, keep).c_str());
    for (const std::string& line : r.moved) std::printf("  %s\n", ansiToUtf8(line).c_str());
    return 0;
}

}  // namespace kh::cli
