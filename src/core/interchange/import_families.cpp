// GEDCOM import: the families pass, which turns family records into the
// links of the data model.
#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dates/date.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

struct FamilyEvent {
    DateValue date = 0;
    std::string place, source;
};

struct FamilyState {
    int husband = 0, wife = 0;
    DateValue marDate = 0, divDate = 0;
    std::string marPlace, divPlace, marSource, divSource;
    bool marSeen = false, divSeen = false;
    // A MARR or DIV after the first of its kind: for the notes only.
    std::vector<std::pair<int16_t, FamilyEvent>> later;
    FamilyEvent* target = nullptr;  // the later event being read
};

// The ASCII letters of a and b are equal, case aside.
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

class FamiliesPass {
public:
    explicit FamiliesPass(GedImport& g) : g_(g) { chooseBirthFamilies(); }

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
    // Reads person id, lets change alter the record and its notes and writes
    // it back with the length of its notes (writeFailed in a box when that
    // fails); false when the record cannot be read.
    template <class Change>
    bool rewrite(int id, const char* writeFailed, Change change) {
        RecordBuffer& buf = fresh();
        const bool ok = g_.records.read(buf, id);
        used();
        if (!ok) return false;
        PersonRecord r(buf);
        NotesText notes;
        notes.set(r.notes());
        change(r, notes);
        r.setNotes(notes.text());
        r.setLengthFromNotes(kPersonLengthBase);
        used();
        if (!g_.records.write(buf, id)) g_.ui.messageBox(writeFailed, kAppCaption, MsgIcon::None, MsgButtons::Ok);
        return true;
    }
    // Each child's parents come from one family: the one whose FAMC has PEDI
    // birth or no PEDI, else its first FAMC, else the first that lists it.
    void chooseBirthFamilies();
    std::string laterSentences(bool husbandsNotes, const FamilyState& f);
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
    int family_ = 0;                // the ordinal of the current FAM record
    std::vector<int> birthFamily_;  // by PersonId: 0 for any family
};

void FamiliesPass::chooseBirthFamilies() {
    const size_t n = size_t(g_.giGedIndis) + 1;
    std::unordered_map<std::string_view, int> famIndex;  // the first FAM of an identifier
    std::vector<std::vector<int>> listedIn(n);
    std::vector<std::string_view> preferred(n);
    // The FAMC lines of the individual being read, with their PEDI values.
    std::vector<std::pair<std::string_view, std::string_view>> famcs;
    int indi = 0, fam = 0;
    auto resolve = [&] {
        if (indi <= 0 || size_t(indi) >= n || famcs.empty()) return;
        preferred[size_t(indi)] = famcs.front().first;
        for (const auto& [id, pedi] : famcs)
            if (pedi.empty() || sameWord(pedi, "birth")) {
                preferred[size_t(indi)] = id;
                break;
            }
        famcs.clear();
    };
    bool inIndi = false, inFam = false, inFamc = false;
    for (const GedImport::CachedLine& k : g_.lines) {
        if (!k.parsed) continue;
        if (k.tag == GedTRLR) break;
        if (k.level == 0) {
            if (inIndi) resolve();
            inIndi = k.tag == GedINDI;
            inFam = k.tag == GedFAM;
            if (inIndi) ++indi;
            if (inFam) famIndex.emplace(g_.value(k), ++fam);
            continue;
        }
        if (inIndi) {
            if (k.level == 1) inFamc = k.tag == GedFAMC && k.hasValue;
            if (k.level == 1 && inFamc) famcs.emplace_back(g_.value(k), std::string_view());
            else if (inFamc && k.level == 2 && g_.tagText(k) == "PEDI") famcs.back().second = g_.value(k);
        } else if (inFam && k.level == 1 && k.tag == GedCHIL && k.hasValue) {
            std::string id(g_.value(k));
            int child = findref(g_, &id);
            if (child > 0 && size_t(child) < n) listedIn[size_t(child)].push_back(fam);
        }
    }
    if (inIndi) resolve();
    birthFamily_.assign(n, 0);
    for (size_t child = 1; child < n; ++child) {
        const std::vector<int>& in = listedIn[child];
        if (in.empty()) continue;
        birthFamily_[child] = in.front();
        auto it = preferred[child].empty() ? famIndex.end() : famIndex.find(preferred[child]);
        if (it != famIndex.end() && std::find(in.begin(), in.end(), it->second) != in.end())
            birthFamily_[child] = it->second;
    }
}

bool FamiliesPass::handle() {
    GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool inFamily = ctx.record == GedFAM;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    if (l.level == 0) {
        // Every level-0 line ends the family before it, whatever record follows.
        if (!finish()) return false;
        ctx.record = l.tag == GedFAM ? GedFAM : l.tag == GedINDI ? GedINDI : GedOther;
        if (l.tag == GedFAM) ++family_;
        return true;
    }
    if (!inFamily) {
        if (l.tag == GedINDI) ctx.record = GedINDI;
        return true;
    }
    // A level-1 line ends the event before it, whatever its tag.
    if (L1) ctx.level1 = GedOther, f_.target = nullptr;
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
            if (L1) {
                ctx.level1 = l.tag;
                // The first marriage (and divorce) of a family fills the fields.
                bool& seen = l.tag == GedMARR ? f_.marSeen : f_.divSeen;
                if (seen) f_.target = &f_.later.emplace_back(l.tag, FamilyEvent{}).second;
                seen = true;
            }
            return true;
        case GedDATE:
            if (L2 && hv && (ctx.level1 == GedMARR || ctx.level1 == GedDIV)) {
                (f_.target ? f_.target->date : ctx.level1 == GedMARR ? f_.marDate : f_.divDate) =
                    ParseGedcomDate(l.value);
                ctx.level2 = GedDATE;
            }
            return true;
        case GedPLAC:
            if (L2 && hv && (ctx.level1 == GedMARR || ctx.level1 == GedDIV)) {
                (f_.target ? f_.target->place : ctx.level1 == GedMARR ? f_.marPlace : f_.divPlace) =
                    l.value.substr(0, 25);
                ctx.level2 = GedPLAC;
            }
            return true;
        case GedSOUR:
            if (L2 && hv && (ctx.level1 == GedMARR || ctx.level1 == GedDIV)) {
                (f_.target ? f_.target->source : ctx.level1 == GedMARR ? f_.marSource : f_.divSource) =
                    l.value.substr(0, 15);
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
        default: return true;
    }
}

bool FamiliesPass::linkChild(const std::string& value) {
    int child = findref(g_, &value);
    if (!g_.c.validId(child)) return true;
    // Nobody is his or her own parent.
    if (child == f_.husband || child == f_.wife) return true;
    // Another family is the child's birth family.
    if (size_t(child) < birthFamily_.size() && birthFamily_[size_t(child)] &&
        birthFamily_[size_t(child)] != family_)
        return true;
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

std::string FamiliesPass::laterSentences(bool husbandsNotes, const FamilyState& f) {
    std::string s;
    int spouseId = husbandsNotes ? f.wife : f.husband;
    for (const auto& [tag, e] : f.later)
        s += sentence(tag == GedMARR ? "Marriage to (" : husbandsNotes ? "Divorce (" : "Divorce from (", spouseId,
                      e.date, e.place, e.source);
    return s;
}

bool FamiliesPass::finish() {
    FamilyState f = std::move(f_);
    f_ = FamilyState{};
    // A person married to himself or herself is not a family.
    if (!f.husband || !f.wife || f.husband == f.wife) return true;
    Collection& c = g_.c;
    const bool first = c.entry(f.wife).iWifeSlot == 0;
    // A later marriage of either goes into the notes only.
    int n = 0;
    const bool husbandRead = rewrite(f.husband, msg::kCannotWriteHusband, [&](PersonRecord& h, NotesText& notes) {
        if (first) {
            n = h.iWifeSlot() + 1;
            h.setIWifeSlot(int16_t(n));
        } else {
            notes.paragraph(sentence("Marriage to (", f.wife, f.marDate, f.marPlace, f.marSource) +
                            sentence("Divorce (", f.wife, f.divDate, f.divPlace, f.divSource));
        }
        if (std::string later = laterSentences(true, f); !later.empty()) notes.paragraph(later);
    });
    if (!husbandRead) return true;
    const bool wifeRead = rewrite(f.wife, msg::kCannotWriteWife, [&](PersonRecord& w, NotesText& notes) {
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
            notes.paragraph(sentence("Marriage to (", f.husband, f.marDate, f.marPlace, f.marSource) +
                            sentence("Divorce from (", f.husband, f.divDate, f.divPlace, f.divSource));
        }
        if (std::string later = laterSentences(false, f); !later.empty()) notes.paragraph(later);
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
    g_.progress.number(3, ++linked_);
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
