// Kinship: the current person's blood relatives and in-laws, grouped by
// what they are to the person, nearest first, with their dates; and the
// relationships of two persons with their paths on one page.
#include <algorithm>
#include <map>

#include "core/dates/date.h"
#include "core/kinship/kinship.h"
#include "core/printing/reports.h"

namespace kh {

namespace {

// The Ahnentafel's columns: id, name, birth, death, the dates pulled left
// towards the widest name.
std::vector<int> listColumns(PrintJob& job, int nameWidth) {
    Canvas& cv = job.canvas;
    const int W0 = cv.textExtent("9").cx;
    // A sample text that stands for the width of a date column.
    const int W1 = cv.textExtent("99 May 9999").cx;
    std::vector<int> col(8, 0);
    const Rect& txt = job.geo.rcPrtText;
    col[0] = txt.left;
    col[1] = col[0] + 5 * W0;
    col[2] = col[1] + 3 * W0;
    col[7] = txt.right;
    col[6] = col[7] - W1;
    col[5] = col[6] - 5 * W0;
    col[4] = col[5] - W1;
    // Width left over once five digits are kept between the widest name and the birth column. With
    // W0 10, col[2] 80, nameWidth 200 and col[4] 600 the slack is 270, and col[4] moves to 330.
    // Columns 4 to 7 shift together, so their distances stay the same.
    int slack = col[4] - col[2] - 5 * W0 - nameWidth;
    if (slack > 0)
        for (int i = 4; i <= 7; ++i) col[size_t(i)] -= slack;
    return col;
}

// Centres the text between one digit width and col[7]: with col[7] 1000, W0 10 and a text 300 wide
// it starts at 355. It does not advance giPrtLine; the caller does.
void centred(PrintJob& job, const std::vector<int>& col, const std::string& text) {
    Canvas& cv = job.canvas;
    const int W0 = cv.textExtent("9").cx;
    cv.textOut((col[7] - cv.textExtent(text).cx - W0) / 2 + W0, job.lineTop(job.giPrtLine), text);
}

}  // namespace

int16_t prtkinsh(ReportContext& ctx) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    cv.selectFont(FontRole::Report);
    if (!c.livePerson(c.iCurrent)) return 0;
    auto name = [&](int id) { return getname(c, id, ctx.bSurnameFirst, c.iMiddleMode, true); };

    // Groups in the order of their nearest member.
    std::vector<Kin> kin = kinship(c, c.iCurrent);
    std::vector<std::pair<std::string, std::vector<int>>> groups;
    std::map<std::string, size_t> groupOf;
    int nameWidth = 0;
    for (const Kin& k : kin) {
        // Only the first relationship names the group, so a person related in several ways is
        // still listed once.
        const std::string& words = k.relationships[0].reverse;
        // The map finds a group by its words, while the vector keeps the order of first
        // appearance, which a walk through the map would lose. groups.size() is the index the new
        // group gets in the push_back that follows, so the two must stay together.
        auto [it, isNew] = groupOf.emplace(words, groups.size());
        if (isNew) groups.push_back({words, {}});
        groups[it->second].second.push_back(k.id);
        // Measured with the same name text that is printed later, since the column positions
        // depend on the widest one.
        nameWidth = std::max(nameWidth, cv.textExtent(name(k.id)).cx);
    }
    std::vector<int> col = listColumns(job, nameWidth);

    job.giPrtPage = 0;
    auto newPage = [&] { return job.reportPageBreak(HeadKinship, col) != 0; };
    if (!newPage()) return 0;
    cv.textOut(col[0], job.lineTop(job.giPrtLine), "Relatives of " + name(c.iCurrent));
    job.giPrtLine += 1;
    if (kin.empty()) {
        job.giPrtLine += 1;
        cv.textOut(col[0], job.lineTop(job.giPrtLine), "No relatives are recorded.");
    }
    for (const auto& [words, ids] : groups) {
        // A heading starts a page rather than end one without its first line.
        if (job.giPrtLine + 3 >= job.giPrtLines && !newPage()) return 0;
        job.giPrtLine += 1;
        centred(job, col, "------ " + words + " ------");
        job.giPrtLine += 2;
        for (int id : ids) {
            if (job.aborted()) return 0;
            if (job.giPrtLine >= job.giPrtLines) {
                // A group that goes on is headed again on the next page.
                if (!newPage()) return 0;
                job.giPrtLine += 1;
                centred(job, col, "------ " + words + " ------");
                job.giPrtLine += 2;
            }
            const PersonTableEntry& t = c.entry(id);
            int y = job.lineTop(job.giPrtLine);
            job.textRight(col[1], y, std::to_string(id));
            cv.textOut(col[2], y, name(id));
            // Baptism replaces a missing birth, and burial below a missing death, without a mark
            // in the list.
            DateValue born = t.dtBirth ? t.dtBirth : t.dtBaptism;
            if (born) job.textRight(col[5], y, FormatDate(born, ShortMonth, ctx.dates, ctx.strings));
            DateValue died = t.dtDeath ? t.dtDeath : t.dtBurial;
            if (died) job.textRight(col[7], y, FormatDate(died, ShortMonth, ctx.dates, ctx.strings));
            job.giPrtLine += 1;
        }
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

// Both persons must be live, or nothing is printed and 0 is returned. The text is first collected
// as finished lines and then drawn, so that the drawing loop knows whether more is to come.
int16_t prtrelat(ReportContext& ctx, int a, int b) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    cv.selectFont(FontRole::Report);
    if (!c.livePerson(a) || !c.livePerson(b)) return 0;
    auto withId = [&](int id) { return getname(c, id, false, c.iMiddleMode, false) + " (" + std::to_string(id) + ")"; };
    const Rect& txt = job.geo.rcPrtText;
    const int indent = 3 * cv.textExtent("9").cx;

    // The text as lines: the pieces joined by sep while they fit the width.
    auto wrap = [&](const std::vector<std::string>& pieces, const std::string& sep, int width) {
        std::vector<std::string> lines;
        std::string cur;
        for (const std::string& p : pieces) {
            std::string next = cur.empty() ? p : cur + sep + p;
            if (!cur.empty() && cv.textExtent(next).cx > width) {
                // A broken line keeps the separator without its trailing blanks: " - " leaves " -"
                // at the line's end, and a plain " " leaves nothing, since npos + 1 is 0.
                lines.push_back(cur + sep.substr(0, sep.find_last_not_of(' ') + 1));
                next = p;
            }
            cur = next;
        }
        if (!cur.empty()) lines.push_back(cur);
        return lines;
    };
    auto words = [](const std::string& s) {
        std::vector<std::string> w;
        size_t at = 0;
        while (at <= s.size()) {
            size_t sp = s.find(' ', at);
            if (sp == std::string::npos) sp = s.size();
            // Skips the empty pieces between consecutive blanks.
            if (sp > at) w.push_back(s.substr(at, sp - at));
            at = sp + 1;
        }
        return w;
    };

    // One page: what does not fit is left out, and its last line says so.
    std::vector<std::pair<int, std::string>> lines;  // indent, text; "" a gap
    std::vector<Relationship> rels = relationships(c, a, b);
    if (rels.empty())
        for (const std::string& l : wrap(words(notRelatedSentence(withId(a), withId(b))), " ", txt.right - txt.left))
            lines.push_back({0, l});
    for (const Relationship& r : rels) {
        for (const std::string& l : wrap(words(relationSentence(withId(a), r, withId(b))), " ", txt.right - txt.left))
            lines.push_back({0, l});
        std::vector<std::string> path;
        for (PersonId x : r.path) path.push_back(withId(x));
        // The path lines are indented when drawn, so they have that much less width to fill.
        for (const std::string& l : wrap(path, " - ", txt.right - txt.left - indent)) lines.push_back({indent, l});
        lines.push_back({0, ""});
    }
    job.giPrtPage = 0;
    if (!job.reportPageBreak(HeadRelationship)) return 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (job.giPrtLine >= job.giPrtLines - 1 && i + 1 < lines.size()) {
            cv.textOut(txt.left, job.lineTop(job.giPrtLine), "(more relationships than fit on one page)");
            break;
        }
        // A gap draws nothing but still takes its line.
        if (!lines[i].second.empty())
            cv.textOut(txt.left + lines[i].first, job.lineTop(job.giPrtLine), lines[i].second);
        job.giPrtLine += 1;
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
