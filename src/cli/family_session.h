// What the data-file commands share: a collection over the standard file
// system, and the error report printed as the string-table text.
#pragma once
#include <cstdio>
#include <string>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"
#include "core/port/strings.h"
#include "core/util/text.h"

namespace kh::cli {

struct FamilySession {
    StdFileSystem files;
    RecordingErrors errors;
    Collection c{files, errors};
    DataFileState state;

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
