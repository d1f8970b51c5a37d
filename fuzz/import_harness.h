// An empty family on the in-memory file system, with quiet ports, that the
// GEDCOM fuzzers import into.
#pragma once
#include <string>

#include "core/interchange/gedcom_import.h"
#include "family_checks.h"
#include "memory_files.h"

namespace kh::fuzz {

struct ImportHarness {
    MemoryFileSystem files;
    QuietErrors errors;
    Collection c{files, errors};
    NullUi ui;
    FixedDateSettings dates{1, "/"};
    BuiltinStrings strings;

    ImportHarness() { check(initkdf(c, true) == 1); }
    // Empties the family and imports the file at path.
    int16_t import(const std::string& path) {
        check(initkdf(c, false) == 1);
        return impged(c, path, ui, dates, strings, GedcomImportOptions{1});
    }
};

}  // namespace kh::fuzz
