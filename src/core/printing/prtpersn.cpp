// Person report: one sheet per person with the picture, the parents, every
// event as a sentence, the spouses, occupation, user fields and notes.
#include <new>
#include <vector>

#include "core/dates/date.h"
#include "core/editing/person_fields.h"
#include "core/editing/picture.h"
#include "core/printing/reports.h"
#include "core/util/text.h"

namespace kh {

namespace {

// Lays out one person's sheet. prtpersn first builds the sentences with event, then gives them to
// paragraph one by one, which draws at job.giPrtLine and moves that line on. The position lives in
// the job, so it carries over page breaks and into the notes.
struct PersonSheet {
    ReportContext& ctx;
    PrintJob& job;
    Canvas& cv;
    int id;
    std::string heading;
    // Pixels kept free at the right for the picture; rect applies it only above giPrtHeadEnd.
    int narrowing = 0;

    std::string name(int who) { return getname(ctx.c, who, false, MiddleFull, true); }
    // "Married " and the spouse's name; a link to nobody leaves the name out.
    std::string withSpouse(const char* start, int spouse) {
        // The start's closing blank is dropped when no name follows, because tail brings its own:
        // "Married " turns into "Married", then " at York".
        return ctx.c.validId(spouse) ? start + name(spouse) : std::string(start, std::string_view(start).size() - 1);
    }

    // place, date, age, full stop and source, as every event sentence ends.
    std::string tail(DateValue d, const std::string& place, const std::string& source, uint16_t age = 0) {
        // Each part brings its own leading blank, so a missing one leaves no gap: a source alone
        // gives "Born. Source: letter."
        std::string s;
        if (!place.empty()) s += " at " + place;
        if (datePresent(d)) s += " " + FormatDate(d, LongMonth, ctx.dates, ctx.strings);
        if (age > 0) s += " aged " + formatAge(age);
        s += ".";
        if (!source.empty()) s += " Source: " + source + ".";
        return s;
    }
    std::string event(const std::string& start, PersonRecord& p, Event e, bool withAge = false) {
        DateValue d = p.date(e);
        uint16_t age = withAge ? p.wAge() : 0;
        // An empty result means no sentence, and the printing loop skips it. The age counts as
        // content, so a death known only by its age is still printed.
        if (!datePresent(d) && p.place(e).empty() && p.source(e).empty() && age == 0) return {};
        return start + tail(d, p.place(e), p.source(e), age);
    }

    int16_t newPage() {
        // The old page is closed before the next is headed. Font and background are set
        // afterwards, so the text doesn't depend on what the heading selected.
        if (!job.bPrtPageFoot(0) || !job.bPrtPageHead(true, id, heading)) return 0;
        cv.selectFont(FontRole::Report);
        cv.setTransparentBackground();
        return 1;
    }

    Rect rect() const {
        const Rect& t = job.geo.rcPrtText;
        // The width is chosen by the line where the paragraph starts; one that begins beside the
        // picture stays narrow even where it runs on below it.
        int right = job.giPrtLine < job.giPrtHeadEnd ? t.right - narrowing : t.right;
        return Rect{t.left, job.lineTop(job.giPrtLine), right, t.bottom};
    }

    // A paragraph is never split: it moves whole to a new page.
    int16_t paragraph(const std::string& text) {
        Rect r = rect();
        // This call only measures; the one below draws. The rectangle is taken again after a page
        // break because both the top and the width can change.
        int h = cv.drawTextWrapped(r, text, false, true);
        if (r.top + h > job.geo.rcPrtText.bottom || job.giPrtLine >= job.giPrtLines) {
            if (!newPage()) return 0;
            r = rect();
        }
        // The extra line is the gap between paragraphs: text three lines high moves giPrtLine by
        // four.
        job.giPrtLine += job.linesFor(cv.drawTextWrapped(r, text, false, false)) + 1;
        return 1;
    }
};

}  // namespace

int16_t prtpersn(ReportContext& ctx, int id) {
    Collection& c = ctx.c;
    PrintJob& job = ctx.job;
    Canvas& cv = job.canvas;
    if (!c.validId(id)) return 0;
    // Two buffers, because p keeps reading from the first while the wives' records are loaded into
    // the second.
    std::unique_ptr<RecordBuffer> buf = newRecordBuffer(), wifeBuf = newRecordBuffer();
    if (!readkdf(c, *buf, id)) return 0;
    PersonRecord p(*buf);
    PersonSheet sheet{ctx, job, cv, id, p.surname() + ", " + p.forename() + " " + p.middle()};

    const PrintSettings& s = job.settings;
    const PageGeometry& g = job.geo;
    const bool small = s.iPageType != 0;
    // The frame is square in millimetres on every page type.
    const int frameW = g.mmToPxX(small ? 30 : 50), frameH = g.mmToPxY(small ? 30 : 50);
    sheet.narrowing = g.mmToPxX(small ? 35 : 55);
    const bool withPicture = s.bPrintPictures && !p.picture().empty();
    const int needed = withPicture ? job.linesFor(frameH) + 1 : 7;

    bool newPage = !job.bPageOpen || !s.bContinuous || job.giPrtLines - needed < job.giPrtLine;
    if (newPage && job.bPageOpen && !job.bPrtPageFoot(0)) return 0;
    if (!job.bPrtPageHead(newPage, id, sheet.heading)) return 0;
    job.gbPrtFirst = false;

    if (withPicture) {
        Rect frame;
        frame.right = g.rcPrtText.right;
        frame.left = frame.right - frameW - 2;
        frame.top = job.lineTop(job.giPrtLine);
        frame.bottom = frame.top + frameH;
        cv.rectangle(frame);
        // Stretches the head area over the picture's height, which keeps the paragraphs narrow and
        // the notes below. It adds to the value in force after bPrtPageHead, so the heading has to
        // come first.
        job.giPrtHeadEnd += job.linesFor(frameH) + 2;
        // The frame is already drawn, so without a loader or a usable picture it stays empty.
        if (ctx.pictures)
            if (std::unique_ptr<CanvasPicture> pic = ctx.pictures->load(p.picture()))
                if (pic->width() > 0 && pic->height() > 0)
                    cv.drawPicture(fitPicture(frame, pic->width(), pic->height()), *pic);
    }
    cv.selectFont(FontRole::Report);

    const PersonTableEntry& e = c.entry(id);
    std::vector<std::string> paras;
    if (e.iMother > 0 && c.validId(e.iMother)) paras.push_back("Mother: " + sheet.name(e.iMother));
    if (e.iFather > 0 && c.validId(e.iFather)) paras.push_back("Father: " + sheet.name(e.iFather));
    paras.push_back(sheet.event("Born", p, Event::Birth));
    paras.push_back(sheet.event("Baptised", p, Event::Baptism));
    // A man's iWifeSlot is the number of his wives, a woman's is her place among her husband's
    // wives.
    if (p.cSex() == 'M' && p.iWifeSlot() > 0) {
        for (int k = 1; k <= p.iWifeSlot(); ++k) {
            int wife = 0;
            // A man's record doesn't name his wives, so the table is searched for the one who
            // points back to him with slot k. A slot nobody holds is passed over.
            for (int i = 1; i <= c.iMaxId && !wife; ++i) {
                const PersonTableEntry& w = c.entry(i);
                if (i != id && !w.deleted() && w.iHusband == id && w.iWifeSlot == k) wife = i;
            }
            if (!wife) continue;
            wifeBuf->clear();
            if (!readkdf(c, *wifeBuf, wife)) continue;
            PersonRecord wr(*wifeBuf);
            paras.push_back(sheet.event(sheet.withSpouse("Married ", wife), wr, Event::Marriage));
            paras.push_back(sheet.event(sheet.withSpouse("Divorced ", wife), wr, Event::Divorce));
        }
    } else if (p.cSex() == 'F' && p.iWifeSlot() > 0) {
        // The woman's own record holds these events, so they are printed even when the husband is
        // unknown.
        int husband = p.iHusband();
        paras.push_back(sheet.event(sheet.withSpouse("Married ", husband), p, Event::Marriage));
        paras.push_back(sheet.event(sheet.withSpouse("Divorced ", husband), p, Event::Divorce));
    }
    paras.push_back(sheet.event("Died", p, Event::Death, true));
    // Burial and cremation share one event slot; the flag only picks the verb.
    paras.push_back(sheet.event(p.wFlags() & PF_BURIED ? "Buried" : "Cremated", p, Event::Burial));
    if (!p.occupation().empty()) paras.push_back("Occupation: " + p.occupation() + ".");
    if (ctx.bUser1On && !p.user1().empty()) paras.push_back(ctx.szUser1Label + ": " + p.user1());
    if (ctx.bUser2On && !p.user2().empty()) paras.push_back(ctx.szUser2Label + ": " + p.user2());
    for (const std::string& text : paras)
        if (!text.empty() && !sheet.paragraph(text)) return 0;

    if (job.giPrtLine < job.giPrtHeadEnd) job.giPrtLine = job.giPrtHeadEnd;
    std::string notes = p.notes();
    if (!notes.empty()) {
        int lines = report::printNotes(job, notes, [&] { return sheet.newPage(); });
        if (lines < 0) return 0;
        // printNotes leaves giPrtLine on its last line when the notes don't end in a line feed, so
        // two steps give one blank line.
        if (lines > 0) job.giPrtLine += 2;
    }
    // Before the last id the page stays open, so that a continuous report can put the next person
    // on it.
    if (id == job.iPrtRangeLast && !job.bPrtPageFoot(0)) return 0;
    return 1;
}

int16_t prtPersonRange(ReportContext& ctx, int first, int last) {
    // Set before the loop, because prtpersn compares each id with it to decide when to close the
    // page.
    ctx.job.iPrtRangeLast = last;
    for (int id = first; id <= last; ++id) {
        if (!ctx.c.validId(id) || ctx.c.entry(id).deleted()) continue;
        if (!prtpersn(ctx, id)) return 0;
    }
    // The last id of the range may be deleted and leave its page open.
    if (ctx.job.bPageOpen && !ctx.job.bPrtPageFoot(0)) return 0;
    return 1;
}

namespace {
int value(std::string_view s) {
    int v = 0;
    // Capping at every digit keeps a long number from overflowing. The characters must already be
    // known to be digits; empty text gives 0.
    for (char ch : s) v = std::min(v * 10 + (ch - '0'), 99999);
    return v;
}
}  // namespace

PrintRange checkPrintRange(std::string_view first, std::string_view last, int iMaxId) {
    PrintRange r;
    // Only four characters count: "12345" is read as 1234.
    first = first.substr(0, 4);
    last = last.substr(0, 4);
    if (!allDigits(first)) return {0, 0, IDC_FROM_FIRST};
    // A first number of 0 is raised to 1, whereas 0 as the last number is refused below.
    r.iFirst = std::max(1, value(first));
    if (r.iFirst > iMaxId) return {0, 0, IDC_FROM_FIRST};
    if (!allDigits(last) || value(last) == 0) return {0, 0, IDC_FROM_LAST};
    // A last number that is too high is cut, one for the first is refused: with iMaxId 120, "5"
    // and "900" give 5 to 120, but "130" as first is rejected.
    r.iLast = std::min(value(last), iMaxId);
    if (r.iLast < r.iFirst) return {0, 0, IDC_FROM_LAST};
    return r;
}

}  // namespace kh
