#include "core/shell/font_choice.h"
#include "core/util/text.h"

#include <cctype>

namespace kh {

namespace {
bool sameFace(const std::string& a, const std::string& b) { return equalsNoCase(a, b); }
}  // namespace

std::optional<LogFont> fontAfterDialog(const LogFont& stored, const ShownFont& offered, const LogFont& returned,
                                       const ShownFont& chosen) {
    const bool face = sameFace(offered.face, chosen.face);
    // The dialog shows whole points: a size it rounded (7.5 shown as 8) is
    // the same size.
    auto points = [](int tenths) { return (tenths + 5) / 10; };
    const bool size = points(offered.iPointTenths) == points(chosen.iPointTenths);
    if (face && size && offered.bBold == chosen.bBold && offered.bItalic == chosen.bItalic) return std::nullopt;
    LogFont f = returned;
    if (face) f.lfFaceName = stored.lfFaceName;
    return f;
}

}  // namespace kh
