// The interchange formats of kinhaven-cli convert: GEDCOM in and out, CSV
// out, through the same routines as the program's own commands. A writer
// that fails says nothing: the command names the file and the reason.
#include <cctype>
#include <string>

#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/paths.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"

namespace kh::cli {
namespace {

FixedDateSettings& dateSettings() {
    static FixedDateSettings d(1, "/");
    return d;
}

}  // namespace

// The family laid out as the import command leaves it when no pedigree is
// asked for.
bool readGed(FamilySession& s, const std::string& path) {
    s.ui.showProgress(true);
    s.ui.setInfo(1, std::string(kImportingPrefix) + path);
    GedcomImportOptions options;
    options.pbIncomplete = &s.bGedcomIncomplete;
    std::string why;
    options.pWhy = &why;
    int16_t ok = impged(s.c, path, s.ui, dateSettings(), s.strings, options);
    s.ui.showProgress(false);
    if (ok == 1 && s.bGedcomIncomplete && s.bStrict) return false;
    if (ok != 1) {
        // "the import failed: the file is empty"
        if (!why.empty() && why.back() == '.') why.pop_back();
        if (!why.empty()) why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
        s.failure = why.empty() ? "the import failed" : "the import failed: " + why;
        return false;
    }
    arrangeImported(s.c, s.chart);
    return true;
}

bool readFamily(FamilySession& s, const std::string& path) {
    if (!initkdf(s.c, true)) return false;
    return extensionOf(path) == ".GED" ? readGed(s, path) : s.load(path);
}

int readNamedFamily(FamilySession& s, const char* command, const std::string& given) {
    InputSource in(given);
    std::string why;
    if (!in.open(&why)) return cannotOpen(command, given, why);
    return readFamily(s, absolutePath(given)) ? kSucceeded : s.fail(command, given);
}

bool writeGed(FamilySession& s, const std::string& path) {
    GedcomExportSettings settings;
    settings.charset = s.gedcomCharset;
    settings.gedcom7 = s.gedcom7;
    return expged(s.c, path, ExportPorts{s.ui, dateSettings(), s.strings}, settings) == 1;
}

bool writeCsv(FamilySession& s, const std::string& path) {
    CsvSettings settings;
    settings.charset = s.gedcomCharset;
    return savecsv(s.c, path, ExportPorts{s.ui, dateSettings(), s.strings}, settings) == 1;
}

}  // namespace kh::cli
