// Data files (".kdf"): loading every version, saving version 140, merging.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/data/collection.h"
#include "core/port/ui.h"

namespace kh {

// The 50-byte logical font of the data files, field by field. The Win32
// front end converts it to and from LOGFONTA (heights and weights widen).
struct LogFont {
    int16_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0, lfClipPrecision = 0,
            lfQuality = 0, lfPitchAndFamily = 0;
    std::array<char, 32> lfFaceName{};
};
constexpr size_t kLogFontBytes = 50;

// What a data file carries besides the records, and what loading reports.
struct DataFileState {
    LogFont lfName, lfDate, lfDetail, lfReport;  // tree fonts one to three, report font
    bool bFileFlag10 = true;
    bool bPortrait = true;
    bool bConverted = false;  // set by loadkdf for versions other than 140
    int16_t iVersion = 0;     // the version of the file last loaded
    // The screen's logical pixels per inch, for the report font of old
    // versions; 96 where there is no display.
    int screenPixelsPerInch = 96;
};

// The program's fonts for a family that brings none (New, a version-100
// file): 10-point Arial for names and reports, 8-point for dates and
// details, at the screen's pixels per inch.
void setDefaultFonts(DataFileState& state, int pixelsPerInch = 96);

// Preconditions as for the GUI: the store has been emptied with initkdf(0).
// On failure the store holds what had been built; the caller resets it.
int16_t loadkdf(Collection& c, const std::string& path, DataFileState& state);

// Writes a version-140 file; with bBackup the previous file at path is kept
// as ".BAK" (Save), without it none is made (Save As). The new file is
// complete and on the disk before it replaces the previous one in one step;
// path names the complete previous or new file at every moment. A failure
// is reported as IDS_SAVEFAILED about the file's name with its reason (a
// read-only file is refused so), and leaves the previous file unchanged and
// no temporary file behind.
int16_t savekdf(Collection& c, const std::string& path, const DataFileState& state, bool bBackup);

// The line of the toolbar person list for a person (the front end passes
// its addtolst text); by default the forename-first display name with the id.
using PersonListText = std::function<std::string(const Collection& c, int id)>;

// Merges a second version-140 file under new ids above c.iMaxId; merged
// persons go to the toolbar person list through ui.addToPersonList. Returns
// 1 when every person was merged; the caller then sets bModified. A failure
// keeps the persons merged so far.
int16_t mergekdf(Collection& c, const std::string& path, Ui& ui, const PersonListText& listText = {});

// True when path holds a data file that loads completely.
bool completeDataFile(FileSystem& fs, const std::string& path);
// For a data file that does not exist: the complete copy of it beside it
// that a stopped save left (path + ".new", ".new1", ... of earlier versions,
// newest first) or its backup; "" when there is none.
std::string findRecovery(FileSystem& fs, const std::string& path);
// Puts the copy found by findRecovery under path: a ".new" is renamed, the
// backup is copied (it stays the backup). False when path exists or the
// copy cannot be made.
bool recoverkdf(FileSystem& fs, const std::string& path, const std::string& copy);

// The backup name of a data file: its last three characters become "BAK"
// (FAMILY.KDF -> FAMILY.BAK, FAMILY.K -> FAMILBAK).
std::string backupName(const std::string& path);
// The index file of a version-100 data file: the path cut at its first full
// stop, then ".KIF".
std::string indexFileName(const std::string& path);
// The same cut at the first full stop of the file's own name.
std::string indexFileBeside(const std::string& path);

}  // namespace kh
