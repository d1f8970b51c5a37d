// Byte layouts of the data files: the headers of every version, the older
// record layouts the loader converts, and the 50-byte logical font.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/data/data_file.h"
#include "core/util/bytes.h"

namespace kh::kdf {

constexpr char kSignature[] = "Kinhaven";
constexpr size_t kSignatureWidth = 10;
constexpr size_t kVersionOffset = 10;
constexpr size_t kProbeBytes = 12;  // signature and version

enum : int16_t { Version100 = 100, Version110 = 110, Version120 = 120, Version130 = 130, Version140 = 140 };

// A file of this size or less cannot be a data file of any version.
constexpr int64_t kTooShort = 110;

constexpr size_t kIndexEntryBytes = 8;
// Index entry: record number, offset from the start of the record area, length.
namespace idx {
constexpr size_t iId = 0, lOffset = 2, iLength = 6;
}

// Version 140 header (222 bytes).
namespace h140 {
constexpr size_t kSize = 222;
constexpr size_t lCreated = 12, iMaxId = 16, iPersons = 18, wFlags = 20;
constexpr size_t kFonts[4] = {22, 72, 122, 172};
constexpr uint16_t kFlag10 = 0x10, kFlagPortrait = 0x40;
}  // namespace h140

// Versions 110, 120 and 130 (176 bytes), then index and records as in 140.
namespace h110 {
constexpr size_t kSize = 176;
constexpr size_t lCreated = 12, iMaxId = 16;
constexpr size_t kFonts[3] = {26, 76, 126};
}  // namespace h110

// Version 100: the first 111 bytes of record 0 double as the header; the
// index lives in a separate ".KIF" file.
namespace h100 {
constexpr size_t kSize = 111;
constexpr size_t iMaxId = 12;
}  // namespace h100

// Person record of versions 110 to 130.
namespace p110 {
constexpr size_t iId = 0, deleted = 4, placed = 6, iPosX = 8, iPosY = 10, mark = 12, iSpare1 = 14, iSpare2 = 16,
                 iMother = 18, iFather = 20, wFlags = 22, iHusband = 24, iWifeSlot = 26, buried = 52, szSurname = 54,
                 szForename = 80, szMiddle = 106, szOccupation = 288, cSex = 314, szPicture = 316, szUser1 = 330,
                 szUser2 = 332, szNotes = 358;
// Birth, baptism, marriage, divorce, death, burial.
constexpr size_t kDates[6] = {28, 32, 36, 40, 44, 48};
constexpr size_t kPlaces[6] = {132, 158, 184, 210, 236, 262};
constexpr size_t kFixedSize = szNotes;
}  // namespace p110

// Family record of versions 110 to 130.
namespace f110 {
constexpr size_t szFamily = 2, szPicture = 28, szText = 42, szNotes = 94;
constexpr size_t kFixedSize = szNotes;
}  // namespace f110

// Person record of version 100 (no divorce slot).
namespace p100 {
constexpr size_t iId = 0, iPosX = 6, iPosY = 8, iMother = 10, iFather = 12, iHusband = 14, iWifeSlot = 16,
                 szSurname = 38, szForename = 64, szMiddle = 90, szOccupation = 246, cSex = 272, szPicture = 274,
                 szNotes = 316;
// Birth, baptism, marriage, death, burial.
constexpr Event kEvents[5] = {Event::Birth, Event::Baptism, Event::Marriage, Event::Death, Event::Burial};
constexpr size_t kDates[5] = {18, 22, 26, 30, 34};
constexpr size_t kPlaces[5] = {116, 142, 168, 194, 220};
constexpr size_t kFixedSize = szNotes;
}  // namespace p100

// Family record of version 100 (also the header).
namespace f100 {
constexpr size_t szFamily = 18, szPicture = 44, szText = 58, szNotes = 110;
constexpr size_t kFixedSize = szNotes;
}  // namespace f100

// Field by field, so that the file bytes never depend on a struct's layout.
inline LogFont readLogFont(const ByteReader& r, size_t off) {
    LogFont f;
    f.lfHeight = r.i16(off + 0);
    f.lfWidth = r.i16(off + 2);
    f.lfEscapement = r.i16(off + 4);
    f.lfOrientation = r.i16(off + 6);
    f.lfWeight = r.i16(off + 8);
    f.lfItalic = r.u8(off + 10);
    f.lfUnderline = r.u8(off + 11);
    f.lfStrikeOut = r.u8(off + 12);
    f.lfCharSet = r.u8(off + 13);
    f.lfOutPrecision = r.u8(off + 14);
    f.lfClipPrecision = r.u8(off + 15);
    f.lfQuality = r.u8(off + 16);
    f.lfPitchAndFamily = r.u8(off + 17);
    for (size_t i = 0; i < f.lfFaceName.size(); ++i) f.lfFaceName[i] = char(r.u8(off + 18 + i));
    // A face name that fills its field is cut so that it stays a terminated text.
    f.lfFaceName.back() = 0;
    return f;
}

inline void writeLogFont(ByteWriter& w, size_t off, const LogFont& f) {
    w.i16(off + 0, f.lfHeight);
    w.i16(off + 2, f.lfWidth);
    w.i16(off + 4, f.lfEscapement);
    w.i16(off + 6, f.lfOrientation);
    w.i16(off + 8, f.lfWeight);
    w.u8(off + 10, f.lfItalic);
    w.u8(off + 11, f.lfUnderline);
    w.u8(off + 12, f.lfStrikeOut);
    w.u8(off + 13, f.lfCharSet);
    w.u8(off + 14, f.lfOutPrecision);
    w.u8(off + 15, f.lfClipPrecision);
    w.u8(off + 16, f.lfQuality);
    w.u8(off + 17, f.lfPitchAndFamily);
    for (size_t i = 0; i < f.lfFaceName.size(); ++i) w.u8(off + 18 + i, uint8_t(f.lfFaceName[i]));
}

}  // namespace kh::kdf
