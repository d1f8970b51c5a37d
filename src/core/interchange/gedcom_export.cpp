// GEDCOM export: header, individuals and families, in code page 437.
#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/interchange/charset.h"
#include "core/interchange/gedcom_export.h"

namespace kh {

void clearRecord(const Collection& c, RecordBuffer& buf, int id) {
    size_t n = kRecordBufferSize;
    if (id >= 0 && size_t(id) < c.index.size()) {
        int len = std::max<int>(recordLength(buf, id), c.index[size_t(id)].iLength);
        if (len >= 0 && size_t(len) < kRecordBufferSize) n = size_t(len);
    }
    std::fill(buf.bytes.begin(), buf.bytes.begin() + long(n), 0);
}

std::string ageText(uint16_t wAge) {
    std::string s = std::to_string(wAge & 0xFF);
    char unit = char(wAge >> 8);
    if (unit == 'd' || unit == 'w' || unit == 'm') s += unit;
    return s;
}

namespace {

// Writes lines with CR LF; remembers the first failure.
class LineWriter {
public:
    explicit LineWriter(File& f) : f_(f) {}
    bool line(std::string s) {
        if (!ok_) return false;
        ansiToOem(s);
        s += "\r\n";
        ok_ = f_.write(s.data(), s.size());
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    File& f_;
    bool ok_ = true;
};

struct Exporter {
    Collection& c;
    const ExportPorts& ports;
    const GedcomExportSettings& settings;
    LineWriter out;

    std::string date(DateValue v, DateStyle style) { return FormatDate(v, style, ports.dates, ports.strings); }
    // A person who has an INDI record in the file.
    bool exported(int id) const { return c.livePerson(id); }
    bool notes(const std::string& text);
    int16_t exphead();
    int16_t expindi();
    int16_t expfami();
};

bool Exporter::notes(const std::string& text) {
    std::string t = text;
    for (char& ch : t)
        if (ch == '\r' || ch == '\n') ch = ' ';
    size_t pos = 0;
    bool first = true;
    while (true) {
        if (!first)
            while (pos < t.size() && t[pos] == ' ') ++pos;
        if (pos >= t.size()) break;
        size_t remain = t.size() - pos;
        size_t take = remain < 71 ? remain : 71;
        if (remain > 72) {
            size_t b = t.rfind(' ', pos + 70);
            if (b != std::string::npos && b >= pos) take = b - pos;
        }
        if (!out.line((first ? "1 NOTE " : "2 CONT ") + t.substr(pos, take))) return false;
        pos += take;
        first = false;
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
    out.line("1 SOUR Kinhaven");
    out.line("2 VERS " + settings.szVersion);
    out.line("2 CORP Quillbrook");
    out.line("3 ADDR " + settings.szMakerAddress);
    out.line("1 CHAR IBMPC");
    out.line("1 DEST PAF");
    out.line("1 DATE " + date(makeDate(d.year, d.month, d.day), DayMonthYear));
    out.line("1 LANG ENGLISH");
    out.line("0 @S1@ SUBM");
    out.line("1 NAME " + settings.szSubmitter);
    if (!out.ok()) return 0;
    std::unique_ptr<RecordBuffer> buf;
    try {
        buf = newRecordBuffer();
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "exphead", 116, false);
        return 0;
    }
    if (!readkdf(c, *buf, 0)) return 0;
    std::string text = FamilyRecord(*buf).notes();
    if (text.empty()) return 1;
    if (!out.line("0 @N01@ NOTE")) return 0;
    return notes(text) ? 1 : 0;
}

int16_t Exporter::expindi() {
    std::unique_ptr<RecordBuffer> buf;
    try {
        buf = newRecordBuffer();
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "expindi", 131, false);
        return 0;
    }
    static const struct {
        Event e;
        const char* tag;
    } kEvents[] = {{Event::Birth, "1 BIRT"}, {Event::Baptism, "1 CHRI"}, {Event::Death, "1 DEAT"},
                   {Event::Burial, "1 BURI"}};
    int last = -1;
    for (int id = 1; id <= c.iMaxId; ++id) {
        if (c.entry(id).deleted()) continue;
        clearRecord(c, *buf, last);
        last = id;
        if (!readkdf(c, *buf, id)) return 0;
        PersonRecord r(*buf);
        out.line("0 @I" + std::to_string(id) + "@ INDI");
        out.line("1 NAME " + r.forename() + " " + r.middle() + " /" + r.surname() + "/");
        if (r.cSex()) out.line(std::string("1 SEX ") + r.cSex());
        for (const auto& ev : kEvents) {
            DateValue dt = r.date(ev.e);
            bool age = ev.e == Event::Death && r.wAge() != 0;
            std::string place = r.place(ev.e), source = r.source(ev.e);
            if (!datePresent(dt) && !age && place.empty() && source.empty()) continue;
            out.line(ev.tag);
            if (datePresent(dt)) out.line("2 DATE " + date(dt, Gedcom));
            if (age) out.line("2 AGE " + ageText(r.wAge()));
            if (!place.empty()) out.line("2 PLAC " + place);
            if (!source.empty()) out.line("2 SOUR " + source);
        }
        // A parent deleted from the family has no record to point to.
        if (r.iMother() && exported(r.iMother())) out.line("1 MOTH @I" + std::to_string(r.iMother()) + "@");
        if (r.iFather() && exported(r.iFather())) out.line("1 FATH @I" + std::to_string(r.iFather()) + "@");
        if (!r.occupation().empty()) out.line("1 OCCU " + r.occupation());
        std::string text = r.notes();
        if (!text.empty()) notes(text);
        if (!out.ok()) return 0;
    }
    return 1;
}

int16_t Exporter::expfami() {
    std::unique_ptr<RecordBuffer> buf;
    std::vector<char> marked;
    // Children by their (mother, father) pair, in PersonId order. The families
    // are the same as from comparing every entry with every other, but that
    // comparison takes minutes for a large family.
    std::unordered_map<uint32_t, std::vector<int16_t>> byParents;
    try {
        buf = newRecordBuffer();
        marked.assign(size_t(c.iMaxId) + 1, 0);
        for (int id = 1; id <= c.iMaxId; ++id) {
            const PersonTableEntry& e = c.entry(id);
            if (!exported(id) || (!e.iMother && !e.iFather)) continue;
            byParents[(uint32_t(uint16_t(e.iMother)) << 16) | uint16_t(e.iFather)].push_back(int16_t(id));
        }
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "expfami", 187, false);
        return 0;
    }
    auto children = [&](int mother, int father) -> const std::vector<int16_t>* {
        auto it = byParents.find((uint32_t(uint16_t(mother)) << 16) | uint16_t(father));
        return it == byParents.end() ? nullptr : &it->second;
    };
    auto ref = [](int id) { return "@I" + std::to_string(id) + "@"; };
    int k = 0, last = -1;
    for (int w = 1; w <= c.iMaxId; ++w) {
        const PersonTableEntry& e = c.entry(w);
        if (e.deleted() || !e.iHusband || !exported(e.iHusband)) continue;
        int h = e.iHusband;
        clearRecord(c, *buf, last);
        last = w;
        if (!readkdf(c, *buf, w)) return 0;
        PersonRecord r(*buf);
        out.line("0 @F" + std::to_string(++k) + "@ FAM");
        out.line("1 HUSB " + ref(h));
        out.line("1 WIFE " + ref(w));
        if (const auto* kids = children(w, h))
            for (int16_t ch : *kids) {
                out.line("1 CHIL " + ref(ch));
                marked[size_t(ch)] = 1;
            }
        for (Event ev : {Event::Marriage, Event::Divorce}) {
            DateValue dt = r.date(ev);
            std::string place = r.place(ev), source = r.source(ev);
            if (!datePresent(dt) && place.empty() && source.empty()) continue;
            out.line(ev == Event::Marriage ? "1 MARR" : "1 DIV");
            // The GEDCOM style: the day-month-year style writes an about-date as
            // "c1850", which no GEDCOM reader (ours included) takes as a date.
            if (datePresent(dt)) out.line("2 DATE " + date(dt, Gedcom));
            if (!place.empty()) out.line("2 PLAC " + place);
            if (!source.empty()) out.line("2 SOUR " + source);
        }
        if (!out.ok()) return 0;
    }
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (e.deleted() || marked[size_t(id)] || (!e.iMother && !e.iFather)) continue;
        bool father = e.iFather && exported(e.iFather), mother = e.iMother && exported(e.iMother);
        const auto* kids = children(e.iMother, e.iFather);
        if (kids)
            for (int16_t ch : *kids) marked[size_t(ch)] = 1;
        if (!father && !mother) continue;  // both parents deleted: nothing to link
        out.line("0 @F" + std::to_string(++k) + "@ FAM");
        if (father) out.line("1 HUSB " + ref(e.iFather));
        if (mother) out.line("1 WIFE " + ref(e.iMother));
        if (kids)
            for (int16_t ch : *kids) out.line("1 CHIL " + ref(ch));
        if (!out.ok()) return 0;
    }
    return 1;
}

}  // namespace

int16_t expged(Collection& c, const std::string& path, const ExportPorts& ports,
               const GedcomExportSettings& settings) {
    std::unique_ptr<File> file = c.files.create(path);
    if (!file) {
        ports.ui.messageBox("Cannot open GEDCOM file", "Kinhaven", MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    Exporter x{c, ports, settings, LineWriter(*file)};
    try {
        if (!x.exphead() || !x.expindi() || !x.expfami()) return 0;
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "expged", 256, false);
        return 0;
    }
    if (!x.out.line("0 TRLR")) return 0;
    return file->flush() ? 1 : 0;
}

}  // namespace kh
