// The formats of kinhaven-cli: the one reader of a family every command
// uses (data file, GEDCOM, GEDZIP), and GEDCOM, GEDZIP and CSV out, through
// the same routines as the program's own commands. A writer that fails
// says nothing: the command names the file and the reason.
#include <cctype>
#include <string>
#include <utility>

#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/paths.h"
#include "core/data/picture_carry.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/interchange/gedzip.h"
#include "core/port/replacing_file.h"
#include "platform/zip/libzip_archives.h"

namespace kh::cli {
namespace {

FixedDateSettings& dateSettings() {
    static FixedDateSettings d(1, "/");
    return d;
}

// "the import failed: the file is empty"
bool importFailed(FamilySession& s, std::string why) {
    if (!why.empty() && why.back() == '.') why.pop_back();
    if (!why.empty()) why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
    s.failure = why.empty() ? "the import failed" : "the import failed: " + why;
    return false;
}

// The import's progress shown and its options: the incomplete-file flag
// and the reason of a refusal go to the session and why.
GedcomImportOptions startImport(FamilySession& s, const std::string& path, std::string& why) {
    s.ui.showProgress(true);
    s.ui.setInfo(1, std::string(kImportingPrefix) + path);
    GedcomImportOptions options;
    options.pbIncomplete = &s.bGedcomIncomplete;
    options.pWhy = &why;
    return options;
}

}  // namespace

// The family laid out as the import command leaves it when no pedigree is
// asked for.
bool readGed(FamilySession& s, const std::string& path) {
    std::string why;
    const GedcomImportOptions options = startImport(s, path, why);
    // The boxes are measured once the family is in (arrangeImported), not
    // each time a record is stored.
    Canvas* canvas = std::exchange(s.c.treeCanvas, nullptr);
    int16_t ok = impged(s.c, path, s.ui, dateSettings(), s.strings, options);
    s.c.treeCanvas = canvas;
    s.ui.showProgress(false);
    if (ok == 1 && s.bGedcomIncomplete && s.bStrict) return false;
    if (ok != 1) return importFailed(s, why);
    arrangeImported(s.c, s.chart);
    return true;
}

bool readGdz(FamilySession& s, const std::string& path) {
    std::string why;
    const GedcomImportOptions options = startImport(s, path, why);
    LibzipArchives zip;
    GedzipImported imported;
    Canvas* canvas = std::exchange(s.c.treeCanvas, nullptr);
    int16_t ok = impgdz(s.c, zip, path, s.pictureFolder, s.ui, dateSettings(), s.strings, options, imported);
    s.c.treeCanvas = canvas;
    s.ui.showProgress(false);
    if (ok == 1 && s.bGedcomIncomplete && s.bStrict) return false;
    if (ok != 1) return importFailed(s, why);
    s.bPicturesUnpacked = !s.pictureFolder.empty();
    arrangeImported(s.c, s.chart);
    return true;
}

namespace {

// A data file of any version, opened exactly as the program's Open does;
// it keeps its own print orientation.
bool readKdf(FamilySession& s, const std::string& path) { return s.load(path); }

struct Reader {
    const char* extension;
    bool (*run)(FamilySession&, const std::string&);
};
const Reader kReaders[] = {{".KDF", readKdf}, {".GED", readGed}, {".GDZ", readGdz}};

const Reader* readerOf(const std::string& path) {
    const std::string ext = extensionOf(path);
    for (const Reader& r : kReaders)
        if (ext == r.extension) return &r;
    return nullptr;
}

}  // namespace

std::string familyInputProblem(const std::string& given) {
    if (given == "-" || readerOf(given)) return {};
    return "cannot read '" + given + "': a family is read from a .kdf, .ged or .gdz file";
}

bool readFamily(FamilySession& s, const std::string& path) {
    if (!initkdf(s.c, true)) return false;
    const Reader* r = readerOf(path);
    if (!r) {
        s.failure = "a family is read from a .kdf, .ged or .gdz file";
        return false;
    }
    return r->run(s, path);
}

int readNamedFamily(FamilySession& s, const char* command, const std::string& given) {
    InputSource in(given);
    std::string why;
    if (!in.open(&why)) return cannotOpen(command, given, why);
    if (s.pictureFolder.empty() && extensionOf(in.path()) == ".GDZ") s.pictureFolder = s.scratch.path();
    return readFamily(s, absolutePath(in.path())) ? kSucceeded : s.fail(command, given);
}

void takePicturesAlong(FamilySession& s, const char* command, const std::string& written, const std::string& outArg) {
    const std::vector<std::string> from =
        s.bPicturesUnpacked ? std::vector<std::string>{s.pictureFolder} : s.pictureFolders;
    const std::string to = folderOf(written);
    const PictureCarry r = carryPictures(s.c, from, to);
    // Written beside the family it came from, a missing picture is missing
    // as it was.
    if (from.empty() || !sameFile(from[0], to))
        for (const std::string& name : r.missing)
            warn(command, "the picture '" + name + "' is missing; '" + outArg + "' keeps its name");
    for (const std::string& name : r.different)
        warn(command, "the picture '" + name + "' is not copied beside '" + outArg +
                          "': a different file of that name is there, and stays");
    for (const std::string& name : r.failed)
        warn(command, "the picture '" + name + "' could not be copied beside '" + outArg + "'");
}

bool writeGed(FamilySession& s, const std::string& path) {
    GedcomExportSettings settings;
    settings.charset = s.gedcomCharset;
    settings.gedcom7 = s.gedcom7;
    return expged(s.c, path, ExportPorts{s.ui, dateSettings(), s.strings}, settings) == 1;
}

bool writeGdz(FamilySession& s, const std::string& path) {
    GedcomExportSettings settings;
    LibzipArchives zip;
    return expgdz(s.c, zip, path, s.pictureFolders, ExportPorts{s.ui, dateSettings(), s.strings}, settings) == 1;
}

bool writeCsv(FamilySession& s, const std::string& path) {
    CsvSettings settings;
    settings.charset = s.gedcomCharset;
    return savecsv(s.c, path, ExportPorts{s.ui, dateSettings(), s.strings}, settings) == 1;
}

}  // namespace kh::cli
