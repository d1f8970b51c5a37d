// What the data-file commands share: a collection over the platform's file
// system, names measured as in the program's window, the program's default
// fonts, and the error report printed as the program's message texts.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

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

// Text of the family (Windows ANSI) for the terminal: UTF-8 on Linux, the
// code page on Windows; a tab or control character is a blank.
inline std::string shownText(std::string_view ansi) {
    std::string t(ansi);
    for (char& ch : t)
        if (uint8_t(ch) < 0x20 || ch == 0x7F) ch = ' ';
#ifdef _WIN32
    return t;
#else
    return ansiToUtf8(t);
#endif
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
    // What fail() says when the core reported nothing.
    std::string failure = "failed";
    // The character set of a GEDCOM file written (convert --charset).
    GedCharset gedcomCharset = GedCharset::Cp437;
    // A GEDCOM file read ended before its trailer (a warning); with bStrict
    // (convert --strict) that is a failure.
    bool bGedcomIncomplete = false;
    bool bStrict = false;
    // A GEDCOM file written is GEDCOM 7.0 (convert --gedcom 7).
    bool gedcom7 = false;
    // Where a GEDZIP file read puts its pictures ("": nowhere), and where
    // one written, or a data file written elsewhere, finds them.
    std::string pictureFolder;
    std::vector<std::string> pictureFolders;
    // Where a command that writes no data file unpacks the pictures of a
    // GEDZIP file it reads; gone when the command ends.
    ScratchFolder scratch;
    // The family came from a GEDZIP file: its pictures are in pictureFolder.
    bool bPicturesUnpacked = false;
    // The orientation of a data file without the portrait flag.
    bool bPortraitUnlessSaid = false;

    FamilySession() {
        c.treeCanvas = &canvas;
        chart.metrics = nominalTreeMetrics(state);
    }

    // Loads a data file. Without a page set-up to fall back on
    // (bPortraitUnlessSaid), a file without the portrait flag is landscape
    // (older versions are portrait).
    bool load(const std::string& path) {
        state.bPortrait = bPortraitUnlessSaid;
        return loadkdf(c, path, state) == 1;
    }

    // Prints the text of every error reported, as the program's message
    // boxes show it, after the file it concerns when one is given; returns
    // the exit status.
    int fail(const char* command, const std::string& file = {}) {
        ui.finish();
        const std::string about = file.empty() ? std::string() : "'" + file + "': ";
        for (const RecordingErrors::Report& r : errors.reports) {
            // A report that names its file and reason says them itself; one
            // about a file its text does not name names it first.
            const std::string code = strings.get(r.code);
            std::string text = r.subject.empty() && !r.reason ? about + code
                               : code.find("%1") == std::string::npos && !r.subject.empty()
                                   ? "'" + r.subject + "': " + code
                                   : ReportAboutText(strings, r.code, r.subject, r.reason);
            std::fprintf(stderr, "kinhaven-cli %s: %s\n", command, text.c_str());
        }
        if (errors.reports.empty() && ui.messages == 0)
            std::fprintf(stderr, "kinhaven-cli %s: %s%s\n", command, about.c_str(), failure.c_str());
        return 1;
    }
};

// Why a command cannot read the family file a command line names (a wrong
// command line), or "" when its extension is one readFamily reads; "-" is
// a GEDCOM file on standard input.
std::string familyInputProblem(const std::string& given);
// A family from a .kdf (as Open reads it), a .ged (as the import lays it
// out) or a .gdz (its pictures put in s.pictureFolder), into a fresh work
// file; false after a reported failure.
bool readFamily(FamilySession& s, const std::string& path);
// readFamily of the file a command line names ("-": standard input):
// kSucceeded, or the exit status after the reason was printed with the
// file's name. Without a s.pictureFolder, the pictures of a .gdz go into
// s.scratch.
int readNamedFamily(FamilySession& s, const char* command, const std::string& given);
// After a data file was written at written (named outArg on the command
// line): the pictures of the family are copied beside it as Save As copies
// them, from s.pictureFolders (from s.pictureFolder for a GEDZIP file); a
// picture not copied because a different file of its name is there, or
// missing while the folder changes, is a warning.
void takePicturesAlong(FamilySession& s, const char* command, const std::string& written, const std::string& outArg);

}  // namespace kh::cli
