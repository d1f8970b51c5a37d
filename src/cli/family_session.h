// What the data-file commands share: a collection over the platform's file
// system, names measured as in the program's window, the program's default
// fonts, and the error report printed as the program's message texts.
#pragma once
#include <cstdio>
#include <string>

#include "cli/stderr_ui.h"
#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/interchange/charset.h"
#include "core/port/errors.h"
#include "core/port/memory_temp_files.h"
#include "core/port/strings.h"
#include "core/shell/error_text.h"
#include "core/tree/chart.h"
#include "core/tree/nominal_canvas.h"
#include "core/util/text.h"
#ifdef _WIN32
#include "platform/win32/win_files.h"
#else
#include "core/port/std_files.h"
#endif

namespace kh::cli {

#ifdef _WIN32
using PlatformFileSystem = win::WinFileSystem;
#else
using PlatformFileSystem = StdFileSystem;
#endif

inline DataFileState defaultFontsState() {
    DataFileState st;
    setDefaultFonts(st);
    return st;
}

struct FamilySession {
    // The work file and the save's scratch files stay in memory: a batch
    // command never needs them after it ends.
    PlatformFileSystem disk;
    MemoryTempFileSystem files{disk};
    RecordingErrors errors;
    Collection c{files, errors};
    // The program's default fonts at 96 dots per inch, which a GEDCOM file
    // and a version-100 file keep.
    DataFileState state = defaultFontsState();
    StderrUi ui;
    NominalTreeCanvas canvas{state.lfName};
    TreeChart chart;
    BuiltinStrings strings;
    // The character set of a GEDCOM file written (convert --charset).
    GedCharset gedcomCharset = GedCharset::Cp437;
    // A GEDCOM file read ended before its trailer (a warning); with bStrict
    // (convert --strict) that is a failure.
    bool bGedcomIncomplete = false;
    bool bStrict = false;

    FamilySession() {
        c.treeCanvas = &canvas;
        chart.metrics = nominalTreeMetrics(state);
    }

    // Loads a data file. Without a page set-up to fall back on, a file
    // without the portrait flag is landscape (older versions are portrait).
    bool load(const std::string& path) {
        state.bPortrait = false;
        return loadkdf(c, path, state) == 1;
    }

    // Prints the text of every error reported, as the program's message
    // boxes show it; returns the exit status.
    int fail(const char* command) {
        ui.finish();
        for (const RecordingErrors::Report& r : errors.reports) {
            std::string text = r.subject.empty() && !r.reason ? strings.get(r.code)
                                                               : ReportAboutText(strings, r.code, r.subject, r.reason);
            std::fprintf(stderr, "kinhaven-cli %s: %s\n", command, text.c_str());
        }
        if (errors.reports.empty() && ui.messages == 0) std::fprintf(stderr, "kinhaven-cli %s: failed\n", command);
        return 1;
    }
};


}  // namespace kh::cli
