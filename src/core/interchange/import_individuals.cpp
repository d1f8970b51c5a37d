// GEDCOM import: the header pass and the individuals pass.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "core/dates/date.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

std::string cut(std::string_view s, size_t n) { return fitField(s, n); }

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
    // Our own export's header says nothing about the family: only its notes
    // are read back, so that a round trip adds nothing to them.
    bool own = false;
    int noteLevel = -1;       // the level of the note being read, -1 outside one
    size_t noteStart = 0;     // where its text stands in the notes
    bool sharedNote = false;  // in a GEDCOM 7 shared note: its text is where it is used
    for (size_t k = g.nextCached; k < g.lines.size(); ++k) {
        const GedImport::CachedLine& cl = g.lines[k];
        if (!cl.parsed) continue;
        if (cl.level == 0) break;
        if (cl.level == 1 && cl.tag == GedSOUR) {
            own = cl.hasValue && g.value(cl) == "Kinhaven";
            break;
        }
    }
    while (g.nextLine(false)) {
        const GedLine& l = g.line;
        if (l.level == 0 && (l.tag == GedINDI || l.tag == GedFAM)) break;
        const std::string v = l.hasValue ? l.value : std::string();
        if (l.level == 0) sharedNote = g.version7 && v.substr(0, 5) == "SNOTE" && (v.size() == 5 || v[5] == ' ');
        if (sharedNote) continue;
        const bool inNote = noteLevel >= 0 && l.level > noteLevel;
        if (!inNote) noteLevel = -1;
        if (g.version7 && l.tag == 0 && l.hasValue) {
            if (inNote && l.level == noteLevel + 1 && l.tagText == "MIME") {
                if (isHtmlMediaType(v) && noteStart <= notes.text().size()) {
                    std::string t = notes.text();
                    t.replace(noteStart, std::string::npos,
                              htmlToText(std::string_view(t).substr(noteStart), &g.replaced));
                    notes.set(t);
                }
                continue;
            }
            if (l.tagText == "SNOTE") {
                auto it = g.noteRecords.find(v);
                if (it != g.noteRecords.end()) {
                    if (notes.empty())
                        notes.set(it->second.text);
                    else
                        notes.paragraph(it->second.text);
                }
                continue;
            }
        }
        if (own && !inNote && l.tag != GedNOTE && l.tag != GedCOMM) continue;
        switch (l.tag) {
            case GedSUBM:
                if (l.level == 0) notes.paragraph("Submitted by: ");
                break;
            case GedCONT:
            case GedCONC:
                // In a note, CONT is a new line and CONC goes on with it.
                if (inNote)
                    notes.continuation(l.tag == GedCONT ? "\r\n" + v : v);
                else if (l.hasValue)
                    notes.continuation(" " + v);
                break;
            case GedNAME:
            case GedADDR:
                if (l.hasValue) notes.continuation(" " + v);
                break;
            case GedNOTE:
            case GedCOMM:
                if (l.hasValue || l.level > 0) {
                    noteStart = notes.empty() ? 0 : notes.text().size() + 4;  // after the empty line
                    if (notes.empty())
                        notes.set(v);
                    else
                        notes.paragraph(v);
                    noteLevel = l.level;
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
    for (const std::string& id : g.unreferencedNotes) notes.paragraph(g.noteRecords[id].text);
    FamilyRecord fam(*hRec);
    fam.setNotes(NotesText::tidy(notes.text()));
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

// The next word of a DATE value as the export would write it: capitals, no
// leading zeros, no at-signs; a Gregorian escape is no word.
bool nextDateWord(std::string_view s, size_t& p, std::string& w) {
    while (true) {
        while (p < s.size() && s[p] == ' ') ++p;
        if (p >= s.size()) return false;
        size_t e = p;
        while (e < s.size() && s[e] != ' ') ++e;
        w.clear();
        for (size_t i = p; i < e; ++i) {
            char ch = s[i];
            if (ch == '@') continue;
            w += (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
        }
        p = e;
        if (w == "#DGREGORIAN" || w == "GREGORIAN") continue;
        if (w == "JULIAN") w = "#DJULIAN";
        size_t z = 0;
        while (z + 1 < w.size() && w[z] == '0' && w[z + 1] >= '0' && w[z + 1] <= '9') ++z;
        w.erase(0, z);
        return true;
    }
}

}  // namespace

size_t gedcomDateWords(DateValue v, bool julian, char* out) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const int code = dateDay(v), month = dateMonth(v), year = dateYear(v);
    if (!datePresent(v) || year < 1 || year > 9999) return 0;
    char* p = out;
    auto put = [&p](std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    };
    auto num = [&p](int n) {
        char d[8];
        int k = 0;
        do d[k++] = char('0' + n % 10), n /= 10;
        while (n);
        while (k) *p++ = d[--k];
    };
    auto cal = [&] {
        if (julian) put("@#DJULIAN@ ");
    };
    switch (code) {
        case DateAfter:
            put("AFT ");
            cal();
            num(year);
            return size_t(p - out);
        case DateBefore:
            put("BEF ");
            cal();
            num(year);
            return size_t(p - out);
        case DateCirca:
            put("ABT ");
            cal();
            num(year);
            return size_t(p - out);
        case DateQuarter:
            if (month < 1 || month > 4) return 0;
            put("BET ");
            cal();
            put(kMonths[3 * month - 3]);
            put(" ");
            num(year);
            put(" AND ");
            cal();
            put(kMonths[3 * month - 1]);
            put(" ");
            num(year);
            return size_t(p - out);
        default: break;
    }
    if (code > 31 || month > 12) return 0;
    cal();
    if (month) {
        if (code) num(code), put(" ");
        put(kMonths[month - 1]);
        put(" ");
    }
    num(year);
    return size_t(p - out);
}

bool sameDateText(std::string_view a, std::string_view b) {
    if (a == b) return true;  // the usual case, and the cheap one
    std::string wa, wb;
    size_t pa = 0, pb = 0;
    while (true) {
        bool ha = nextDateWord(a, pa, wa), hb = nextDateWord(b, pb, wb);
        if (ha != hb) return false;
        if (!ha) return true;
        if (wa != wb) return false;
    }
}

namespace {

// Name pieces (GIVN, SURN) are lists with commas; case aside, the same words.
bool samePieces(std::string_view piece, std::string_view field) {
    auto norm = [](std::string_view t) {
        std::string out;
        for (char ch : t) {
            char c = ch == ',' ? ' ' : char(std::toupper(uint8_t(ch)));
            if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
            out += c;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    return norm(piece) == norm(field);
}

// An age as the export writes it: a number, then d, w or m (y for years).
bool readAge(std::string_view v, uint16_t& age) {
    size_t k = 0;
    int n = 0;
    while (k < v.size() && v[k] >= '0' && v[k] <= '9' && n < 1000) n = n * 10 + (v[k++] - '0');
    if (k == 0 || n < 1 || n > 255) return false;
    char unit = k < v.size() ? char(v[k] | 0x20) : 'y';
    if (k + 1 < v.size() || (unit != 'y' && unit != 'd' && unit != 'w' && unit != 'm')) return false;
    age = uint16_t(n | (unit == 'y' ? 0 : (unit << 8)));
    return true;
}

class IndividualsPass {
public:
    explicit IndividualsPass(GedImport& g, RecordBuffer& buf) : g_(g), buf_(buf), rec_(buf) {}

    // Stores the open person; false when it could not be stored.
    bool finish() {
        if (rec_.iId() <= 0) return true;
        flush();
        int id = rec_.iId();
        rec_.setNotes(notes_.text());
        // The notes are at most what a record holds: their length is known.
        rec_.setILength(int16_t(kPersonLengthBase + notes_.text().size()));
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
        std::memset(buf_.bytes.data(), 0, std::min(used, kRecordBufferSize));
        notes_.clear();
        group_.clear();
        noteAlone_ = nullptr;
        keep_ = stored_ = eventGroup_ = nameGroup_ = false;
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
    // Ends the structure being read: its text goes to the notes when part
    // of it is in no field.
    void flush();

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
    // descriptions of the person, the notes and parents, and every other
    // line; each returns false for a line it does not take.
    bool eventLine();
    bool descriptiveLine();
    bool noteLine();
    void other();
    // A level-1 line that opens a paragraph under a label; false at another level.
    bool labelled(const char* label, int16_t word, bool withValue = true);

    // The text of the structure being read, as the notes would hold it;
    // none once the notes are full, when it could add nothing.
    void paragraph(std::string_view s) {
        noteAlone_ = nullptr;
        if (notesFull()) return;
        if (!group_.empty()) group_ += "\r\n\r\n";
        group_ += s;
    }
    void continuation(std::string_view s) {
        noteAlone_ = nullptr;
        if (!notesFull()) group_ += s;
    }
    bool notesFull() const { return notes_.text().size() >= kMaxNotesLength; }
    // The line's text is in no field: the structure goes to the notes.
    void keep() { keep_ = true; }
    bool wholeDate(const std::string& value, DateValue v, bool julian) const {
        char text[64];
        size_t n = gedcomDateWords(v, julian, text);
        return n && sameDateText(value, std::string_view(text, n));
    }
    // The name fields give the NAME value back.
    bool wholeName(std::string_view value) const;
    // The forename and middle name as one given name.
    std::string trimmedGiven() const {
        std::string m = rec_.middle();
        return m.empty() ? rec_.forename() : rec_.forename() + " " + m;
    }

    GedImport& g_;
    RecordBuffer& buf_;
    PersonRecord rec_;
    NotesText notes_;
    std::string group_;
    // The tidied text of the NOTE record that is all of group_, so far.
    const std::string* noteAlone_ = nullptr;
    bool keep_ = false;        // the structure holds text that no field holds
    bool stored_ = false;      // the structure filled a field
    bool eventGroup_ = false;  // the structure is an event
    bool nameGroup_ = false;   // the structure is the NAME that gave the fields
    bool named_ = false;       // the first NAME gave the name fields
    unsigned eventsSeen_ = 0;  // the slots an event record has opened, by bit
    bool fieldsOpen_ = false;  // the current event is the first of its slot
    int pageFor_ = 0;          // 1 + the slot whose source a PAGE line gives
    // GEDCOM 7: what the latest line of each level was, for the lines under
    // it (a date's PHRASE, a note's MIME, an EXID's TYPE).
    enum Kind : uint8_t { KindOther, KindDate, KindNote, KindExid };
    static constexpr int kKindLevels = 8;
    Kind kindAt_[kKindLevels] = {};
    Kind parentKind() const {
        const int lv = g_.line.level;
        return lv >= 1 && lv <= kKindLevels ? kindAt_[lv - 1] : KindOther;
    }
    void setKind(Kind k) {
        if (g_.line.level >= 0 && g_.line.level < kKindLevels) kindAt_[g_.line.level] = k;
    }
    // Where the text of the latest note stands in group_.
    size_t noteStart_ = 0, noteEnd_ = 0;
    void noteAt(size_t length) {
        noteEnd_ = group_.size();
        // Nothing was added once the notes are full.
        noteStart_ = noteEnd_ - std::min(length, noteEnd_);
        setKind(KindNote);
    }
    // The lines of GEDCOM 7 that GEDCOM 5 does not have; false for another line.
    bool version7Line();
};

void IndividualsPass::flush() {
    // An event that filled no field ("1 DEAT Y") is kept as the fact it is.
    if (eventGroup_ && !stored_) keep_ = true;
    if (keep_) {
        std::string t = noteAlone_ ? *noteAlone_ : NotesText::tidy(group_);
        if (!t.empty()) notes_.paragraph(t);
    }
    noteAlone_ = nullptr;
    group_.clear();
    keep_ = stored_ = eventGroup_ = nameGroup_ = false;
}

bool IndividualsPass::wholeName(std::string_view value) const {
    // The fields as they stand in the record, without a copy.
    auto field = [this](size_t off) {
        const char* p = reinterpret_cast<const char*>(buf_.bytes.data()) + off;
        return std::string_view(p, strnlen(p, rec::kNameWidth - 1));
    };
    std::string_view fore = field(rec::szForename), middle = field(rec::szMiddle), sur = field(rec::szSurname);
    if (fore == "?") fore = {};
    if (sur == "?") sur = {};
    // The value is what the fields give back, blanks and control characters
    // apart: [forename [middle]] [/surname/].
    std::string_view v = value;
    auto blanks = [&v] {
        size_t k = 0;
        while (k < v.size() && uint8_t(v[k]) <= 32) ++k;
        v.remove_prefix(k);
        return k;
    };
    auto take = [&v](std::string_view piece) {
        if (v.substr(0, piece.size()) != piece) return false;
        v.remove_prefix(piece.size());
        return true;
    };
    blanks();
    if (!take(fore)) return false;
    if (!middle.empty() && !((fore.empty() || blanks()) && take(middle))) return false;
    blanks();
    if (v.empty()) return sur.empty();
    if (!take("/")) return false;
    blanks();
    if (!take(sur)) return false;
    blanks();
    if (!take("/")) return false;
    blanks();
    return v.empty();
}

void IndividualsPass::handle() {
    const GedLine& l = g_.line;
    if (l.level == 0 && l.tag != GedFAM) {
        // Any other record ends the individual part, even one whose tag has
        // rows of its own (a level-0 NOTE): its lines are not this person's.
        flush();
        g_.ctx.record = GedOther;
        return;
    }
    // A level-1 line ends the structure before it, also one that has no
    // handling of its own: the lines under it are not the event's.
    if (l.level <= 1) {
        flush();
        g_.ctx.level1 = GedOther;
    } else {
        noteAlone_ = nullptr;  // the line may change the structure's text
    }
    if (l.level <= 2) pageFor_ = 0;
    setKind(KindOther);
    if (g_.version7 && version7Line()) return;
    if (!eventLine() && !descriptiveLine() && !noteLine()) other();
}

bool IndividualsPass::labelled(const char* label, int16_t word, bool withValue) {
    const GedLine& l = g_.line;
    if (l.level != 1) return false;
    paragraph(withValue ? label + (l.hasValue ? l.value : std::string()) : std::string(label));
    g_.ctx.level1 = word;
    return true;
}

void IndividualsPass::openEvent(const char* label) {
    const GedLine& l = g_.line;
    labelled(label, l.tag, false);
    unsigned bit = 1u << unsigned(slotOf(l.tag));
    fieldsOpen_ = (eventsSeen_ & bit) == 0;
    eventsSeen_ |= bit;
    eventGroup_ = true;
    if (!fieldsOpen_) keep();
    if (fieldsOpen_ && l.tag == GedCREM) rec_.setWFlags(uint16_t(rec_.wFlags() & ~PF_BURIED));
}

// The events and the lines under them.
bool IndividualsPass::eventLine() {
    GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    const std::string& v = l.value;  // empty without a value
    const bool event = isEvent(ctx.level1);
    // Only the first record of a slot fills it; a later one is notes only.
    const bool fill = event && fieldsOpen_;
    switch (l.tag) {
        case GedBIRT:
        case GedCHR:
        case GedDEAT:
        case GedBURI:
        case GedCREM: {
            if (!L1) return false;
            static const char* const labels[] = {"Born: ", "Baptized: ", "", "", "Died: ", "Buried: "};
            openEvent(l.tag == GedCREM ? "Cremated: " : labels[int(slotOf(l.tag))]);
            return true;
        }
        case GedDATE:
            if (!L2 || (!hv && !g_.version7)) return false;
            setKind(KindDate);
            if (!hv) {
                // GEDCOM 7: no date, only its PHRASE.
                if (!event) keep();
            } else if (event) {
                Event e = slotOf(ctx.level1);
                // Parsed in place: the notes get the value in capitals.
                bool julian = false;
                DateValue d = dayWithoutMonth(ParseGedcomDate(l.value, &julian));
                if (fill && rec_.date(e) == 0 && d) {
                    rec_.setDate(e, d);
                    rec_.setJulian(e, julian);
                    stored_ = true;
                    // In capitals now, which the comparison does not mind.
                    if (!wholeDate(l.value, d, julian)) keep();
                } else {
                    keep();
                }
                continuation(l.value);
            } else {
                continuation(" " + v);
                keep();
            }
            ctx.level2 = GedDATE;
            return true;
        case GedPLAC:
            if (!L2 || !hv) return false;
            if (event) {
                if (fill && rec_.place(slotOf(ctx.level1)).empty()) {
                    rec_.setPlace(slotOf(ctx.level1), cut(v, 25));
                    stored_ = true;
                    if (v.size() > rec::kPlaceWidth - 1) keep();
                } else {
                    keep();
                }
                continuation(" " + v);
            } else {
                continuation(" at " + v);
                keep();
            }
            ctx.level2 = GedPLAC;
            return true;
        case GedSOUR:
            if (L2 && hv && fill && v == "VOID") {
                // GEDCOM 7: a citation of no source record, its text in PAGE.
                pageFor_ = int(slotOf(ctx.level1)) + 1;
            } else if (L2 && hv && fill && rec_.source(slotOf(ctx.level1)).empty()) {
                const std::string& title = g_.citedSource(v);
                rec_.setSource(slotOf(ctx.level1), cut(title, 15));
                stored_ = true;
                if (title.size() > rec::kSourceWidth - 1) keep();
            } else {
                keep();
            }
            paragraph("Source: " + g_.citedSource(v));
            ctx.level2 = GedPLAC;
            return true;
        case GedAGE:
            if (!L2 || !hv || !(ctx.level1 == GedDEAT || ctx.level1 == GedBURI || ctx.level1 == GedCREM)) return false;
            {
                uint16_t age = 0;
                bool read = readAge(v, age);
                setKind(KindDate);
                // GEDCOM 7 ages of more than one unit and with < or >; the
                // text stays in the notes.
                if (!read && !(g_.version7 && readAgeParts(v, age))) {
                    // The leading number, as years, when the form is another.
                    int n = 0;
                    size_t k = 0;
                    while (k < v.size() && v[k] >= '0' && v[k] <= '9' && n < 1000) n = n * 10 + (v[k++] - '0');
                    if (n >= 1 && n <= 255) age = uint16_t(n);
                }
                if (fill && ctx.level1 == GedDEAT && rec_.wAge() == 0 && age) {
                    rec_.setWAge(age);
                    stored_ = true;
                    if (!read) keep();
                } else {
                    keep();
                }
                continuation(" aged " + v);
                ctx.level2 = GedPLAC;
            }
            return true;
        case GedFROM:
        case GedTO:
            if (!L2) return false;
            continuation((l.tag == GedFROM ? " from " : " to ") + v);
            keep();
            ctx.level2 = l.tag;
            return true;
        case GedEVEN:
            if (!L1 || !hv) return false;
            paragraph(v);
            keep();
            ctx.level1 = GedEVEN;
            return true;
        case GedFAM: ctx.record = GedFAM; return true;
        default: return false;
    }
}

// The name and the person's descriptions.
bool IndividualsPass::descriptiveLine() {
    const GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    const std::string& v = l.value;  // empty without a value
    switch (l.tag) {
        case GedNAME:
        case GedTITL:
            if (!hv) return false;
            if (L1) {
                // The first name is the person's; later ones and titles are notes only.
                if (l.tag == GedNAME && !named_) {
                    named_ = impname(v, rec_) == 1;
                    nameGroup_ = named_;
                    if (!named_ || !wholeName(v)) keep();
                } else {
                    keep();
                }
                paragraph(v);
                ctx.level1 = GedNAME;
            } else if (L2) {
                if (ctx.level1 == GedOCCU && rec_.occupation().empty() && l.tag == GedNAME) {
                    rec_.setOccupation(cut(v, 25));
                    if (v.size() > rec::kNameWidth - 1) keep();
                } else {
                    keep();
                }
                if (ctx.level1 == GedRELI || ctx.level1 == GedRESI)
                    continuation(v);
                else
                    continuation(" " + v);
                ctx.level2 = GedNAME;
            } else {
                return false;
            }
            return true;
        case GedSEX:
            if (!hv) return false;
            if (!v.empty() && (v[0] == 'm' || v[0] == 'M'))
                rec_.setCSex('M');
            else if (!v.empty() && (v[0] == 'f' || v[0] == 'F'))
                rec_.setCSex('F');
            else if (g_.version7 && v == "X" && L1) {
                // Neither only male nor only female: unknown, and said in the notes.
                paragraph("Sex: X");
                keep();
            }
            ctx.level1 = GedSEX;
            return true;
        case GedOCCU:
            if (!L1) return false;
            // The first occupation fills the field.
            if (hv && rec_.occupation().empty()) {
                rec_.setOccupation(cut(v, 25));
                if (v.size() > rec::kNameWidth - 1) keep();
            } else if (hv) {
                keep();
            }
            paragraph("Occupation: " + v);
            ctx.level1 = GedOCCU;
            return true;
        case GedNATI: keep(); return labelled("Nationality: ", GedNATI);
        case GedNICK: keep(); return labelled("Nickname: ", GedNICK);
        case GedRELI: keep(); return labelled("Religion: ", GedRELI);
        case GedRESI: keep(); return labelled("Residence: ", GedRESI);
        case GedWILL: keep(); return labelled("Will: ", GedWILL);
        case GedEDUC:
            paragraph("Educated: " + v);
            keep();
            if (L1) ctx.level1 = GedEDUC;
            return true;
        case GedABOD:
            paragraph("Abode: " + v);
            keep();
            return true;
        case GedDIV:
            paragraph("Divorced: " + v);
            keep();
            return true;
        case GedCEME:
            paragraph("Cemetery: " + v);
            keep();
            ctx.level3 = GedCEME;
            return true;
        default: return false;
    }
}

// Notes, addresses and the parents.
bool IndividualsPass::noteLine() {
    const GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    const bool L1 = l.level == 1, L2 = l.level == 2, hv = l.hasValue;
    const std::string& v = l.value;  // empty without a value
    switch (l.tag) {
        case GedNOTE:
        case GedCOMM:
            if (L1) {
                // A note without a value is continued by its CONT lines; one
                // that points to a NOTE record brings its text.
                const std::string& text = g_.noteText(v);
                if (!notesFull()) {
                    paragraph(text);
                    // At the start of the structure: a pointer alone gives the record's tidied text.
                    if (const GedImport::NoteRecord* r = g_.noteRecord(v)) noteAlone_ = &r->tidied;
                }
                noteAt(text.size());
                ctx.level1 = GedNOTE;
            } else if (hv) {
                continuation(" " + v);
                noteAt(v.size());
                if (L2) ctx.level2 = GedNOTE;
            } else {
                return false;
            }
            keep();
            return true;
        case GedCONT:
        case GedCONC:
            // A CONT line is a new line of the text above it, CONC goes on
            // with it; a note's text is kept exactly.
            if (l.level < 2) return false;
            continuation(l.tag == GedCONT ? "\r\n" + v : v);
            keep();
            if (parentKind() == KindNote) noteEnd_ = group_.size();
            if (L2) ctx.level2 = GedCONT;
            return true;
        case GedCO:
        case GedDWEL:
        case GedLOCA:
        case GedORG:
        case GedPOST:
        case GedROAD:
        case GedTOWN:
        case GedWHER:
            if (!(L2 && hv && (ctx.level1 == GedNOTE || ctx.level1 == GedRESI))) return false;
            continuation(" " + v);
            keep();
            ctx.level2 = GedCONT;
            return true;
        case GedADDR:
            if (!(L2 && hv)) return false;
            continuation(" " + v);
            keep();
            ctx.level2 = GedADDR;
            return true;
        case GedPHON:
            if (!hv) return false;
            continuation(" " + v);
            keep();
            return true;
        case GedFATH:
        case GedMOTH:
            if (hv) {
                int parent = findref(g_, &l.value);
                if (parent == rec_.iId()) return true;  // nobody is his or her own parent
                if (l.tag == GedFATH)
                    rec_.setIFather(int16_t(parent));
                else
                    rec_.setIMother(int16_t(parent));
            }
            return true;
        default: return false;
    }
}

bool IndividualsPass::version7Line() {
    const GedLine& l = g_.line;
    if (l.tag != 0 || !l.hasValue) return false;
    const std::string& v = l.value;
    const std::string_view tag = l.tagText;
    const Kind parent = parentKind();
    if (tag == "SNOTE") {
        // A shared note: the text of its record. @VOID@ is no note.
        if (v == "VOID") return true;
        auto it = g_.noteRecords.find(v);
        if (it == g_.noteRecords.end()) return false;
        if (l.level == 1)
            paragraph(it->second.form);
        else
            continuation(" " + it->second.form);
        keep();
        return true;
    }
    if (tag == "MIME" && parent == KindNote) {
        if (isHtmlMediaType(v) && noteEnd_ <= group_.size()) {
            std::string plain =
                htmlToText(std::string_view(group_).substr(noteStart_, noteEnd_ - noteStart_), &g_.replaced);
            group_.replace(noteStart_, noteEnd_ - noteStart_, plain);
            noteEnd_ = noteStart_ + plain.size();
        }
        return true;
    }
    if (tag == "PHRASE" && parent == KindDate) {
        continuation((group_.empty() || group_.back() == ' ' ? "(" : " (") + v + ")");
        keep();
        return true;
    }
    if (tag == "TYPE" && parent == KindExid) {
        continuation(" (" + v + ")");
        return true;
    }
    if (const char* label = identifierLabel(tag)) {
        if (l.level == 1)
            paragraph(label + v);
        else
            continuation(" " + (label + v));
        keep();
        if (tag == "EXID") setKind(KindExid);
        return true;
    }
    return false;
}

// Lines without handling of their own keep their text in the notes; a
// level-0 line never gets here.
void IndividualsPass::other() {
    const GedLine& l = g_.line;
    GedContext& ctx = g_.ctx;
    if (l.level == 3 && pageFor_ && l.tagText == "PAGE" && l.hasValue) {
        Event e = Event(pageFor_ - 1);
        pageFor_ = 0;
        if (rec_.source(e).empty()) {
            rec_.setSource(e, cut(l.value, 15));
            stored_ = true;
            if (l.value.size() > rec::kSourceWidth - 1) keep();
            continuation(" " + l.value);
            return;
        }
    }
    if (l.level == 1 && (l.tag == GedFAMC || l.tag == GedFAMS)) {
        // The families pass reads them.
        ctx.level1 = l.tag;
        return;
    }
    const bool understood =
        l.level == 2 && ((ctx.level1 == GedFAMC && l.tagText == "PEDI" && (l.value == "birth" || l.value == "BIRTH")) ||
                         // A name's parts as the name fields hold them.
                         (nameGroup_ && ((l.tagText == "GIVN" && samePieces(l.value, trimmedGiven())) ||
                                         (l.tagText == "SURN" && samePieces(l.value, rec_.surname())) ||
                                         (l.tagText == "TYPE" && (l.value == "birth" || l.value == "BIRTH")))));
    if (!understood) {
        if (l.level == 1)
            paragraph(l.tagText);
        else
            continuation(" " + l.tagText);
        if (l.hasValue) continuation(" " + l.value);
        keep();
    }
    if (l.level == 1)
        ctx.level1 = GedOther;
    else if (l.level == 2)
        ctx.level2 = GedOther;
    else if (l.level == 3)
        ctx.level3 = GedOther;
}

}  // namespace

int16_t impindi(GedImport& g) {
    if (!scanrefs(g)) return 0;
    std::unique_ptr<RecordBuffer> hRec = newRecordBuffer();
    IndividualsPass pass(g, *hRec);
    for (bool more = g.nextLine(true); more; more = g.nextLine(false)) {
        const GedLine& l = g.line;
        if (l.tag == GedINDI && l.level != 0) continue;
        if (g.ctx.record != GedINDI && l.tag != GedINDI && l.tag != GedTRLR) {
            // Outside an individual only the next record or the trailer matters.
            g.skipToRecord();
            continue;
        }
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
        if (g.ctx.record != GedINDI) g.skipToRecord();
    }
    return pass.finish() ? 1 : 0;
}

}  // namespace kh
