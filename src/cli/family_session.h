// What the data-file commands share: a collection over the standard file
// system, and the error report printed as the string-table text.
#pragma once
#include <cstdio>
#include <string>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/interchange/charset.h"
#include "core/port/errors.h"
#include "core/port/memory_temp_files.h"
#include "core/port/std_files.h"
#include "core/port/strings.h"
#include "core/util/text.h"

namespace kh::cli {

struct FamilySession {
    // The work file and the save's scratch files stay in memory: a batch
    // command never needs them after it ends.
    StdFileSystem disk;
    MemoryTempFileSystem files{disk};
    RecordingErrors errors;
    Collection c{files, errors};
    DataFileState state;
    // The character set of a GEDCOM file written (convert --charset).
    GedCharset gedcomCharset = GedCharset::Cp437;

    // Prints the text of the last reported error; returns the exit status.
    int fail(const char* command) const {
        BuiltinStrings strings;
        int code = errors.lastCode();
        std::string text = code ? strings.get(code) : std::string("failed");
        std::fprintf(stderr, "kinhaven-cli %s: %s\n", command, text.c_str());
        return 1;
    }
};


}  // namespace kh::cli
