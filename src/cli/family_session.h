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

// The extension of a path, lower case, with its full stop (".kdf").
inline std::string extensionOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    return ext;
}

}  // namespace kh::cli
