// GEDCOM import: the families pass, which turns family records into the
// links of the data model.
#include <algorithm>
#include <new>

#include "core/dates/date.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

struct FamilyState {
    int husband = 0, wife = 0;
    DateValue marDate = 0, divDate = 0;
    std::string marPlace, divPlace, marSource, divSource;
};

class FamiliesPass {
public:
    explicit FamiliesPass(GedImport& g) : g_(g) {}

    // false on an allocation failure, which ends the pass.
    bool handle();
    // Finishes the pending family (both spouses given) and clears the state.
    bool finish();

private:
    int spouse(const std::string& value) {
        int id = findref(g_, &value);
        return g_.c.livePerson(id) ? id : 0;
    }
    bool linkChild(const std::string& value);
    // Reads person id, lets change alter the record and writes it back with
    // the length of its notes (writeFailed in a box when that fails);
    // false when the record cannot be read.
    template <class Change>
    bool rewrite(int id, const char* writeFailed, Change change) {
        RecordBuffer& buf = fresh();
        const bool ok = g_.records.read(buf, id);
        used();
        if (!ok) return false;
        PersonRecord r(buf);
        change(r);
        r.setLengthFromNotes(kPersonLengthBase);
        used();
        if (!g_.records.write(buf, id)) g_.ui.messageBox(writeFailed, kAppCaption, MsgIcon::None, MsgButtons::Ok);
        return true;
    }
    std::string sentence(const char* lead, int spouseId, DateValue date, const std::string& place,
                         const std::string& source);

    // The pass's record block, zero again up to `dirty_` before each use.
    RecordBuffer& fresh() {
        std::fill(buf_->bytes.begin(), buf_->bytes.begin() + long(std::min(dirty_, kRecordBufferSize)), 0);
        dirty_ = 0;
        return *buf_;
    }
    // A record's bytes end within its stored length (the notes and their
    // terminator included), and its length is set before every write.
    void used() { dirty_ = std::max(dirty_, size_t(std::max<int>(recordLength(*buf_, 1), 0)) + 2); }

    GedImport& g_;
    FamilyState f_;
    int linked_ = 0;
    std::unique_ptr<RecordBuffer> buf_ = newRecordBuffer();
    size_t dirty_ = 0;
};

bool FamiliesPass::handle() {
    GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool inFamily = ctx.record == GedFAM;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    if (l.level == 0) {
        // Every level-0 line ends the family before it, whatever record follows.
        if (!finish()) return false;
        ctx.record = l.tag == GedFAM ? GedFAM : l.tag == GedINDI ? GedINDI : GedOther;
        return true;
    }
    if (!inFamily) {
        if (l.tag == GedINDI) ctx.record = GedINDI;
        return true;
    }
    switch (l.tag) {
        case GedHUSB:
            if (L1 && hv) {
                f_.husband = spouse(l.value);
                if (f_.husband) ctx.level1 = GedHUSB;
            }
            return true;
        case GedWIFE:
            if (L1 && hv) {
                f_.wife = spouse(l.value);
                if (f_.wife) ctx.level1 = GedWIFE;
            }
            return true;
        case GedMARR:
        case GedDIV:
            if (L1) ctx.level1 = l.tag;
            return true;
        case GedDATE:
            if (L2 && hv && (ctx.level1 == GedMARR || ctx.level1 == GedDIV)) {
                (ctx.level1 == GedMARR ? f_.marDate : f_.divDate) = ParseGedcomDate(l.value);
                ctx.level2 = GedDATE;
            }
            return true;
        case GedPLAC:
            if (L2 && hv && (ctx.level1 == GedMARR || ctx.level1 == GedDIV)) {
                (ctx.level1 == GedMARR ? f_.marPlace : f_.divPlace) = l.value.substr(0, 25);
                ctx.level2 = GedPLAC;
            }
            return true;
        case GedSOUR:
            if (L2 && hv && (ctx.level1 == GedMARR || ctx.level1 == GedDIV)) {
                (ctx.level1 == GedMARR ? f_.marSource : f_.divSource) = l.value.substr(0, 15);
                ctx.level2 = GedPLAC;
            }
            return true;
        case GedCHIL:
            if (L1 && hv && (f_.husband || f_.wife)) {
                ctx.level1 = GedCHIL;
                return linkChild(l.value);
            }
            return true;
        case GedINDI: ctx.record = GedINDI; return true;
        case GedFAM:
            if (!finish()) return false;
            ctx.record = GedFAM;
            return true;
        default:
            // The lines under another event (an engagement, a change date)
            // must not land in the marriage or divorce.
            if (L1) ctx.level1 = GedOther;
            return true;
    }
}

bool FamiliesPass::linkChild(const std::string& value) {
    int child = findref(g_, &value);
    if (!g_.c.validId(child)) return true;
    // Nobody is his or her own parent.
    if (child == f_.husband || child == f_.wife) return true;
    RecordBuffer& buf = fresh();
    bool ok = g_.records.read(buf, child);
    used();
    if (!ok) return true;
    PersonRecord rec(buf);
    rec.setIFather(int16_t(f_.husband));
    rec.setIMother(int16_t(f_.wife));
    if (!g_.records.write(buf, child)) return true;
    PersonTableEntry& e = g_.c.entry(child);
    e.iFather = int16_t(f_.husband);
    e.iMother = int16_t(f_.wife);
    return true;
}

std::string FamiliesPass::sentence(const char* lead, int spouseId, DateValue date, const std::string& place,
                                   const std::string& source) {
    bool hasDate = datePresent(date);
    if (!hasDate && place.empty() && source.empty()) return {};
    const PersonTableEntry& e = g_.c.entry(spouseId);
    std::string s = lead + std::to_string(spouseId) + ") " + fieldText(e.szForename) + " " + fieldText(e.szSurname);
    if (hasDate) s += " on " + FormatDate(date, ShortMonth, g_.dates, g_.strings);
    if (!place.empty()) s += " at " + place;
    if (!source.empty()) s += " ref: " + source;
    return s + ".";
}

bool FamiliesPass::finish() {
    FamilyState f = std::move(f_);
    f_ = FamilyState{};
    // A person married to himself or herself is not a family.
    if (!f.husband || !f.wife || f.husband == f.wife) return true;
    Collection& c = g_.c;
    const bool first = c.entry(f.wife).iWifeSlot == 0;
    // A later marriage of either goes into the notes only.
    auto addNotes = [](PersonRecord& r, const std::string& text) {
        NotesText notes;
        notes.set(r.notes());
        notes.paragraph(text);
        r.setNotes(notes.text());
    };
    int n = 0;
    const bool husbandRead = rewrite(f.husband, msg::kCannotWriteHusband, [&](PersonRecord& h) {
        if (first) {
            n = h.iWifeSlot() + 1;
            h.setIWifeSlot(int16_t(n));
        } else {
            addNotes(h, sentence("Marriage to (", f.wife, f.marDate, f.marPlace, f.marSource) +
                            sentence("Divorce (", f.wife, f.divDate, f.divPlace, f.divSource));
        }
    });
    if (!husbandRead) return true;
    const bool wifeRead = rewrite(f.wife, msg::kCannotWriteWife, [&](PersonRecord& w) {
        if (first) {
            w.setIHusband(int16_t(f.husband));
            w.setIWifeSlot(int16_t(n));
            w.setDate(Event::Marriage, f.marDate);
            w.setPlace(Event::Marriage, f.marPlace);
            w.setSource(Event::Marriage, f.marSource);
            w.setDate(Event::Divorce, f.divDate);
            w.setPlace(Event::Divorce, f.divPlace);
            w.setSource(Event::Divorce, f.divSource);
        } else {
            addNotes(w, sentence("Marriage to (", f.husband, f.marDate, f.marPlace, f.marSource) +
                            sentence("Divorce from (", f.husband, f.divDate, f.divPlace, f.divSource));
        }
    });
    if (!wifeRead) return true;
    if (first) {
        c.entry(f.husband).iWifeSlot = int16_t(n);
        PersonTableEntry& we = c.entry(f.wife);
        we.iHusband = int16_t(f.husband);
        we.iWifeSlot = int16_t(n);
        we.dtMarriage = f.marDate;
        we.dtDivorce = f.divDate;
    }
    g_.ui.setInfo(3, std::to_string(++linked_));
    return true;
}

}  // namespace

int16_t impfami(GedImport& g) {
    FamiliesPass pass(g);
    for (bool more = g.nextLine(true); more; more = g.nextLine(false)) {
        const GedLine& l = g.line;
        if (l.tag == GedTRLR) {
            if (!pass.finish()) return 0;
            g.ctx.record = GedTRLR;
            return 1;
        }
        if (!pass.handle()) return 0;
    }
    return pass.finish() ? 1 : 0;
}

}  // namespace kh
