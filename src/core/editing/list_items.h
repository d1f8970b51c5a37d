// Item texts of the person lists: the linking and list dialogs, the unlink
// dialog and the toolbar person list, with the column geometry the
// owner-drawn lists use to draw them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"

namespace kh {

// "Smith, John (12)/b.c1850/d.1901/": the marriage, parent and list dialogs.
// A missing token is "0"; the person number is always shown.
std::string linkListItem(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode);

// "Smith, John (12)/bapt.1850/bur.1901/": the unlink dialog; years only,
// a missing part is empty.
std::string unlinkListItem(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode);

// A toolbar person list line: the name, four blanks, the birth or baptism
// part and two blanks, then the death or burial part. The person commands
// write "Smith, John    b. Mar 5, 1850  d. Jan 2, 1901" (ShortMonth);
// addtolst writes its lines with Numeric dates and the id.
std::string personListLine(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode, bool bShowId,
                           const DateSettings& dates, const Strings& strings, DateStyle style = ShortMonth);

// A line of a person list and the person it stands for (0 for
// " --Not Known-- ").
struct PersonLine {
    int id = 0;
    std::string text;
    bool operator==(const PersonLine&) const = default;
};
using PersonLines = std::vector<PersonLine>;

// The lines of the linking dialogs' lists, each in table order, made in one
// pass over the table so that each list is filled on its own, in one go: a
// list box whose storage grows while other lists grow beside it is copied
// again and again. Link Parents and Child: every person offered as parent or
// child, the men and the women, both after " --Not Known-- ".
struct ParentDialogLines {
    PersonLines children, fathers, mothers;
};
ParentDialogLines parentDialogLines(const Collection& c, bool bSurnameFirst, int iMiddleMode);
// Link Husband and Wife: the men and the women it offers.
struct MarriageDialogLines {
    PersonLines men, women;
};
MarriageDialogLines marriageDialogLines(const Collection& c, bool bSurnameFirst, int iMiddleMode);
// Remove Link: everybody on the chart, for both of its lists.
PersonLines unlinkDialogLines(const Collection& c, bool bSurnameFirst, int iMiddleMode);
// The person list dialog in one of its modes (ListMode).
PersonLines listDialogLines(const Collection& c, int mode, bool bSurnameFirst, int iMiddleMode);

// An item text split for drawing. hasTokens is false for a text without
// "/" (the " --Not Known-- " item), which is drawn whole as the name.
struct ListItemParts {
    std::string name, birth, death;
    bool hasTokens = false;
};
// Splits at the last three "/", so a name that holds a "/" stays whole.
ListItemParts splitListItem(std::string_view text);

// A token of the linking lists is drawn unless it begins with "0".
bool linkTokenDrawn(std::string_view token);

// Column ends of the linking and list dialogs, in pixels from the item's
// left edge: W the widest name, S the width of "bap.bef 9999".
constexpr const char* kLinkListSample = "bap.bef 9999";
struct LinkListColumns {
    int birthEnd = 0, deathEnd = 0;
};
constexpr LinkListColumns linkListColumns(int widestName, int sampleWidth) {
    return {widestName + sampleWidth + 2, widestName + 2 * sampleWidth + 2};
}
// The list dialog's list box is at least this wide: the death column, a
// margin, then the vertical scroll bar and the frame, so that the year does
// not touch the scroll bar.
constexpr int kLinkListMargin = 6;
constexpr int linkListBoxWidth(const LinkListColumns& columns, int scrollBarWidth, int frameWidth) {
    return columns.deathEnd + kLinkListMargin + scrollBarWidth + frameWidth;
}

// The unlink dialog: S the width of "bapt.c9999", B of four spaces.
constexpr const char* kUnlinkListSample = "bapt.c9999";
constexpr const char* kUnlinkListBlank = "    ";
// Width the unlink lists need to show every column.
constexpr int unlinkListWidth(int widestName, int sampleWidth, int blankWidth, int scrollBarWidth) {
    return scrollBarWidth + 2 * (blankWidth + sampleWidth + 2) + widestName;
}

}  // namespace kh
