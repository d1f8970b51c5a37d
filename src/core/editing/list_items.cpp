// Item texts of the person lists.
#include "core/editing/list_items.h"

#include "core/dates/date.h"
#include "core/editing/list_dialog.h"
#include "core/editing/marriage_link.h"
#include "core/editing/parent_link.h"

namespace kh {

namespace {

// The bound is the size of the table itself, and index 0 is refused because it stands for nobody.
bool validEntry(const Collection& c, int id) { return id >= 1 && size_t(id) < c.table.size(); }

}  // namespace

std::string linkListItem(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode) {
    if (!validEntry(c, id)) return {};
    const PersonTableEntry& e = c.entry(id);
    // The placeholder keeps all three slashes meaningful for splitListItem, and linkTokenDrawn
    // later suppresses it, since real tokens begin with a letter.
    std::string birth = "0", death = "0";
    // Baptism stands in for a missing birth, and burial below for a missing death; when both dates
    // are present the birth or death wins.
    if (datePresent(e.dtBirth))
        birth = "b." + yearText(e.dtBirth);
    else if (datePresent(e.dtBaptism))
        birth = "bap." + yearText(e.dtBaptism);
    // With no death date, PF_BURIED decides whether the burial date is labelled as burial or
    // cremation.
    if (datePresent(e.dtDeath))
        death = "d." + yearText(e.dtDeath);
    else if (datePresent(e.dtBurial))
        death = ((e.wFlags & PF_BURIED) ? "bur." : "cr.") + yearText(e.dtBurial);
    return getname(c, id, bSurnameFirst, iMiddleMode, true) + "/" + birth + "/" + death + "/";
}

std::string unlinkListItem(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode) {
    if (!validEntry(c, id)) return {};
    const PersonTableEntry& e = c.entry(id);
    // Unlike in linkListItem, these parts start empty, so a person without dates ends in "///".
    // The year is written as a bare number from dateYear, not through yearText.
    std::string birth, death;
    if (datePresent(e.dtBirth))
        birth = "b." + std::to_string(dateYear(e.dtBirth));
    else if (datePresent(e.dtBaptism))
        birth = "bapt." + std::to_string(dateYear(e.dtBaptism));
    if (datePresent(e.dtDeath))
        death = "d." + std::to_string(dateYear(e.dtDeath));
    else if (datePresent(e.dtBurial))
        death = "bur." + std::to_string(dateYear(e.dtBurial));
    return getname(c, id, bSurnameFirst, iMiddleMode, true) + "/" + birth + "/" + death + "/";
}

std::string personListLine(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode, bool bShowId,
                           const DateSettings& dates, const Strings& strings, DateStyle style) {
    if (!validEntry(c, id)) return {};
    const PersonTableEntry& e = c.entry(id);
    // These lines are plain text without slashes, so splitListItem would return one whole as the
    // name, unless the name or a numeric date brings slashes of its own.
    std::string out = getname(c, id, bSurnameFirst, iMiddleMode, bShowId) + "    ";
    if (datePresent(e.dtBirth))
        out += "b. " + FormatDate(e.dtBirth, style, dates, strings) + "  ";
    else if (datePresent(e.dtBaptism))
        out += "bap. " + FormatDate(e.dtBaptism, style, dates, strings) + "  ";
    if (datePresent(e.dtDeath))
        out += "d. " + FormatDate(e.dtDeath, style, dates, strings);
    else if (datePresent(e.dtBurial))
        out += ((e.wFlags & PF_BURIED) ? "bur. " : "cre. ") + FormatDate(e.dtBurial, style, dates, strings);
    return out;
}

ListItemParts splitListItem(std::string_view text) {
    ListItemParts p;
    // name "/" birth "/" death "/": the tokens never hold a "/", the name may.
    size_t s3 = text.rfind('/');
    // The tests for 0 and npos come before the subtraction: 0 - 1 would wrap round to npos, and
    // rfind would then search the whole text again and find the same slash twice.
    size_t s2 = s3 == 0 || s3 == std::string_view::npos ? std::string_view::npos : text.rfind('/', s3 - 1);
    size_t s1 = s2 == 0 || s2 == std::string_view::npos ? std::string_view::npos : text.rfind('/', s2 - 1);
    if (s1 == std::string_view::npos) {
        p.name = std::string(text);
        return p;
    }
    // For "A/B (12)/b.1850/0/" the slashes found are at 17, 15 and 8. The name is the first 8
    // characters, "A/B (12)", the birth is the 6 characters from 9, "b.1850", and the death is
    // "0".
    p.name = std::string(text.substr(0, s1));
    p.birth = std::string(text.substr(s1 + 1, s2 - s1 - 1));
    p.death = std::string(text.substr(s2 + 1, s3 - s2 - 1));
    p.hasTokens = true;
    return p;
}

// The emptiness test must come first, because token[0] may not be read from an empty view.
bool linkTokenDrawn(std::string_view token) { return !token.empty() && token[0] != '0'; }

ParentDialogLines parentDialogLines(const Collection& c, bool bSurnameFirst, int iMiddleMode) {
    ParentDialogLines out;
    // The entry for nobody goes in before the loop so that it heads both parent lists; its id 0 is
    // the value linkParents takes as no parent.
    out.fathers.push_back({0, kNotKnownItem});
    out.mothers.push_back({0, kNotKnownItem});
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!offeredAsParentOrChild(e)) continue;
        // The text is made once here and copied from the end of the children list below, so the
        // child must be added first. A person whose cSex is neither 'M' nor 'F' is offered as a
        // child but as neither parent.
        out.children.push_back({i, linkListItem(c, i, bSurnameFirst, iMiddleMode)});
        if (e.cSex == 'M') out.fathers.push_back(out.children.back());
        if (e.cSex == 'F') out.mothers.push_back(out.children.back());
    }
    return out;
}

MarriageDialogLines marriageDialogLines(const Collection& c, bool bSurnameFirst, int iMiddleMode) {
    MarriageDialogLines out;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        // offeredForMarriage lets through just 'M' and 'F', which is why the choice of list below
        // can treat everyone who is not a man as a woman.
        if (!offeredForMarriage(e)) continue;
        (e.cSex == 'M' ? out.men : out.women).push_back({i, linkListItem(c, i, bSurnameFirst, iMiddleMode)});
    }
    return out;
}

PersonLines unlinkDialogLines(const Collection& c, bool bSurnameFirst, int iMiddleMode) {
    PersonLines out;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.deleted() && e.placed()) out.push_back({i, unlinkListItem(c, i, bSurnameFirst, iMiddleMode)});
    }
    return out;
}

PersonLines listDialogLines(const Collection& c, int mode, bool bSurnameFirst, int iMiddleMode) {
    PersonLines out;
    // listDlgPersons decides both who appears and in which order; this adds the texts.
    for (int id : listDlgPersons(c, mode)) out.push_back({id, linkListItem(c, id, bSurnameFirst, iMiddleMode)});
    return out;
}

}  // namespace kh
