/*
 * Checks what the family stores after the font dialog closes. The system may draw the stored face
 * with a substitute and the dialog shows rounded sizes, so fontAfterDialog compares the choice
 * with what was offered and returns a font only for a real change.
 */
#include "core/shell/font_choice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kh;

namespace {

// Copies one byte less than the field holds, so a face that is too long leaves the last byte as
// LogFont set it.
LogFont font(const char* face, int16_t height, int16_t weight, uint8_t italic) {
    LogFont f;
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfItalic = italic;
    std::strncpy(f.lfFaceName.data(), face, f.lfFaceName.size() - 1);
    return f;
}

struct ChoiceCase {
    const char* what;
    ShownFont chosen;
    LogFont returned;
    bool changes;
    const char* storedFace;  // the face the family keeps when it changes
};

// The family's 8-point Arial at 96 dpi (7.5 points drawn, 8 shown), which
// the system draws as Liberation Sans.
const LogFont kStored = font("Arial", -10, 400, 0);
// Sizes are in tenths of a point: height 10 at 96 dpi is 10 * 72 / 96 = 7.5 points, so 75.
const ShownFont kOffered{"Liberation Sans", 75, false, false};

// 80 counts as the offered 75 because the dialog shows 7.5 as 8, while 70 is a change. When the
// chosen face is still the substitute, the family keeps "Arial" and takes over the other values.
const ChoiceCase kChoices[] = {
    {"OK at once: the 8 shown", {"Liberation Sans", 80, false, false}, font("Liberation Sans", -11, 400, 0), false,
     nullptr},
    {"the face's case differs", {"LIBERATION SANS", 80, false, false}, font("LIBERATION SANS", -11, 400, 0), false,
     nullptr},
    {"one point smaller", {"Liberation Sans", 70, false, false}, font("Liberation Sans", -9, 400, 0), true, "Arial"},
    {"bold", {"Liberation Sans", 80, true, false}, font("Liberation Sans", -11, 700, 0), true, "Arial"},
    {"italic", {"Liberation Sans", 80, false, true}, font("Liberation Sans", -11, 400, 255), true, "Arial"},
    {"another face", {"DejaVu Serif", 80, false, false}, font("DejaVu Serif", -11, 400, 0), true, "DejaVu Serif"},
};

TEST(FontChoice, OkWithTheOfferedFontChangesNothing) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(c.what);
        std::optional<LogFont> f = fontAfterDialog(kStored, kOffered, c.returned, c.chosen);
        ASSERT_EQ(f.has_value(), c.changes);
        // An unchanged font has no stored face to compare, and storedFace is null there.
        if (!f) continue;
        EXPECT_STREQ(f->lfFaceName.data(), c.storedFace);
        EXPECT_EQ(f->lfHeight, c.returned.lfHeight);
        EXPECT_EQ(f->lfWeight, c.returned.lfWeight);
        EXPECT_EQ(f->lfItalic, c.returned.lfItalic);
    }
}

}  // namespace
