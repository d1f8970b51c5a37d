// The program's name as its message boxes show it, and the message texts
// that are not in the resource library's string table: fixed English, as the
// program has always shown them. The core and the front end take them from
// here, so a text is changed in one place.
#pragma once

namespace kh {

inline constexpr char kAppCaption[] = "Kinhaven";

namespace msg {
// Reports.
inline constexpr char kNoDatedEvents[] = "There are no dated events";
inline constexpr char kTimelineCaption[] = "Kinhaven Timeline";
inline constexpr char kDiaryCaption[] = "Kinhaven Diary";
// GEDCOM and CSV.
inline constexpr char kCannotOpenGedcom[] = "Cannot open GEDCOM file";
inline constexpr char kCannotReadGedcom[] = "Cannot read GEDCOM file";
inline constexpr char kImportLengthError[] = "Import file length error";
inline constexpr char kCannotOpenCsv[] = "Cannot open CSV file";
inline constexpr char kRecordAllocError[] = "hRec GlobalAlloc error";
inline constexpr char kCannotWriteHusband[] = "Unable to write husband's record";
inline constexpr char kCannotWriteWife[] = "Unable to write wife's record";
// The front end.
inline constexpr char kMemoryLow[] = "Memory is getting low";
inline constexpr char kHelpTopicMissing[] = "Help topic not available";
inline constexpr char kCannotReorganize[] = "Unable to reorganize!";
inline constexpr char kCannotWriteSettings[] = "Cannot write to kinhaven.ini";
inline constexpr char kCannotOpenPrinter[] = "cannot open printer";
inline constexpr char kPrinterLockError[] = "GlobalLock error";
inline constexpr char kCommonDialogCaption[] = "Common Dialog Error";
}  // namespace msg

}  // namespace kh
