// kinhaven-cli relate FAMILY A B [--tsv]: every relationship of person A to
// person B, in words with its path, or one tab-separated line each.
#include <cstdio>

#include "cli/commands.h"
#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/living_options.h"
#include "cli/paths.h"
#include "core/kinship/kinship.h"

namespace kh::cli {

namespace {

// The --tsv columns described here are printed in this order by runRelate; change both together.
const char kRelateUsage[] =
    "usage: kinhaven-cli relate FAMILY.kdf|.ged|.gdz A B [--tsv] [--living MODE] [--today DATE] [--quiet]\n"
    "A, B: person ids. One line per relationship of A to B (\"A is the sister of B\")\n"
    "followed by its path, nearest first; \"not related\" when nothing connects them.\n"
    "--tsv: one line per relationship: A, B, the common ancestors (comma-separated),\n"
    "the generations from A and from B up to them, full, half or marriage, and the\n"
    "words of what A is to B. A direct line counts as blood: the ancestor is its own\n"
    "common ancestor. For in-laws and step-relations the columns are those of the\n"
    "blood relation on the spouse's side; \"not related\" is then the only line, without tabs.\n"
    "--living show|name|leave-out: the probably living shown (the default), by name only\n"
    "or left out (with their links), as on the day --today YYYY-MM-DD (today by default).\n"
    "--quiet: no progress while a GEDCOM file is read.\n"
    "exit status: 0 (also when not related), 1 a failure, 2 a wrong command line\n";

// The terminal reads UTF-8 on Linux; the Windows console the code page.
std::string shown(const std::string& ansi) {
#ifdef _WIN32
    return ansi;
#else
    return ansiToUtf8(ansi);
#endif
}

// At most five digits keep stoi far from overflow: 99999 converts and then fails the range check.
// id is changed even when the range check refuses it, so callers must look at the result first.
bool personId(const std::string& s, int& id) {
    if (!allDigits(s) || s.size() > 5) return false;
    id = std::stoi(s);
    return id >= 1 && id <= kMaxPersonId;
}

// half has a meaning only for a blood relation, so the kind is tested first and a relation by
// marriage never shows "half" or "full".
const char* kindColumn(const Relationship& r) {
    if (r.kind != RelationKind::Blood) return "marriage";
    return r.half ? "half" : "full";
}

}  // namespace

int runRelate(const std::vector<std::string>& args) {
    CommandLine line("relate", kRelateUsage, args);
    if (line.helpAsked()) return line.help();
    const bool tsv = line.flag("--tsv");
    LivingOptions living;
    std::string why;
    // Done before finish so that the options and their values are out of the list when the three
    // positional arguments are counted.
    if (!takeLivingOptions(line.rest(), living, why)) line.wrong(why);
    if (!line.finish(3, 3)) return line.usageError();
    const std::vector<std::string>& pos = line.positional();
    int a = 0, b = 0;
    // Ids and the file's extension are checked before anything is read, so a mistyped command line
    // ends as a usage error without loading the family.
    if (!personId(pos[1], a) || !personId(pos[2], b)) {
        line.wrong("A and B are person ids, 1 to 32767");
        return line.usageError();
    }
    if (std::string why = familyInputProblem(pos[0]); !why.empty()) {
        line.wrong(why);
        return line.usageError();
    }
    FamilySession s;
    // A nonzero status means the reason has been printed already; it is only passed on.
    if (int status = readNamedFamily(s, "relate", pos[0])) return status;
    // The words and paths are an output like any other: a hidden person
    // shows no name, and a left-out one links nobody.
    OutgoingFamily out(s.c, livingRequest(living, {}));
    if (!out.ok()) return s.fail("relate");
    Collection& c = out.family();
    // Looked up in the outgoing family, not in s.c: the answer must fit what the privacy request
    // lets out, and the names and relationships below come from the same collection.
    for (int id : {a, b})
        if (!c.livePerson(id))
            return fail("relate", "there is no person " + std::to_string(id) + " in '" + pos[0] + "'");

    // The name comes back already converted for the terminal. The sentences built from it are
    // therefore printed as they are; a second conversion would garble letters outside ASCII.
    auto name = [&](int id) { return shown(getname(c, id, false, c.iMiddleMode, false)); };
    // Tested after the existence check, so an unknown id given twice is still a failure. With
    // --tsv too, this is a plain sentence without tabs.
    if (a == b) {
        std::printf("%s is the same person as %s\n", name(a).c_str(), name(b).c_str());
        return 0;
    }
    std::vector<Relationship> rels = relationships(c, a, b);
    if (rels.empty()) {
        // Also with --tsv: the sentence alone, a line without tabs.
        std::printf("%s\n", notRelatedSentence(name(a), name(b)).c_str());
        return 0;
    }
    // The order of rels is kept, which is what the usage text promises as nearest first.
    for (const Relationship& r : rels) {
        if (tsv) {
            std::string ancestors;
            // Ancestors 12 and 15 become "12,15". The column holds ids only, so commas cannot be
            // mistaken for part of a name.
            for (PersonId x : r.ancestors) ancestors += (ancestors.empty() ? "" : ",") + std::to_string(x);
            std::printf("%d\t%d\t%s\t%d\t%d\t%s\t%s\n", a, b, ancestors.c_str(), r.upA, r.upB, kindColumn(r),
                        r.words.c_str());
            continue;
        }
        // Unlike a --tsv row, a relationship here takes two lines: the sentence, then the indented
        // path.
        std::printf("%s\n", relationSentence(name(a), r, name(b)).c_str());
        std::string line;
        // Each step is the name with its id, joined by " - ", so that persons of the same name can
        // be told apart: "Ann (3) - Ann (1)".
        for (PersonId x : r.path) line += (line.empty() ? "" : " - ") + name(x) + " (" + std::to_string(x) + ")";
        std::printf("  path: %s\n", line.c_str());
    }
    return 0;
}

}  // namespace kh::cli
