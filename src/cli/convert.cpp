// kinhaven-cli convert IN OUT: reads a family in one format and writes it in
// another, by the files' extensions. Each format is one small function, so
// that more readers and writers slot in beside the data files.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/living_options.h"
#include "cli/paths.h"
#include "core/port/replacing_file.h"

namespace kh::cli {

// The interchange formats (interchange_formats.cpp).
bool writeGed(FamilySession& s, const std::string& path);
bool writeCsv(FamilySession& s, const std::string& path);
bool writeGdz(FamilySession& s, const std::string& path);

namespace {

// A version-140 data file, written as Save As does (no backup).
bool writeKdf(FamilySession& s, const std::string& path) { return savekdf(s.c, path, s.state, false) == 1; }

struct Format {
    const char* extension;
    bool (*run)(FamilySession&, const std::string&);
};

const Format kWriters[] = {{".KDF", writeKdf}, {".GED", writeGed}, {".CSV", writeCsv}, {".GDZ", writeGdz}};

template <size_t N>
const Format* find(const Format (&list)[N], const std::string& path) {
    std::string ext = extensionOf(path);
    for (const Format& f : list)
        if (ext == f.extension) return &f;
    return nullptr;
}

const char kConvertUsage[] =
    "usage: kinhaven-cli convert IN OUT [--charset CS] [--gedcom 7] [--to FORMAT] [--living MODE] [--today DATE] [--strict] [--quiet]\n"
    "converts a family by the files' extensions\n"
    "IN: .kdf (versions 100 to 140), .ged or .gdz, or - for a GEDCOM file on standard input\n"
    "OUT: .kdf (version 140), .ged, .csv or .gdz, or - for standard output with --to ged|csv\n"
    "  (a data file cannot go to standard output)\n"
    "--charset CS: the character set of a .ged or .csv written: ibmpc (the default), ansi or utf-8\n"
    "  (a UTF-8 .csv begins with a byte-order mark, for spreadsheet programs)\n"
    "--gedcom 7: a .ged is written as GEDCOM 7.0 (UTF-8); --gedcom 5, the default, as GEDCOM 5.5\n"
    "a .gdz (GEDZIP) is GEDCOM 7.0 with the persons' pictures: read into a .kdf, its Windows\n"
    "  bitmaps are put beside the .kdf; written, the pictures are found beside IN or in the\n"
    "  current folder\n"
    "--living MODE: the probably living shown (show, the default), by name only (name)\n"
    "  or left out (leave-out), as on the day DATE (--today YYYY-MM-DD; today by default)\n"
    "a .ged read is laid out as the program's import without a pedigree; with --strict a GEDCOM\n"
    "  file that ends before its trailer is a failure\n"
    "a .kdf written into another folder takes the pictures along, as the program's Save As:\n"
    "  each found beside IN or in the current folder is copied beside OUT; a different file\n"
    "  of that name there is never replaced, and the family keeps the names (a warning says\n"
    "  which pictures were not copied, or are missing)\n"
    "exit status: 0 done, 1 a failure (the file and the reason on standard error),\n"
    "2 a wrong command line\n";

// --charset of a GEDCOM file written: ibmpc (the default), ansi or utf-8.
std::optional<GedCharset> charsetOf(std::string v) {
    for (char& ch : v)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    if (v == "ibmpc") return GedCharset::Cp437;
    if (v == "ansi") return GedCharset::Windows1252;
    if (v == "utf-8" || v == "utf8") return GedCharset::Utf8;
    return std::nullopt;
}

// Why the core could not write: its own message, else a plain word.
std::string writeFailure(FamilySession& s) {
    return s.errors.reports.empty() ? std::string("the export failed") : s.strings.get(s.errors.reports[0].code);
}

}  // namespace

int runConvert(const std::vector<std::string>& args) {
    const char* command = "convert";
    CommandLine cl(command, kConvertUsage, args);
    if (cl.helpAsked()) return cl.help();
    GedCharset charset = GedCharset::Cp437;
    if (auto cs = cl.value("--charset")) {
        if (auto c = charsetOf(*cs))
            charset = *c;
        else
            cl.wrong("unknown --charset '" + *cs + "' (ibmpc, ansi or utf-8)");
    }
    std::optional<std::string> to = cl.value("--to");
    LivingOptions living;
    std::string why;
    if (!takeLivingOptions(cl.rest(), living, why)) cl.wrong(why);
    // --strict: a GEDCOM file that ends before its trailer is a failure.
    const bool strict = cl.flag("--strict");
    bool gedcom7 = false;
    if (auto g = cl.value("--gedcom")) {
        if (*g == "7" || *g == "5")
            gedcom7 = *g == "7";
        else
            cl.wrong("--gedcom takes 5 or 7: '" + *g + "'");
    }
    if (!cl.finish(2, 2)) return cl.usageError();
    const std::string& inArg = cl.positional()[0];
    const std::string& outArg = cl.positional()[1];
    const Format* writer = find(kWriters, outArg);
    if (outArg == "-") {
        if (!to)
            cl.wrong("standard output (-) needs --to ged or --to csv");
        else if (*to == "ged" || *to == "csv")
            writer = find(kWriters, "x." + *to);
        else
            cl.wrong("--to takes ged or csv (a data file cannot go to standard output): '" + *to + "'");
    } else if (to) {
        cl.wrong("--to is for standard output (-) only; the extension of OUT says the format");
    }
    if (cl.ok() && !familyInputProblem(inArg).empty()) cl.wrong(familyInputProblem(inArg));
    if (cl.ok() && !writer)
        cl.wrong("cannot convert '" + inArg + "' to '" + outArg +
                 "' (read: .kdf .ged .gdz; write: .kdf .ged .csv .gdz)");
    if (cl.ok() && args.end() != std::find(args.begin(), args.end(), "--charset") && writer &&
        (std::string(writer->extension) == ".KDF" || std::string(writer->extension) == ".GDZ"))
        cl.wrong(
            "--charset is for a .ged or .csv file written; a .kdf keeps its text in Windows-1252, a .gdz is UTF-8");
    if (!cl.ok()) return cl.usageError();
    if (inArg != "-" && outArg != "-" && sameFile(absolutePath(inArg), absolutePath(outArg)))
        return fail(command, "'" + outArg + "' is the input file; it is never overwritten");

    // The output first: a run that cannot write stops before reading.
    OutputTarget out(outArg);
    if (!out.open(&why)) return cannotWrite(command, outArg, why);
    InputSource in(inArg);
    if (!in.open(&why)) return cannotOpen(command, inArg, why);
    FamilySession s;
    s.gedcomCharset = charset;
    s.bStrict = strict;
    // The pictures of a GEDZIP file go beside the data file written; those
    // of a data file written as one are found beside it or in this folder.
    if (std::string(writer->extension) == ".KDF") s.pictureFolder = folderOf(absolutePath(outArg));
    if (inArg != "-") s.pictureFolders = {folderOf(absolutePath(inArg)), ""};
    if (!readFamily(s, absolutePath(in.path()))) return s.fail(command, inArg);
    s.gedcom7 = gedcom7;
    // The family read is this command's own: the living are hidden in it
    // before any writer sees it.
    if (hideLiving(s.c, livingRequest(living, {})) < 0) return s.fail(command);
    if (!writer->run(s, absolutePath(out.tempPath()))) return cannotWrite(command, outArg, writeFailure(s));
    // Every writer here writes through the core, which syncs what it writes.
    if (!out.commit(&why, true)) return cannotWrite(command, outArg, why);
    // A data file written into another folder takes the pictures along, as
    // Save As does; the others hold no picture names.
    if (std::string(writer->extension) == ".KDF") takePicturesAlong(s, command, absolutePath(outArg), outArg);
    return kSucceeded;
}

}  // namespace kh::cli
