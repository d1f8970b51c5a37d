// GEDCOM export: header, individuals and families, in code page 437.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/interchange/charset.h"
#include "core/interchange/gedcom_export.h"
#include "core/port/replacing_file.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/messages.h"

namespace kh {

void clearRecord(const Collection& c, RecordBuffer& buf, int id) {
    size_t n = kRecordBufferSize;
    if (id >= 0 && size_t(id) < c.index.size()) {
        int len = std::max<int>(recordLength(buf, id), c.index[size_t(id)].iLength);
        if (len >= 0 && size_t(len) < kRecordBufferSize) n = size_t(len);
    }
    std::memset(buf.bytes.data(), 0, n);
}

std::string ageText(uint16_t wAge) {
    std::string s = std::to_string(wAge & 0xFF);
    char unit = char(wAge >> 8);
    if (unit == 'd' || unit == 'w' || unit == 'm') s += unit;
    return s;
}

namespace {

// A text as a GEDCOM value: an at-sign of the text is doubled.
std::string gedText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        if (ch == '@') out += '@';
        out += ch;
    }
    return out;
}

// A name part as exported: the import's "?" for a part not given is empty.
std::string namePart(const std::string& s) { return s == "?" ? std::string() : s; }

// Writes lines with CR LF in the file's character set; remembers the first
// failure.
class LineWriter {
public:
    LineWriter(File& f, GedCharset charset) : f_(f), charset_(charset) {}
    bool line(std::string s) {
        if (!ok_) return false;
        if (charset_ == GedCharset::Cp437)
            ansiToOem(s, &replaced);
        else if (charset_ == GedCharset::Utf8)
            s = ansiToUtf8(s);
        s += "\r\n";
        ok_ = f_.write(s.data(), s.size());
        return ok_;
    }
    bool ok() const { return ok_; }
    Replacements replaced;  // the letters code page 437 lacks

private:
    File& f_;
    GedCharset charset_;
    bool ok_ = true;
};

// The families as the export numbers them (@F1@, @F2@ ...): first every
// wife's marriage, then the other parent groups.
struct Family {
    int husband = 0, wife = 0;  // 0: no such line
    bool marriage = false;      // the wife's record holds the marriage
    std::vector<int16_t> children;
};

struct Exporter {
    Collection& c;
    const ExportPorts& ports;
    const GedcomExportSettings& settings;
    LineWriter out;

    std::string date(DateValue v, DateStyle style) { return FormatDate(v, style, ports.dates, ports.strings); }
    // "" when GEDCOM has no form for the value: no DATE line is written.
    std::string gedcomDate(DateValue v, bool julian) {
        if (!settings.gedcom7) return GedcomDateText(v, ports.dates, ports.strings, julian);
        // GEDCOM 7: the month words in capitals, the calendar by its name.
        char buf[64];
        std::string t(buf, gedcomDateWords(v, julian, buf));
        for (size_t k = t.find("@#DJULIAN@"); k != std::string::npos; k = t.find("@#DJULIAN@"))
            t.replace(k, 10, "JULIAN");
        return t;
    }
    // A text value: GEDCOM 7 doubles only a leading at-sign.
    std::string text(std::string_view s) const {
        if (!settings.gedcom7) return gedText(s);
        return !s.empty() && s[0] == '@' ? "@" + std::string(s) : std::string(s);
    }
    // A source reference under an event: GEDCOM 7 has only pointers there,
    // so the text is the page of a citation of no record.
    void source(const std::string& s, int level) {
        if (!settings.gedcom7) {
            out.line(std::to_string(level) + " SOUR " + gedText(s));
            return;
        }
        out.line(std::to_string(level) + " SOUR @VOID@");
        out.line(std::to_string(level + 1) + " PAGE " + text(s));
    }
    // A person who has an INDI record in the file.
    bool exported(int id) const { return c.livePerson(id); }
    std::vector<Family> families;
    // Each person's families as a spouse, and as a child (0: none).
    std::vector<std::vector<int>> spouseIn;
    std::vector<int> childIn;
    // The multimedia records (@O1@, @O2@ ...): each picture file once.
    std::vector<std::string> objects;
    std::unordered_map<std::string, int> objectOf;

    bool notes(const std::string& text, int level = 1);
    void planFamilies();
    int16_t exphead();
    int16_t expindi();
    int16_t expfami();
};

// The same families as comparing every entry with every other, found through
// the children by their (mother, father) pair: that comparison takes minutes
// for a large family.
void Exporter::planFamilies() {
    std::unordered_map<uint32_t, std::vector<int16_t>> byParents;
    auto key = [](int mother, int father) { return (uint32_t(uint16_t(mother)) << 16) | uint16_t(father); };
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!exported(id) || (!e.iMother && !e.iFather)) continue;
        byParents[key(e.iMother, e.iFather)].push_back(int16_t(id));
    }
    auto children = [&](int mother, int father) {
        auto it = byParents.find(key(mother, father));
        return it == byParents.end() ? std::vector<int16_t>() : it->second;
    };
    std::vector<char> marked(size_t(c.iMaxId) + 1, 0);
    // A man's wives in the order of their slots, so that the import gives
    // them the same slots again; the man comes where his first wife by
    // number stands.
    std::unordered_map<int, std::vector<std::pair<int, int>>> wivesOf;
    for (int w = 1; w <= c.iMaxId; ++w) {
        const PersonTableEntry& e = c.entry(w);
        if (e.deleted() || !e.iHusband || !exported(e.iHusband)) continue;
        wivesOf[e.iHusband].emplace_back(e.iWifeSlot, w);
    }
    for (int w = 1; w <= c.iMaxId; ++w) {
        const PersonTableEntry& e = c.entry(w);
        if (e.deleted() || !e.iHusband || !exported(e.iHusband)) continue;
        auto it = wivesOf.find(e.iHusband);
        if (it == wivesOf.end()) continue;  // his wives are written
        std::vector<std::pair<int, int>> wives = std::move(it->second);
        wivesOf.erase(it);
        std::stable_sort(wives.begin(), wives.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [slot, wife] : wives) {
            Family f{e.iHusband, wife, true, children(wife, e.iHusband)};
            for (int16_t ch : f.children) marked[size_t(ch)] = 1;
            families.push_back(std::move(f));
        }
    }
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (e.deleted() || marked[size_t(id)] || (!e.iMother && !e.iFather)) continue;
        std::vector<int16_t> kids = children(e.iMother, e.iFather);
        for (int16_t ch : kids) marked[size_t(ch)] = 1;
        bool father = e.iFather && exported(e.iFather), mother = e.iMother && exported(e.iMother);
        if (!father && !mother) continue;  // both parents deleted: nothing to link
        families.push_back(Family{father ? e.iFather : 0, mother ? e.iMother : 0, false, std::move(kids)});
    }
    spouseIn.assign(size_t(c.iMaxId) + 1, {});
    childIn.assign(size_t(c.iMaxId) + 1, 0);
    for (size_t k = 0; k < families.size(); ++k) {
        const Family& f = families[k];
        for (int spouse : {f.husband, f.wife})
            if (spouse) spouseIn[size_t(spouse)].push_back(int(k) + 1);
        for (int16_t ch : f.children) childIn[size_t(ch)] = int(k) + 1;
    }
}

// A text as note lines at the given level: each line of the text is a NOTE
// or CONT line, and a line longer than a GEDCOM line is continued by CONC
// lines, cut inside a word (a blank at either side of a cut would be lost).
bool Exporter::notes(const std::string& text, int level) {
    // GEDCOM 7 has no CONC and no line length: a line of the notes is one line.
    const size_t kChunk = settings.gedcom7 ? std::string::npos : 71;
    const std::string lv = std::to_string(level), sub = std::to_string(level + 1);
    bool first = true;
    size_t p = 0;
    while (p <= text.size()) {
        size_t e = text.find_first_of("\r\n", p);
        if (e == std::string::npos) e = text.size();
        std::string_view line = std::string_view(text).substr(p, e - p);
        bool cont = false;
        do {
            size_t take = line.size();
            if (take > kChunk) {
                take = kChunk;
                while (take > 1 && (line[take - 1] == ' ' || line[take] == ' ')) --take;
                if (take <= 1) take = kChunk;
            }
            std::string head = first ? lv + " NOTE" : cont ? sub + " CONC" : sub + " CONT";
            std::string value = this->text(line.substr(0, take));
            if (!out.line(value.empty() ? head : head + " " + value)) return false;
            line.remove_prefix(take);
            first = false;
            cont = true;
        } while (!line.empty());
        if (e >= text.size()) break;
        // CR LF, LF or CR ends a line.
        p = e + (text.compare(e, 2, "\r\n") == 0 ? 2 : 1);
    }
    return true;
}

int16_t Exporter::exphead() {
    CivilDate d = settings.today;
    if (d.year == 0) {
        std::time_t now = std::time(nullptr);
        std::tm utc{};
#ifdef _WIN32
        gmtime_s(&utc, &now);
#else
        gmtime_r(&now, &utc);
#endif
        d = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
    }
    out.line("0 HEAD");
    if (settings.gedcom7) {
        out.line("1 GEDC");
        out.line("2 VERS 7.0");
    }
    out.line("1 SOUR Kinhaven");
    out.line("2 VERS " + settings.szVersion);
    out.line("2 CORP Quillbrook");
    out.line("3 ADDR " + settings.szMakerAddress);
    std::unique_ptr<RecordBuffer> buf;
    if (settings.gedcom7) {
        // UTF-8 by definition, a date in capitals, a language tag, and the
        // family's notes in the header, where GEDCOM 7 has a NOTE.
        out.line("1 DATE " + gedcomDate(makeDate(d.year, d.month, d.day), false));
        out.line("1 SUBM @S1@");
        out.line("1 LANG en");
        buf = newRecordBuffer();
        if (!readkdf(c, *buf, 0)) return 0;
        std::string text = FamilyRecord(*buf).notes();
        if (!text.empty() && !notes(text)) return 0;
        out.line("0 @S1@ SUBM");
        out.line("1 NAME " + this->text(settings.szSubmitter));
        return out.ok() ? 1 : 0;
    }
    out.line(settings.charset == GedCharset::Utf8          ? "1 CHAR UTF-8"
             : settings.charset == GedCharset::Windows1252 ? "1 CHAR ANSI"
                                                           : "1 CHAR IBMPC");
    out.line("1 DEST PAF");
    out.line("1 DATE " + date(makeDate(d.year, d.month, d.day), DayMonthYear));
    out.line("1 LANG ENGLISH");
    out.line("0 @S1@ SUBM");
    out.line("1 NAME " + gedText(settings.szSubmitter));
    if (!out.ok()) return 0;
    buf = newRecordBuffer();
    if (!readkdf(c, *buf, 0)) return 0;
    // The family's notes belong to the submitter's record: a NOTE record
    // of its own would need its text on the record's first line, which our
    // import does not read, and a NOTE under an empty NOTE record is not
    // GEDCOM. Here both read them, ours exactly as from a record of its own.
    std::string text = FamilyRecord(*buf).notes();
    if (text.empty()) return 1;
    return notes(text) ? 1 : 0;
}

int16_t Exporter::expindi() {
    std::unique_ptr<RecordBuffer> buf;
    buf = newRecordBuffer();
    static const struct {
        Event e;
        const char* tag;
    } kEvents[] = {
        {Event::Birth, "1 BIRT"}, {Event::Baptism, "1 CHR"}, {Event::Death, "1 DEAT"}, {Event::Burial, "1 BURI"}};
    int last = -1;
    for (int id = 1; id <= c.iMaxId; ++id) {
        if (c.entry(id).deleted()) continue;
        clearRecord(c, *buf, last);
        last = id;
        if (!readkdf(c, *buf, id)) return 0;
        PersonRecord r(*buf);
        out.line("0 @I" + std::to_string(id) + "@ INDI");
        // Only the parts a person has: "1 NAME //" for a person without a name.
        std::string given = namePart(r.forename());
        if (!r.middle().empty()) given += (given.empty() ? "" : " ") + r.middle();
        out.line("1 NAME " + text((given.empty() ? "" : given + " ") + "/" + namePart(r.surname()) + "/"));
        // "?" (not known) is U in GEDCOM, which our import reads back as "?".
        if (r.cSex()) out.line(std::string("1 SEX ") + (r.cSex() == 'M' || r.cSex() == 'F' ? r.cSex() : 'U'));
        for (const auto& ev : kEvents) {
            std::string dt = gedcomDate(r.date(ev.e), r.julian(ev.e));
            bool age = ev.e == Event::Death && r.wAge() != 0;
            std::string place = r.place(ev.e), source = r.source(ev.e);
            if (dt.empty() && !age && place.empty() && source.empty()) continue;
            // A cremation is CREM, which the import reads back as one.
            out.line(ev.e == Event::Burial && !(r.wFlags() & PF_BURIED) ? "1 CREM" : ev.tag);
            if (!dt.empty()) out.line("2 DATE " + dt);
            // GEDCOM 7 writes years with their unit too.
            if (age) out.line("2 AGE " + ageText(r.wAge()) + (settings.gedcom7 && !(r.wAge() >> 8) ? "y" : ""));
            if (!place.empty()) out.line("2 PLAC " + text(place));
            if (!source.empty()) this->source(source, 2);
        }
        // A parent deleted from the family has no record to point to.
        // GEDCOM 7 links parents through the families only.
        if (!settings.gedcom7 && r.iMother() && exported(r.iMother()))
            out.line("1 MOTH @I" + std::to_string(r.iMother()) + "@");
        if (!settings.gedcom7 && r.iFather() && exported(r.iFather()))
            out.line("1 FATH @I" + std::to_string(r.iFather()) + "@");
        // The standard's links back to the families, which other programs
        // need (ours reads the families themselves).
        for (int k : spouseIn[size_t(id)]) out.line("1 FAMS @F" + std::to_string(k) + "@");
        if (childIn[size_t(id)]) out.line("1 FAMC @F" + std::to_string(childIn[size_t(id)]) + "@");
        if (!r.occupation().empty()) out.line("1 OCCU " + text(r.occupation()));
        if (settings.gedcom7 && size_t(id) < settings.pictureFiles.size() &&
            !settings.pictureFiles[size_t(id)].empty()) {
            const std::string& file = settings.pictureFiles[size_t(id)];
            auto [it, added] = objectOf.emplace(file, int(objects.size()) + 1);
            if (added) objects.push_back(file);
            out.line("1 OBJE @O" + std::to_string(it->second) + "@");
        }
        std::string noteText = r.notes();
        if (!noteText.empty()) notes(noteText);
        if (!out.ok()) return 0;
    }
    return 1;
}

int16_t Exporter::expfami() {
    std::unique_ptr<RecordBuffer> buf;
    buf = newRecordBuffer();
    auto ref = [](int id) { return "@I" + std::to_string(id) + "@"; };
    int k = 0, last = -1;
    for (const Family& f : families) {
        out.line("0 @F" + std::to_string(++k) + "@ FAM");
        if (f.husband) out.line("1 HUSB " + ref(f.husband));
        if (f.wife) out.line("1 WIFE " + ref(f.wife));
        for (int16_t ch : f.children) out.line("1 CHIL " + ref(ch));
        if (f.marriage) {
            clearRecord(c, *buf, last);
            last = f.wife;
            if (!readkdf(c, *buf, f.wife)) return 0;
            PersonRecord r(*buf);
            for (Event ev : {Event::Marriage, Event::Divorce}) {
                // The GEDCOM form, as for individuals: the day-month-year style
                // writes an about-date as "c1850", which no GEDCOM reader (ours
                // included) takes as a date.
                std::string dt = gedcomDate(r.date(ev), r.julian(ev));
                std::string place = r.place(ev), source = r.source(ev);
                if (dt.empty() && place.empty() && source.empty()) continue;
                out.line(ev == Event::Marriage ? "1 MARR" : "1 DIV");
                if (!dt.empty()) out.line("2 DATE " + dt);
                if (!place.empty()) out.line("2 PLAC " + text(place));
                if (!source.empty()) this->source(source, 2);
            }
        }
        if (!out.ok()) return 0;
    }
    return 1;
}

}  // namespace

int16_t expged(Collection& c, const std::string& path, const ExportPorts& ports, const GedcomExportSettings& settings) {
    // Written beside the target and put in its place once complete, so that
    // a failure or a kill leaves the previous file as it was.
    ReplacingFile file(c.files, path);
    if (!file.open()) {
        ports.ui.messageBox(msg::kCannotOpenGedcom, kAppCaption, MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    Exporter x{c,  ports, settings, LineWriter(file.file(), settings.gedcom7 ? GedCharset::Utf8 : settings.charset),
               {}, {},    {},       {},
               {}};
    x.planFamilies();
    // GEDCOM 7 asks for the byte-order mark, without which a reader of
    // GEDCOM 5 (Gramps) takes the file for another character set.
    if (settings.gedcom7 && !file.file().write("\xEF\xBB\xBF", 3)) return 0;
    if (!x.exphead() || !x.expindi() || !x.expfami()) return 0;
    for (size_t k = 0; k < x.objects.size(); ++k) {
        x.out.line("0 @O" + std::to_string(k + 1) + "@ OBJE");
        x.out.line("1 FILE " + x.objects[k]);
        x.out.line("2 FORM image/bmp");
    }
    if (!x.out.line("0 TRLR")) return 0;
    if (!file.commit()) return 0;
    if (x.out.replaced.any())
        ports.ui.messageBox(replacementNote(x.out.replaced, true), kAppCaption, MsgIcon::Information, MsgButtons::Ok);
    return 1;
}

}  // namespace kh
