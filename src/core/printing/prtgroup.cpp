// Family group sheet: husband, wife and children of the current person,
// each with a name line and a paragraph per recorded event.
#include <new>
#include <vector>

#include "core/dates/date.h"
#include "core/editing/person_fields.h"
#include "core/printing/reports.h"

namespace kh {

namespace {

// Decides the label of the name line and which paragraphs a member gets.
enum class Member { Husband, Wife, Child };

// Holds the drawing state for one run of prtgroup; the line position itself lives in job, so page
// breaks and text share it.
struct Sheet {
    ReportContext& ctx;
    PrintJob& job;
    Canvas& cv;
    int indent = 0;

    void pageBreak() {
        // The sheet always runs to its end; only the last page end counts.
        job.reportPageBreak(HeadFamilyGroup);
    }

    // Text at the left edge; the lines drawn + 1 are added.
    void line(const std::string& text) {
        job.drawWrapped(job.geo.rcPrtText.left, text);
        job.giPrtLine += 1;
    }

    // Measures the text first and draws it in a second call. If it would pass the bottom of the
    // text area it moves to a new page as a whole, and r.top must then be taken again from the new
    // line position.
    void paragraph(const std::string& text) {
        const Rect& t = job.geo.rcPrtText;
        Rect r{t.left + indent, job.lineTop(job.giPrtLine), t.right, t.bottom};
        int h = cv.drawTextWrapped(r, text, false, true);
        if (r.top + h > t.bottom || job.giPrtLine >= job.giPrtLines) {
            pageBreak();
            r.top = job.lineTop(job.giPrtLine);
        }
        job.giPrtLine += job.linesFor(cv.drawTextWrapped(r, text, false, false));
    }

    // Builds the sentence from whatever is recorded: a birth with only a place gives "Born at
    // York." With no date, place, source or age it returns an empty string, which the caller
    // skips. The age counts only when withAge is set, and is then enough for a sentence by itself.
    std::string event(const char* label, PersonRecord& p, Event e, bool withAge) {
        DateValue d = p.date(e);
        std::string place = p.place(e), source = p.source(e);
        uint16_t age = withAge ? p.wAge() : 0;
        if (!datePresent(d) && place.empty() && source.empty() && age == 0) return {};
        std::string s = label;
        if (datePresent(d)) s += " " + FormatDate(d, LongMonth, ctx.dates, ctx.strings);
        if (!place.empty()) s += " at " + place;
        if (age > 0) s += " aged " + formatAge(age);
        s += ".";
        if (!source.empty()) s += " Source: " + source;
        return s;
    }
};

}  // namespace

int16_t prtgroup(ReportContext& ctx) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    if (!c.livePerson(c.iCurrent)) return 0;
    std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
    std::vector<std::pair<Member, int>> members;
    members.reserve(16);
    cv.selectFont(FontRole::Report);
    Sheet sheet{ctx, job, cv, 5 * cv.fontMetrics().aveCharWidth};
    job.giPrtPage = 0;
    // Past the last line, so that the test in the member loop opens the first page before anything
    // is drawn.
    job.giPrtLine = job.giPrtLines + 1;

    // Deleted entries are no members: they are gone for the user.
    const PersonTableEntry& P = c.entry(c.iCurrent);
    int H = 0, W = 0;
    // The current person takes the husband's place if male and the wife's in every other case. For
    // a man the search stops at the first match, so the wife with the lowest id is shown.
    if (P.cSex == 'M') {
        H = c.iCurrent;
        if (P.iWifeSlot > 0)
            for (int i = 1; i <= c.iMaxId && !W; ++i)
                if (!c.entry(i).deleted() && c.entry(i).iHusband == H) W = i;
    } else {
        H = c.livePerson(P.iHusband) ? P.iHusband : 0;
        W = c.iCurrent;
    }
    // Husband and wife are listed even when their id is 0; the loop then prints "not known." for
    // them.
    members.push_back({Member::Husband, H});
    members.push_back({Member::Wife, W});
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        // One shared parent is enough, so children from another marriage of either are included.
        // The tests against 0 matter: with no wife known, W is 0 and would otherwise match each
        // person without a recorded mother.
        if ((e.iMother != 0 && e.iMother == W) || (e.iFather != 0 && e.iFather == H))
            members.push_back({Member::Child, i});
    }

    auto fullName = [&](int id) { return getname(c, id, false, MiddleFull, true); };
    bool childrenShown = false;
    for (auto [kind, id] : members) {
        if (kind != Member::Husband) job.giPrtLine += 1;  // an empty line between members
        if (job.giPrtLine >= job.giPrtLines) sheet.pageBreak();
        if (kind == Member::Child && !childrenShown) {
            sheet.line("Children:");
            childrenShown = true;
        }
        const char* label = kind == Member::Husband ? "Husband: " : kind == Member::Wife ? "Wife: " : "";
        if (id == 0) {
            sheet.line(std::string(label) + "not known.");
            continue;
        }
        sheet.line(label + fullName(id));
        // The buffer is shared by all members, so the previous person's data is removed before the
        // next read.
        buf->clear();
        // A record that cannot be read (reported by the record store) keeps
        // its name line only.
        if (!readkdf(c, *buf, id)) continue;
        PersonRecord p(*buf);
        const PersonTableEntry& e = c.entry(id);
        std::vector<std::string> paras;
        paras.push_back(sheet.event("Born", p, Event::Birth, false));
        paras.push_back(sheet.event("Baptized", p, Event::Baptism, false));
        // Marriage and divorce are taken from the wife's record, so they appear once for the
        // couple and not for the children.
        if (kind == Member::Wife) {
            paras.push_back(sheet.event("Married", p, Event::Marriage, false));
            paras.push_back(sheet.event("Divorced", p, Event::Divorce, false));
        }
        paras.push_back(sheet.event("Died", p, Event::Death, true));
        // The same burial event serves both words; the person's flag chooses between them.
        paras.push_back(sheet.event(e.wFlags & PF_BURIED ? "Buried" : "Cremated", p, Event::Burial, false));
        // The couple's own parents are named; for children this is left out, as they are listed by
        // their parents.
        if (kind != Member::Child) {
            if (c.validId(e.iMother)) paras.push_back("Mother: " + fullName(e.iMother));
            if (c.validId(e.iFather)) paras.push_back("Father: " + fullName(e.iFather));
        }
        if (!p.occupation().empty()) paras.push_back("Occupation: " + p.occupation() + ".");
        if (ctx.bUser1On && !p.user1().empty()) paras.push_back(ctx.szUser1Label + ": " + p.user1());
        if (ctx.bUser2On && !p.user2().empty()) paras.push_back(ctx.szUser2Label + ": " + p.user2());
        // Events with nothing recorded were added as empty strings and take no space.
        for (const std::string& s : paras)
            if (!s.empty()) sheet.paragraph(s);
    }
    return job.bPrtPageFoot(job.giPrtPage);
}

}  // namespace kh
