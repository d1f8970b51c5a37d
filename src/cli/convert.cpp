// kinhaven-cli convert IN OUT: reads a family in one format and writes it in
// another, by the files' extensions. Each format is one small function, so
// that more readers and writers slot in beside the data files.
#include <cstdio>

#include "cli/commands.h"
#include "cli/family_session.h"
#include "cli/living_options.h"
#include "cli/paths.h"

namespace kh::cli {

// The interchange formats (interchange_formats.cpp).
bool readGed(FamilySession& s, const std::string& path);
bool writeGed(FamilySession& s, const std::string& path);
bool writeCsv(FamilySession& s, const std::string& path);

namespace {

// A data file of any version, opened exactly as the program's Open does;
// it keeps its own print orientation.
bool readKdf(FamilySession& s, const std::string& path) { return s.load(path); }

// A version-140 data file, written as Save As does (no backup).
bool writeKdf(FamilySession& s, const std::string& path) { return savekdf(s.c, path, s.state, false) == 1; }

struct Format {
    const char* extension;
    bool (*run)(FamilySession&, const std::string&);
};

const Format kReaders[] = {{".KDF", readKdf}, {".GED", readGed}};
const Format kWriters[] = {{".KDF", writeKdf}, {".GED", writeGed}, {".CSV", writeCsv}};

template <size_t N>
const Format* find(const Format (&list)[N], const std::string& path) {
    std::string ext = extensionOf(path);
    for (const Format& f : list)
        if (ext == f.extension) return &f;
    return nullptr;
}

// --charset of a GEDCOM file written: ibmpc (the default), ansi or utf-8.
bool charsetOption(std::vector<std::string>& args, GedCharset& cs) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--charset") continue;
        if (i + 1 >= args.size()) return false;
        std::string v = args[i + 1];
        for (char& ch : v)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
        if (v == "ibmpc") cs = GedCharset::Cp437;
        else if (v == "ansi") cs = GedCharset::Windows1252;
        else if (v == "utf-8" || v == "utf8") cs = GedCharset::Utf8;
        else return false;
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        return true;
    }
    return true;
}

}  // namespace

int runConvert(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    GedCharset charset = GedCharset::Cp437;
    LivingOptions living;
    std::string why;
    if (!takeLivingOptions(args, living, why)) {
        std::fprintf(stderr, "kinhaven-cli convert: %s\n", why.c_str());
        return 2;
    }
    // --strict: a GEDCOM file that ends before its trailer is a failure.
    bool strict = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it != "--strict") {
            ++it;
            continue;
        }
        strict = true;
        it = args.erase(it);
    }
    if (!charsetOption(args, charset) || args.size() != 2) {
        return usageError("convert");
    }
    const std::string in = absolutePath(args[0]), out = absolutePath(args[1]);
    const Format* reader = find(kReaders, in);
    const Format* writer = find(kWriters, out);
    if (!reader || !writer) {
        std::fprintf(stderr, "kinhaven-cli convert: cannot convert '%s' to '%s' (read: .kdf .ged; write: .kdf .ged .csv)\n",
                     args[0].c_str(), args[1].c_str());
        return 2;
    }
    if (sameFile(in, out)) {
        std::fprintf(stderr, "kinhaven-cli convert: '%s' is the input file; it is never overwritten\n",
                     args[1].c_str());
        return 1;
    }
    FamilySession s;
    s.gedcomCharset = charset;
    s.bStrict = strict;
    if (!initkdf(s.c, true) || !reader->run(s, in)) return s.fail("convert");
    // The family read is this command's own: the living are hidden in it
    // before any writer sees it.
    if (hideLiving(s.c, livingRequest(living, {})) < 0 || !writer->run(s, out)) return s.fail("convert");
    return 0;
}

}  // namespace kh::cli
