// The chart and report font dialogs: what OK with a font changes. The
// dialog lists the faces the system has, which need not hold the family's
// face (a substitute is drawn for it), so it is offered the face and size
// the system draws, and a font that comes back as offered changes nothing.
#pragma once
#include <optional>
#include <string>

#include "core/data/data_file.h"

namespace kh {

// A font as the font dialog shows it.
struct ShownFont {
    std::string face;
    int iPointTenths = 0;  // size in tenths of a point
    bool bBold = false, bItalic = false;
};

// The family's font after OK in the font dialog: nothing when the font came
// back as it was offered (the stored font stays exactly, bytes and scale);
// otherwise the returned font, with the stored face name kept when only the
// size or style changed (the face came back as the system's substitute).
std::optional<LogFont> fontAfterDialog(const LogFont& stored, const ShownFont& offered, const LogFont& returned,
                                       const ShownFont& chosen);

}  // namespace kh
