// GEDCOM import: the families pass, which turns family records into the
// links of the data model.
#include <algorithm>
#include <cstring>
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
    bool marJulian = false, divJulian = false;
    // The text of the structure being read, and whether part of it is in no
    // field; what is, is gathered in `text` for the spouses' notes.
    std::string group, text;
    bool keep = false;
    // The tidied text of the NOTE record that is all of group, so far.
    const std::string* noteAlone = nullptr;
    void flush() {
        std::string t = !keep || textFull() ? std::string() : noteAlone ? *noteAlone : NotesText::tidy(group);
        noteAlone = nullptr;
        if (!t.empty()) {
            if (!text.empty()) text += "\r\n\r\n";
            // No more than the notes hold: only the start of it can reach them.
            text.append(t, 0, kMaxNotesLength - std::min(text.size(), kMaxNotesLength));
        }
        group.clear();
        keep = false;
    }
    bool textFull() const { return text.size() >= kMaxNotesLength; }
    // A MARR or DIV after the first of its kind: for the notes only.
    std::vector<std::pair<int16_t, FamilyEvent>> later;
    FamilyEvent* target = nullptr;  // the later event being read
    std::string* page = nullptr;    // the source a PAGE line gives
    // GEDCOM 7: the end of a level-1 note's text in `group` (npos outside
    // one), and whether the latest level-2 line was an event's DATE.
    size_t noteEnd = std::string::npos;
    bool dateLine = false;
    int exidLevel = -1;  // the level of the EXID whose TYPE may follow
};

// The ASCII letters of a and b are equal, case aside.
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

// The notes of a record in its buffer, without a copy.
std::string_view notesOf(const RecordBuffer& b) {
    const char* p = reinterpret_cast<const char*>(b.bytes.data()) + rec::szNotes;
    return std::string_view(p, strnlen(p, kMaxNotesLength + 1));
}

// Each text not empty as a paragraph of the notes; the notes are not
// touched when there is none. Sets the record's length either way.
void addToNotes(RecordBuffer& b, const std::vector<std::string>& texts) {
    PersonRecord r(b);
    if (std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return !t.empty(); })) {
        NotesText notes;
        notes.set(notesOf(b));
        for (const std::string& t : texts)
            if (!t.empty()) notes.paragraph(t);
        r.setNotes(notes.text());
    }
    r.setILength(int16_t(kPersonLengthBase + notesOf(b).size()));
}

class FamiliesPass {
public:
    explicit FamiliesPass(GedImport& g) : g_(g) { chooseBirthFamilies(); }

    // false on an allocation failure, which ends the pass.
    bool handle();
    // The lines of GEDCOM 7 that GEDCOM 5 does not have; false for another line.
    bool version7Line();
    // Finishes the pending family (both spouses given) and clears the state.
    bool finish();

private:
    int spouse(const std::string& value) {
        int id = refOf(value);
        return g_.c.livePerson(id) ? id : 0;
    }
    // The PersonId the current line points to: looked up by the scan for
    // the birth families, all in one go while the identifier table is in
    // the cache.
    int refOf(const std::string& value) const {
        const size_t at = g_.nextCached - 1;
        return at < refAt_.size() && refAt_[at] >= 0 ? refAt_[at] : findref(g_, &value);
    }
    bool linkChild(int child);
    // Reads person id, lets change alter the record and gather texts for its
    // notes, and writes it back with the length of its notes (writeFailed in
    // a box when that fails); false when the record cannot be read.
    template <class Change>
    bool rewrite(int id, const char* writeFailed, Change change) {
        RecordBuffer& buf = fresh();
        const bool ok = g_.records.read(buf, id);
        used();
        if (!ok) return false;
        PersonRecord r(buf);
        std::vector<std::string> add;
        change(r, add);
        addToNotes(buf, add);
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
        std::memset(buf_->bytes.data(), 0, std::min(dirty_, kRecordBufferSize));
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
    std::vector<int> refAt_;        // the PersonId of a CHIL, HUSB or WIFE line, by line (-1: none)
};

void FamiliesPass::chooseBirthFamilies() {
    const size_t n = size_t(g_.giGedIndis) + 1;
    // First only which children more than one family lists: for the
    // others the family is the one there is.
    std::vector<int> first(n, 0);
    std::vector<char> several(n, 0);
    bool any = false;
    int fam = 0;
    bool inFam = false;
    refAt_.assign(g_.lines.size(), -1);
    for (size_t at = 0; at < g_.lines.size(); ++at) {
        const GedImport::CachedLine& k = g_.lines[at];
        if (!k.parsed) continue;
        if (k.tag == GedTRLR) break;
        if (k.level == 0) {
            inFam = k.tag == GedFAM;
            fam += inFam;
        } else if (inFam && k.level == 1 && (k.tag == GedHUSB || k.tag == GedWIFE) && k.hasValue) {
            refAt_[at] = findref(g_, g_.value(k));
        } else if (inFam && k.level == 1 && k.tag == GedCHIL && k.hasValue) {
            int child = findref(g_, g_.value(k));
            refAt_[at] = child;
            if (child <= 0 || size_t(child) >= n) continue;
            if (!first[size_t(child)])
                first[size_t(child)] = fam;
            else if (first[size_t(child)] != fam)
                several[size_t(child)] = 1, any = true;
        }
    }
    birthFamily_.assign(n, 0);
    if (!any) return;

    std::unordered_map<std::string_view, int> famIndex;  // the first FAM of an identifier
    std::unordered_map<int, std::vector<int>> listedIn;
    std::vector<std::string_view> preferred(n);
    // The FAMC lines of the individual being read, with their PEDI values.
    std::vector<std::pair<std::string_view, std::string_view>> famcs;
    int indi = 0;
    fam = 0;
    auto resolve = [&] {
        if (indi > 0 && size_t(indi) < n && !famcs.empty()) {
            preferred[size_t(indi)] = famcs.front().first;
            for (const auto& [fid, pedi] : famcs)
                if (pedi.empty() || sameWord(pedi, "birth")) {
                    preferred[size_t(indi)] = fid;
                    break;
                }
        }
        famcs.clear();
    };
    bool inIndi = false, inFamc = false;
    inFam = false;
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
        if (inIndi && size_t(indi) < n && several[size_t(indi)]) {
            if (k.level == 1) inFamc = k.tag == GedFAMC && k.hasValue;
            if (k.level == 1 && inFamc)
                famcs.emplace_back(g_.value(k), std::string_view());
            else if (inFamc && k.level == 2 && g_.tagText(k) == "PEDI")
                famcs.back().second = g_.value(k);
        } else if (inFam && k.level == 1 && k.tag == GedCHIL && k.hasValue) {
            int child = refAt_[size_t(&k - g_.lines.data())];
            if (child > 0 && size_t(child) < n && several[size_t(child)]) listedIn[child].push_back(fam);
        }
    }
    if (inIndi) resolve();
    for (auto& [child, in] : listedIn) {
        birthFamily_[size_t(child)] = first[size_t(child)];
        auto it = preferred[size_t(child)].empty() ? famIndex.end() : famIndex.find(preferred[size_t(child)]);
        if (it != famIndex.end() && std::find(in.begin(), in.end(), it->second) != in.end())
            birthFamily_[size_t(child)] = it->second;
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
    if (L1) {
        f_.flush();
        ctx.level1 = GedOther, f_.target = nullptr;
        f_.noteEnd = std::string::npos;
    } else {
        f_.noteAlone = nullptr;  // the line may add to the structure's text
    }
    if (l.level <= 2) f_.page = nullptr, f_.dateLine = false;
    if (l.level <= f_.exidLevel) f_.exidLevel = -1;
    const bool event = ctx.level1 == GedMARR || ctx.level1 == GedDIV;
    const bool first = event && !f_.target;
    switch (l.tag) {
        case GedHUSB:
        case GedWIFE:
            if (L1 && hv) {
                int& who = l.tag == GedHUSB ? f_.husband : f_.wife;
                who = spouse(l.value);
                if (who) ctx.level1 = l.tag;
                return true;
            }
            break;
        case GedMARR:
        case GedDIV:
            if (L1) {
                ctx.level1 = l.tag;
                // The first marriage (and divorce) of a family fills the fields.
                bool& seen = l.tag == GedMARR ? f_.marSeen : f_.divSeen;
                if (seen) f_.target = &f_.later.emplace_back(l.tag, FamilyEvent{}).second;
                seen = true;
                f_.group = l.tag == GedMARR ? "Married:" : "Divorced:";
                if (hv) f_.group += " " + l.value;
                return true;
            }
            break;
        case GedDATE:
            if (L2 && !hv && event && g_.version7) {
                f_.dateLine = true;  // GEDCOM 7: no date, only its PHRASE
                return true;
            }
            if (L2 && hv && event) {
                bool julian = false;
                DateValue d = dayWithoutMonth(ParseGedcomDate(l.value, &julian));
                (f_.target ? f_.target->date : ctx.level1 == GedMARR ? f_.marDate : f_.divDate) = d;
                if (first) (ctx.level1 == GedMARR ? f_.marJulian : f_.divJulian) = julian;
                char text[64];
                size_t n = gedcomDateWords(d, julian, text);
                if (!n || !sameDateText(l.value, std::string_view(text, n))) f_.keep = true;
                f_.group += " " + l.value;
                ctx.level2 = GedDATE;
                f_.dateLine = true;
                return true;
            }
            break;
        case GedPLAC:
        case GedSOUR:
            if (L2 && hv && event) {
                const size_t width = l.tag == GedPLAC ? 25 : 15;
                std::string& field = f_.target               ? (l.tag == GedPLAC ? f_.target->place : f_.target->source)
                                     : ctx.level1 == GedMARR ? (l.tag == GedPLAC ? f_.marPlace : f_.marSource)
                                                             : (l.tag == GedPLAC ? f_.divPlace : f_.divSource);
                // GEDCOM 7: a citation of no source record, its text in PAGE.
                if (l.tag == GedSOUR && l.value == "VOID") {
                    f_.page = &field;
                    ctx.level2 = GedPLAC;
                    return true;
                }
                const std::string& text = l.tag == GedSOUR ? g_.citedSource(l.value) : l.value;
                field = fitField(text, width);
                if (text.size() > width) f_.keep = true;
                f_.group += (l.tag == GedPLAC ? " " : " Source: ") + text;
                ctx.level2 = GedPLAC;
                return true;
            }
            break;
        case GedCHIL:
            if (L1 && hv) {
                if (!f_.husband && !f_.wife) return true;
                ctx.level1 = GedCHIL;
                return linkChild(refOf(l.value));
            }
            break;
        case GedINDI: ctx.record = GedINDI; return true;
        case GedFAM:
            if (!finish()) return false;
            ctx.record = GedFAM;
            return true;
        default: break;
    }
    if (l.level == 3 && f_.page && l.tagText == "PAGE" && hv) {
        *f_.page = fitField(l.value, 15);
        if (l.value.size() > 15) f_.keep = true;
        f_.group += " Source: " + l.value;
        f_.page = nullptr;
        return true;
    }
    if (g_.version7 && l.tag == 0 && hv && version7Line()) return true;
    // Whatever else the family says goes to the spouses' notes.
    if (L1 && l.tag == GedNOTE && hv) {
        if (!f_.textFull()) {
            f_.group = g_.noteText(l.value);
            if (const GedImport::NoteRecord* r = g_.noteRecord(l.value)) f_.noteAlone = &r->tidied;
        }
        f_.keep = true;
        f_.noteEnd = f_.group.size();
        return true;
    }
    if (L1)
        f_.group = l.tagText;
    else
        f_.group += (l.tag == GedCONT ? "\r\n" : l.tag == GedCONC ? "" : " " + l.tagText + (hv ? " " : ""));
    if (hv) f_.group += (L1 ? " " : "") + l.value;
    f_.keep = true;
    if (L2 && (l.tag == GedCONT || l.tag == GedCONC) && f_.noteEnd != std::string::npos) f_.noteEnd = f_.group.size();
    return true;
}

bool FamiliesPass::version7Line() {
    const GedLine& l = g_.line;
    const std::string& v = l.value;
    const std::string_view tag = l.tagText;
    if (tag == "SNOTE") {
        // A shared note: the text of its record. @VOID@ is no note.
        if (v == "VOID") return true;
        auto it = g_.noteRecords.find(v);
        if (it == g_.noteRecords.end()) return false;
        if (l.level == 1)
            f_.group = it->second.form;
        else
            f_.group += " " + it->second.form;
        f_.keep = true;
        return true;
    }
    if (tag == "MIME" && l.level == 2 && f_.noteEnd != std::string::npos) {
        if (isHtmlMediaType(v) && f_.noteEnd <= f_.group.size()) {
            std::string plain = htmlToText(std::string_view(f_.group).substr(0, f_.noteEnd), &g_.replaced);
            f_.group.replace(0, f_.noteEnd, plain);
            f_.noteEnd = plain.size();
        }
        return true;
    }
    if (tag == "PHRASE" && l.level == 3 && f_.dateLine) {
        f_.group += (f_.group.empty() || f_.group.back() == ' ' ? "(" : " (") + v + ")";
        f_.keep = true;
        return true;
    }
    if (const char* label = identifierLabel(tag)) {
        f_.group += (l.level == 1 ? std::string(label) : " " + std::string(label)) + v;
        f_.keep = true;
        if (tag == "EXID") f_.exidLevel = l.level;
        return true;
    }
    if (tag == "TYPE" && l.level >= 2 && f_.exidLevel == l.level - 1) {
        f_.group += " (" + v + ")";
        return true;
    }
    return false;
}

bool FamiliesPass::linkChild(int child) {
    if (!g_.c.validId(child)) return true;
    // Nobody is his or her own parent.
    if (child == f_.husband || child == f_.wife) return true;
    // Another family is the child's birth family.
    if (size_t(child) < birthFamily_.size() && birthFamily_[size_t(child)] && birthFamily_[size_t(child)] != family_)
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
        s += sentence(tag == GedMARR  ? "Marriage to ("
                      : husbandsNotes ? "Divorce ("
                                      : "Divorce from (",
                      spouseId, e.date, e.place, e.source);
    return s;
}

bool FamiliesPass::finish() {
    f_.flush();
    FamilyState f = std::move(f_);
    f_ = FamilyState{};
    if (f.husband == f.wife) f.wife = 0;  // a person married to himself or herself is not a family
    if (!f.husband || !f.wife) {
        // The text of a family with one spouse goes to that spouse's notes.
        int one = f.husband ? f.husband : f.wife;
        if (one && !f.text.empty()) {
            RecordBuffer& buf = fresh();
            bool ok = g_.records.read(buf, one);
            used();
            if (!ok) return true;
            addToNotes(buf, {f.text});
            used();
            g_.records.write(buf, one);
        }
        return true;
    }
    Collection& c = g_.c;
    const bool first = c.entry(f.wife).iWifeSlot == 0;
    // A later marriage of either goes into the notes only.
    int n = 0;
    const bool husbandRead = rewrite(f.husband, msg::kCannotWriteHusband, [&](PersonRecord& h, auto& add) {
        if (first) {
            n = h.iWifeSlot() + 1;
            h.setIWifeSlot(int16_t(n));
        } else {
            // A marriage without a date, place or source adds nothing.
            add.push_back(sentence("Marriage to (", f.wife, f.marDate, f.marPlace, f.marSource) +
                          sentence("Divorce (", f.wife, f.divDate, f.divPlace, f.divSource));
        }
        add.push_back(laterSentences(true, f));
    });
    if (!husbandRead) return true;
    const bool wifeRead = rewrite(f.wife, msg::kCannotWriteWife, [&](PersonRecord& w, auto& add) {
        if (first) {
            w.setIHusband(int16_t(f.husband));
            w.setIWifeSlot(int16_t(n));
            w.setDate(Event::Marriage, f.marDate);
            w.setJulian(Event::Marriage, f.marJulian && f.marDate);
            w.setJulian(Event::Divorce, f.divJulian && f.divDate);
            w.setPlace(Event::Marriage, f.marPlace);
            w.setSource(Event::Marriage, f.marSource);
            w.setDate(Event::Divorce, f.divDate);
            w.setPlace(Event::Divorce, f.divPlace);
            w.setSource(Event::Divorce, f.divSource);
        } else {
            add.push_back(sentence("Marriage to (", f.husband, f.marDate, f.marPlace, f.marSource) +
                          sentence("Divorce from (", f.husband, f.divDate, f.divPlace, f.divSource));
        }
        add.push_back(laterSentences(false, f));
        // What the family says beyond its fields is the wife's to keep.
        add.push_back(f.text);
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
        // Outside a family the lines of a record change nothing.
        if (g.ctx.record != GedFAM) g.skipToRecord();
    }
    return pass.finish() ? 1 : 0;
}

}  // namespace kh
