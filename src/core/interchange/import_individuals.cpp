// GEDCOM import: the header pass and the individuals pass.
#include <algorithm>
#include <ctime>
#include <new>

#include "core/dates/date.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

}  // namespace

int16_t imphead(GedImport& g) {
    if (!g.firstLine() || g.line.level != 0 || g.line.tag != GedHEAD) return 0;
    g.c.lCreated = g.options.lNow ? g.options.lNow : int32_t(std::time(nullptr));
    std::unique_ptr<RecordBuffer> hRec;
    try {
        hRec = newRecordBuffer();
    } catch (const std::bad_alloc&) {
        g.ui.messageBox(msg::kRecordAllocError, kAppCaption, MsgIcon::None, MsgButtons::Ok);
        return 0;
    }
    if (!initkdf(g.c, false)) return 0;
    NotesText notes;
    while (g.nextLine(false)) {
        const GedLine& l = g.line;
        if (l.level == 0 && (l.tag == GedINDI || l.tag == GedFAM)) break;
        const std::string v = l.hasValue ? l.value : std::string();
        switch (l.tag) {
            case GedSUBM:
                if (l.level == 0) notes.paragraph("Submitted by: ");
                break;
            case GedNAME:
            case GedADDR:
            case GedCONT:
                if (l.hasValue) notes.continuation(" " + v);
                break;
            case GedNOTE:
            case GedCOMM:
                if (l.hasValue) {
                    if (notes.empty()) notes.set(v);
                    else notes.paragraph(v);
                }
                break;
            case GedCORP:
                if (l.level == 2) notes.paragraph("Vendor: " + v);
                break;
            case GedPHON: notes.paragraph("Telephone: " + v); break;
            case GedSOUR:
                if (l.level == 1) notes.paragraph("Source: " + v);
                break;
            default: break;
        }
    }
    FamilyRecord fam(*hRec);
    fam.setNotes(notes.text());
    fam.setLengthFromNotes(kFamilyLengthBaseImport);
    return writekdf(g.c, *hRec, 0) ? 1 : 0;
}

namespace {

std::string_view trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

int16_t impname(std::string_view value, PersonRecord& rec) {
    if (value.empty()) return 0;
    // A tab or another control character is a blank.
    std::string buf(value);
    for (char& ch : buf)
        if (uint8_t(ch) < 32) ch = ' ';
    // The surname is the last pair of slashes (a slash may stand in a given
    // name: "William (1st/2nd Earl) /KEITH/"); one slash opens a surname
    // that runs to the end.
    size_t s2 = buf.rfind('/'), s1 = std::string::npos;
    if (s2 != std::string::npos) {
        s1 = s2 == 0 ? std::string::npos : buf.rfind('/', s2 - 1);
        if (s1 == std::string::npos) s1 = s2, s2 = std::string::npos;
    }
    std::string_view all(buf);
    std::string_view given = trimmed(all.substr(0, s1));
    std::string_view after = s2 == std::string::npos ? std::string_view() : trimmed(all.substr(s2 + 1));
    // Text after the surname is the given name when nothing stands before it.
    if (given.empty()) given = after;
    if (!given.empty()) {
        size_t we = given.find(' ');
        rec.setForename(cut(given.substr(0, we), 25));
        std::string_view mid = we == std::string_view::npos ? std::string_view() : trimmed(given.substr(we));
        if (!mid.empty()) rec.setMiddle(cut(mid, 25));
    }
    if (s1 != std::string::npos) {
        std::string_view sur = trimmed(all.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1));
        // An empty surname leaves the one there ("?" for a new person).
        if (!sur.empty()) rec.setSurname(cut(sur, 25));
    }
    return 1;
}

namespace {

class IndividualsPass {
public:
    explicit IndividualsPass(GedImport& g, RecordBuffer& buf) : g_(g), buf_(buf), rec_(buf) {}

    // Stores the open person; false when it could not be stored.
    bool finish() {
        if (rec_.iId() <= 0) return true;
        int id = rec_.iId();
        rec_.setNotes(notes_.text());
        rec_.setLengthFromNotes(kPersonLengthBase);
        if (!g_.records.write(buf_, id) || !settabid(g_.c, buf_, id, true)) return false;
        ++g_.c.iPersons;
        g_.progress.number(2, id);
        return true;
    }

    bool start() {
        // The store was emptied by the header pass and is filled densely, one
        // number per INDI record in file order, so the next free number is
        // always the one after the highest; newtabid's search for a freed
        // entry would look at every person for each new one.
        int id = g_.c.iMaxId + 1;
        if (id > kMaxPersonId) {
            g_.c.errors.FatalError(IDS_NOMOREPERSONS, "impindi", 121, false);
            return false;
        }
        if (!growTable(g_.c, id, "impindi", 124)) return false;
        g_.c.entry(id).iId = int16_t(id);
        g_.c.entry(id).wFlags = 0;
        // Only the fixed fields and the notes of the previous person were used.
        size_t used = kPersonFixedSize + notes_.text().size() + 2;
        std::fill(buf_.bytes.begin(), buf_.bytes.begin() + long(std::min(used, kRecordBufferSize)), 0);
        notes_.clear();
        named_ = false;
        eventsSeen_ = 0;
        fieldsOpen_ = false;
        rec_.setIId(int16_t(id));
        rec_.setWFlags(PF_NOSTROKE | PF_SOLIDLINE | PF_BURIED | PF_PLACED);
        rec_.setForename("?");
        rec_.setSurname("?");
        rec_.setCSex('?');
        return true;
    }

    void handle();

private:
    static bool isEvent(int16_t t) {
        return t == GedBIRT || t == GedCHR || t == GedDEAT || t == GedBURI || t == GedCREM;
    }
    static Event slotOf(int16_t t) {
        switch (t) {
            case GedBIRT: return Event::Birth;
            case GedCHR: return Event::Baptism;
            case GedDEAT: return Event::Death;
            default: return Event::Burial;
        }
    }
    // A level-1 event line: the first record of its slot fills the fields.
    void openEvent(const char* label);
    // The phases of handle: the events and what stands under them, the
    // descriptions of the person, the notes and parents, and every other line.
    bool eventLine();
    bool descriptiveLine();
    bool noteLine();
    void other();
    // A level-1 line that opens a paragraph under a label.
    void labelled(const char* label, int16_t word, bool withValue = true);

    GedImport& g_;
    RecordBuffer& buf_;
    PersonRecord rec_;
    NotesText notes_;
    bool named_ = false;      // the first NAME gave the name fields
    unsigned eventsSeen_ = 0;  // the slots an event record has opened, by bit
    bool fieldsOpen_ = false;  // the current event is the first of its slot
};

void IndividualsPass::handle() {
    const GedLine& l = g_.line;
    if (l.level == 0 && l.tag != GedFAM) {
        // Any other record ends the individual part, even one whose tag has
        // rows of its own (a level-0 NOTE): its lines are not this person's.
        g_.ctx.record = GedOther;
        return;
    }
    // A level-1 line ends the structure before it, also one that has no
    // handling of its own: the lines under it are not the event's.
    if (l.level == 1) g_.ctx.level1 = GedOther;
    if (!eventLine() && !descriptiveLine() && !noteLine()) other();
}

void IndividualsPass::openEvent(const char* label) {
    const GedLine& l = g_.line;
    if (l.level != 1) return;
    labelled(label, l.tag, false);
    unsigned bit = 1u << unsigned(slotOf(l.tag));
    fieldsOpen_ = (eventsSeen_ & bit) == 0;
    eventsSeen_ |= bit;
    if (fieldsOpen_ && l.tag == GedCREM) rec_.setWFlags(uint16_t(rec_.wFlags() & ~PF_BURIED));
}

void IndividualsPass::labelled(const char* label, int16_t word, bool withValue) {
    const GedLine& l = g_.line;
    if (l.level != 1) return;
    notes_.paragraph(withValue ? label + (l.hasValue ? l.value : std::string()) : std::string(label));
    g_.ctx.level1 = word;
}

// The events and the lines under them; false for a tag of another kind.
bool IndividualsPass::eventLine() {
    GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool L2 = l.level == 2, hv = l.hasValue;
    const std::string& v = l.value;  // empty without a value
    const bool event = isEvent(ctx.level1);
    // Only the first record of a slot fills it; a later one is notes only.
    const bool fill = event && fieldsOpen_;
    switch (l.tag) {
        case GedBIRT: openEvent("Born: "); return true;
        case GedCHR: openEvent("Baptized: "); return true;
        case GedDEAT: openEvent("Died: "); return true;
        case GedBURI: openEvent("Buried: "); return true;
        case GedCREM: openEvent("Cremated: "); return true;
        case GedDATE:
            if (!L2 || !hv) return true;
            if (event) {
                Event e = slotOf(ctx.level1);
                // Parsed in place: the notes get the value in capitals.
                if (fill && rec_.date(e) == 0) rec_.setDate(e, ParseGedcomDate(l.value));
                notes_.continuation(l.value);
            } else {
                notes_.continuation(" " + v);
            }
            ctx.level2 = GedDATE;
            return true;
        case GedPLAC:
            if (!L2 || !hv) return true;
            if (event) {
                if (fill && rec_.place(slotOf(ctx.level1)).empty()) rec_.setPlace(slotOf(ctx.level1), v);
                notes_.continuation(" " + v);
            } else {
                notes_.continuation(" at " + v);
            }
            ctx.level2 = GedPLAC;
            return true;
        case GedSOUR:
            if (L2 && hv && fill && rec_.source(slotOf(ctx.level1)).empty()) rec_.setSource(slotOf(ctx.level1), v);
            notes_.paragraph("Source: " + v);
            ctx.level2 = GedPLAC;
            return true;
        case GedAGE:
            if (L2 && hv && (ctx.level1 == GedDEAT || ctx.level1 == GedBURI || ctx.level1 == GedCREM)) {
                int n = 0;
                size_t k = 0;
                while (k < v.size() && v[k] >= '0' && v[k] <= '9' && n < 1000) n = n * 10 + (v[k++] - '0');
                // The age is one byte; a number it cannot hold is no age.
                if (fill && rec_.wAge() == 0 && n >= 1 && n <= 255) rec_.setWAge(uint16_t(n));
                notes_.continuation(" aged " + v);
                ctx.level2 = GedPLAC;
            }
            return true;
        case GedFROM:
        case GedTO:
            if (L2) {
                notes_.continuation((l.tag == GedFROM ? " from " : " to ") + v);
                ctx.level2 = l.tag;
            }
            return true;
        case GedEVEN:
            if (l.level == 1 && hv) {
                notes_.paragraph(v);
                ctx.level1 = GedEVEN;
            }
            return true;
        case GedFAM: ctx.record = GedFAM; return true;
        default: return false;
    }
}

// The name and the person's descriptions; false for a tag of another kind.
bool IndividualsPass::descriptiveLine() {
    const GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    const std::string& v = l.value;  // empty without a value
    switch (l.tag) {
        case GedNAME:
        case GedTITL:
            if (!hv) return true;
            if (L1) {
                // A title goes into the notes only: it is not a forename.
                // The first name is the person's; later ones are notes only.
                if (l.tag == GedNAME && !named_) named_ = impname(v, rec_) == 1;
                notes_.paragraph(v);
                ctx.level1 = GedNAME;
            } else if (L2) {
                if (ctx.level1 == GedOCCU) {
                    rec_.setOccupation(v);
                    notes_.continuation(" " + v);
                } else if (ctx.level1 == GedRELI || ctx.level1 == GedRESI) {
                    notes_.continuation(v);
                } else {
                    notes_.continuation(" " + v);
                }
                ctx.level2 = GedNAME;
            }
            return true;
        case GedSEX:
            if (!hv) return true;
            if (!v.empty() && (v[0] == 'm' || v[0] == 'M')) rec_.setCSex('M');
            else if (!v.empty() && (v[0] == 'f' || v[0] == 'F')) rec_.setCSex('F');
            ctx.level1 = GedSEX;
            return true;
        case GedOCCU:
            if (!L1) return true;
            if (hv) rec_.setOccupation(v);
            notes_.paragraph("Occupation: " + v);
            ctx.level1 = GedOCCU;
            return true;
        case GedNATI: labelled("Nationality: ", GedNATI); return true;
        case GedNICK: labelled("Nickname: ", GedNICK); return true;
        case GedRELI: labelled("Religion: ", GedRELI); return true;
        case GedRESI: labelled("Residence: ", GedRESI); return true;
        case GedWILL: labelled("Will: ", GedWILL); return true;
        case GedEDUC:
            notes_.paragraph("Educated: " + v);
            ctx.level1 = GedEDUC;
            return true;
        case GedABOD: notes_.paragraph("Abode: " + v); return true;
        case GedDIV: notes_.paragraph("Divorced: " + v); return true;
        case GedCEME:
            notes_.paragraph("Cemetery: " + v);
            ctx.level3 = GedCEME;
            return true;
        default: return false;
    }
}

// Notes, addresses and the parents; false for a tag of another kind.
bool IndividualsPass::noteLine() {
    const GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    const std::string& v = l.value;  // empty without a value
    switch (l.tag) {
        case GedNOTE:
        case GedCOMM:
            if (!hv) return true;
            if (L1) {
                if (notes_.empty()) notes_.set(v);
                else notes_.paragraph(v);
                ctx.level1 = GedNOTE;
            } else if (L2) {
                notes_.continuation(" " + v);
                ctx.level2 = GedNOTE;
            }
            return true;
        case GedCO: case GedCONT: case GedDWEL: case GedLOCA: case GedORG:
        case GedPOST: case GedROAD: case GedTOWN: case GedWHER:
            if (L2 && hv && (ctx.level1 == GedNOTE || ctx.level1 == GedRESI)) {
                notes_.continuation(" " + v);
                ctx.level2 = GedCONT;
            }
            return true;
        case GedADDR:
            if (L2 && hv) {
                notes_.continuation(" " + v);
                ctx.level2 = GedADDR;
            }
            return true;
        case GedPHON:
            if (hv) notes_.continuation(" " + v);
            return true;
        case GedFATH:
        case GedMOTH:
            if (hv) {
                int parent = findref(g_, &l.value);
                if (parent == rec_.iId()) return true;  // nobody is his or her own parent
                if (l.tag == GedFATH) rec_.setIFather(int16_t(parent));
                else rec_.setIMother(int16_t(parent));
            }
            return true;
        default: return false;
    }
}

// Lines without handling of their own keep their text in the notes; a
// level-0 line never gets here.
void IndividualsPass::other() {
    const GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    if (l.tag != GedFAMC && l.tag != GedFAMS) {
        if (l.level == 1) notes_.paragraph(l.tagText);
        else if (l.level == 2 || l.level == 3) notes_.continuation(" " + l.tagText);
        if (l.hasValue) notes_.continuation(" " + l.value);
    }
    if (l.level == 1) ctx.level1 = GedOther;
    else if (l.level == 2) ctx.level2 = GedOther;
    else if (l.level == 3) ctx.level3 = GedOther;
}

}  // namespace

int16_t impindi(GedImport& g) {
    if (!scanrefs(g)) return 0;
    std::unique_ptr<RecordBuffer> hRec = newRecordBuffer();
    IndividualsPass pass(g, *hRec);
    for (bool more = g.nextLine(true); more; more = g.nextLine(false)) {
        const GedLine& l = g.line;
        if (l.tag == GedINDI && l.level != 0) continue;
        if (g.ctx.record != GedINDI && l.tag != GedINDI && l.tag != GedTRLR) continue;
        if (l.tag == GedINDI) {
            if (!pass.finish() || !pass.start()) return 0;
            g.ctx.record = GedINDI;
        } else if (l.tag == GedTRLR) {
            if (!pass.finish()) return 0;
            g.ctx.record = GedTRLR;
            return 1;
        } else {
            pass.handle();
        }
    }
    return pass.finish() ? 1 : 0;
}

}  // namespace kh
