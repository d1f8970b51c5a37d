// kinhaven-cli merge BASE OTHER OUT: the program's Merge of OTHER into the
// family of BASE, saved as OUT. Neither input is ever overwritten.
#include <cstdio>

#include "cli/commands.h"
#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/paths.h"
#include "core/port/replacing_file.h"

namespace kh::cli {

namespace {

const char kMergeUsage[] =
    "usage: kinhaven-cli merge BASE OTHER.kdf OUT.kdf [--quiet]\n"
    "merges the persons of OTHER into the family of BASE and saves the result as OUT\n"
    "BASE: .kdf, .ged or .gdz; OTHER: a version-140 data file; OUT: a data file (version 140),\n"
    "  with the pictures of the family copied beside it;\n"
    "neither input is ever overwritten; standard input and output (-) are not supported\n";

}  // namespace

int runMerge(const std::vector<std::string>& args) {
    const char* command = "merge";
    CommandLine cl(command, kMergeUsage, args);
    if (cl.helpAsked()) return cl.help();
    if (!cl.finish(3, 3)) return cl.usageError();
    const std::vector<std::string>& p = cl.positional();
    for (const std::string& a : p)
        if (a == "-")
            cl.wrong("standard input and output (-) are not supported");
        else if (&a == &p[0] && !familyInputProblem(a).empty())
            cl.wrong(familyInputProblem(a));
        else if (&a != &p[0] && extensionOf(a) != ".KDF")
            cl.wrong("'" + a + "' is not a .kdf data file");
    if (!cl.ok()) return cl.usageError();
    const std::string base = absolutePath(p[0]), other = absolutePath(p[1]), outPath = absolutePath(p[2]);
    FamilySession s;
    if (sameFile(base, other)) {
        // The program refuses to merge the open file into itself.
        s.errors.FatalError(IDS_MERGEITSELF, nullptr, 0, false);
        return s.fail(command);
    }
    if (sameFile(outPath, base) || sameFile(outPath, other))
        return fail(command, "'" + p[2] + "' is an input file; it is never overwritten");
    std::string why;
    for (const std::string& a : {p[0], p[1]}) {
        InputSource in(a);
        if (!in.open(&why)) return cannotOpen(command, a, why);
    }
    OutputTarget out(p[2]);
    if (!out.open(&why)) return cannotWrite(command, p[2], why);
    // The pictures of a GEDZIP base go beside OUT, as convert puts them;
    // those of a data file are found beside it or in this folder.
    s.pictureFolder = folderOf(outPath);
    s.pictureFolders = {folderOf(base), ""};
    if (!readFamily(s, base)) return s.fail(command, p[0]);
    if (!mergekdf(s.c, other, s.ui)) return s.fail(command, p[1]);
    if (!savekdf(s.c, absolutePath(out.tempPath()), s.state, false)) return s.fail(command, p[2]);
    if (!out.commit(&why, true)) return cannotWrite(command, p[2], why);  // savekdf synced it
    takePicturesAlong(s, command, outPath, p[2]);
    return kSucceeded;
}

}  // namespace kh::cli
