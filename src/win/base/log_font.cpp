/*
 * Converts between the data file's font record and the LOGFONTA that GDI and the font dialog use.
 * The two directions mirror each other, so a field added to one has to be added to the other.
 */
#include "win/base/log_font.h"

#include <algorithm>
#include <cstring>

namespace kh::win {
namespace {

// A value the font dialog may give beyond 16 bits is held at the nearest
// one the file can store, rather than wrapping to a different size.
int16_t narrow(LONG v) { return int16_t(std::clamp<LONG>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

LOGFONTA toLogFontA(const LogFont& f) {
    LOGFONTA lf{};
    lf.lfHeight = f.lfHeight;
    lf.lfWidth = f.lfWidth;
    lf.lfEscapement = f.lfEscapement;
    lf.lfOrientation = f.lfOrientation;
    lf.lfWeight = f.lfWeight;
    lf.lfItalic = f.lfItalic;
    lf.lfUnderline = f.lfUnderline;
    lf.lfStrikeOut = f.lfStrikeOut;
    lf.lfCharSet = f.lfCharSet;
    lf.lfOutPrecision = f.lfOutPrecision;
    lf.lfClipPrecision = f.lfClipPrecision;
    lf.lfQuality = f.lfQuality;
    lf.lfPitchAndFamily = f.lfPitchAndFamily;
    // The copy below takes its length from the Win32 field, so the build stops if that is no
    // longer the 32 bytes the record holds.
    static_assert(sizeof lf.lfFaceName == 32);
    std::memcpy(lf.lfFaceName, f.lfFaceName.data(), sizeof lf.lfFaceName);
    // A name filling all 32 bytes in the file would have no end; its last byte is given up for the
    // zero.
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
    return lf;
}

LogFont fromLogFontA(const LOGFONTA& lf) {
    LogFont f;
    // For example, a height of -70000 is stored as -32768; a plain cast would wrap it to -4464.
    f.lfHeight = narrow(lf.lfHeight);
    f.lfWidth = narrow(lf.lfWidth);
    f.lfEscapement = narrow(lf.lfEscapement);
    f.lfOrientation = narrow(lf.lfOrientation);
    f.lfWeight = narrow(lf.lfWeight);
    f.lfItalic = lf.lfItalic;
    f.lfUnderline = lf.lfUnderline;
    f.lfStrikeOut = lf.lfStrikeOut;
    f.lfCharSet = lf.lfCharSet;
    f.lfOutPrecision = lf.lfOutPrecision;
    f.lfClipPrecision = lf.lfClipPrecision;
    f.lfQuality = lf.lfQuality;
    f.lfPitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(f.lfFaceName.data(), lf.lfFaceName, f.lfFaceName.size());
    f.lfFaceName.back() = 0;
    return f;
}

}  // namespace kh::win
