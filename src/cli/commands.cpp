/*
 * Holds the table that ties each command name to its usage line, its summary and the function that
 * runs it, and prints the usage line for a wrong command line. The table is a single list built
 * inside commands(), and usageError() searches that same list, so the usage shown after an error
 * is the one the list carries. The run functions are only declared here; the table stores their
 * addresses for a caller to invoke with the arguments.
 */
#include "cli/commands.h"

#include <cstdio>
#include <cstring>

namespace kh::cli {

// A new command needs both a declaration here and an entry in the list below. The definition must
// sit in kh::cli itself with exactly this signature, or the program does not link.
int runInfo(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);
int runMerge(const std::vector<std::string>& args);
int runCheck(const std::vector<std::string>& args);
int runRelate(const std::vector<std::string>& args);
int runDuplicates(const std::vector<std::string>& args);
int runMergePersons(const std::vector<std::string>& args);
#ifdef KH_CLI_CAIRO
// The same macro guards the entries of these three in the list. Without it their names are absent
// from the table, so usageError() finds no usage line for them either.
int runPrint(const std::vector<std::string>& args);
int runChart(const std::vector<std::string>& args);
int runWeb(const std::vector<std::string>& args);
#endif

// The list is a function-local static: it is built on the first call and lives until the program
// ends, so the returned reference stays valid and callers may keep pointers into it.
const std::vector<Command>& commands() {
    // Every command that reads a FAMILY reads what convert reads: a .kdf,
    // a .ged or a .gdz.
    static const std::vector<Command> list = {
        {"info", "info FILE.kdf",
         "print the version, creation time, ids, persons and family name\n"
         "FILE: a data file of version 100 to 140 (100 with its .KIF beside it)",
         runInfo},
        {"convert", "convert IN OUT [--charset CS] [--gedcom 7] [--living MODE] [--today DATE] [--strict]",
         "convert a family by the files' extensions\n"
         "IN: .kdf (versions 100 to 140), .ged or .gdz; OUT: .kdf (version 140), .ged, .csv or .gdz\n"
         "a .ged or .csv is written in the character set CS: ibmpc (the default), ansi or utf-8\n"
         "(a UTF-8 .csv begins with a byte-order mark, for spreadsheet programs)\n"
         "--gedcom 7: a .ged is written as GEDCOM 7.0 (UTF-8)\n"
         "a .ged that ends before its trailer (0 TRLR) is read with a warning;\n"
         "with --strict it is a failure (status 1)\n"
         "MODE: the probably living shown (show, the default), by name only (name)\n"
         "or left out (leave-out), as on the day DATE (YYYY-MM-DD; today by default)\n"
         "a .ged read is laid out as the program's import without a pedigree;\n"
         "a .kdf written elsewhere takes the family's pictures along (convert --help)",
         runConvert},
        {"merge", "merge BASE OTHER OUT",
         "merge the persons of OTHER into BASE and save the result as OUT\n"
         "BASE: .kdf, .ged or .gdz; OTHER: a version-140 .kdf; OUT: .kdf (version 140)",
         runMerge},
        {"check", "check FAMILY [--tsv] [--all] [--living MODE] [--today DATE]",
         "check the family for impossible, improbable and missing data\n"
         "FAMILY: .kdf, .ged or .gdz; status 0 nothing found, 1 findings (check --help)",
         runCheck},
        {"relate", "relate FAMILY A B [--tsv] [--living MODE] [--today DATE]",
         "how person A is related to person B: every relationship in words with its path\n"
         "FAMILY: .kdf, .ged or .gdz; A, B: person ids; --tsv: one tab-separated line each",
         runRelate},
        {"duplicates", "duplicates FAMILY [--tsv] [--threshold N] [--living MODE] [--today DATE]",
         "list pairs of persons who may be one person, best first (duplicates --help)\n"
         "exit status 0 when none is found, 1 when some are",
         runDuplicates},
        {"merge-persons", "merge-persons FAMILY KEEP OTHER OUT",
         "merge person OTHER into person KEEP and save the family as OUT (merge-persons --help)", runMergePersons},
#ifdef KH_CLI_CAIRO
        {"print", "print REPORT FAMILY OUT.pdf", "print a report to PDF (print --help for the reports)", runPrint},
        {"chart", "chart FAMILY OUT", "draw the chart to PDF pages, an SVG or a PNG picture", runChart},
        {"web", "web FAMILY OUTDIR",
         "write the family as a static web site (web --help for the options);\n"
         "the probably living are shown by name only unless --living says otherwise",
         runWeb},
#endif
    };
    return list;
}

// The usage text already begins with the command's name, so "info" prints "usage: kinhaven-cli
// info FILE.kdf". A name that is not in the list prints nothing, yet the result is still 2.
int usageError(const char* name) {
    for (const Command& c : commands())
        if (std::strcmp(c.name, name) == 0) std::fprintf(stderr, "usage: kinhaven-cli %s\n", c.usage);
    return 2;
}

}  // namespace kh::cli
