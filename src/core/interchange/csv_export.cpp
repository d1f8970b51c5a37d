// CSV export: one row of 28 columns per person, in code page 437.
#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/interchange/charset.h"
#include "core/interchange/gedcom_export.h"
#include "core/port/replacing_file.h"
#include "core/shell/messages.h"

namespace kh {

namespace {

// Writes the family as CSV: a header row, an empty line, then a row for each person not deleted.
// savecsv first groups the wives by husband from the table, then reads one record at a time,
// collects its columns in header order and joins them with commas. CsvText converts and quotes the
// texts and sums up the replacements for the closing message. Output goes to a ReplacingFile that
// is committed last, so an early return leaves it uncommitted.
const char kHeaderRow[] =
    "\"ID\",\"Name\",\"Sex\",\"M\",\"F\",\"Occupation\",\"Birth\",\"Place\",\"Source\",\"Baptism\",\"Place\","
    "\"Source\",\"Marriage\",\"To\",\"Place\",\"Source\",\"Divorce\",\"Place\",\"Source\",\"Death\",\"Aged\","
    "\"Place\",\"Source\",\"Bur/Cre\",\"Place\",\"Source\",\"User1\",\"User2\"";

// The texts of the file in its character set, with what it could not hold.
struct CsvText {
    GedCharset charset;
    Replacements replaced;
    // A quoted text; a double quote inside is doubled so that spreadsheets
    // read the columns back as written. The conversion comes first: code
    // page 437 turns typographic quotes into plain ones.
    std::string quoted(const std::string& s) {
        // Windows-1252 matches neither branch below, because the records already hold that
        // character set.
        std::string conv = s, out = "\"";
        if (charset == GedCharset::Cp437)
            ansiToOem(conv, &replaced);
        else if (charset == GedCharset::Utf8)
            conv = ansiToUtf8(s);
        for (char ch : conv) {
            if (ch == '"') out += '"';
            out += ch;
        }
        return out + "\"";
    }
    // An empty text becomes a bare empty column, whereas quoted would write a pair of quotes; the
    // sex column uses quoted directly and so keeps its quotes even when no sex is set.
    std::string text(const std::string& s) { return s.empty() ? std::string() : quoted(s); }
};

// 0 stands for no link, so it is written as an empty column.
std::string number(int v) { return v ? std::to_string(v) : std::string(); }

void appendCut(std::string& to, const std::string& s, size_t cap) {
    // The cap applies to the whole joined text, not to the piece: with 30 of 31 characters used, a
    // separator " / " adds only its blank.
    if (to.size() < cap) to.append(s, 0, cap - to.size());
}

}  // namespace

int16_t savecsv(Collection& c, const std::string& path, const ExportPorts& ports, const CsvSettings& settings) {
    if (settings.charset != GedCharset::Cp437 && settings.charset != GedCharset::Windows1252 &&
        settings.charset != GedCharset::Utf8) {
        ports.ui.messageBox("A CSV file is written in code page 437, Windows-1252 or UTF-8.", kAppCaption,
                            MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    // Written beside the target and put in its place once complete.
    ReplacingFile replacing(c.files, path);
    if (!replacing.open()) {
        ports.ui.messageBox(msg::kCannotOpenCsv, kAppCaption, MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    File* file = &replacing.file();
    // One object serves the whole export, so its counts cover all rows when the note is shown at
    // the end.
    CsvText out{settings.charset, {}};
    auto quoted = [&](const std::string& s) { return out.quoted(s); };
    auto text = [&](const std::string& s) { return out.text(s); };
    auto date = [&](DateValue v) {
        return datePresent(v) ? quoted(FormatDate(v, DayMonthYear, ports.dates, ports.strings)) : std::string();
    };
    // Every text of a row is already in the file's character set.
    auto write = [&](std::string row) {
        row += "\r\n";
        return file->write(row.data(), row.size());
    };
    auto person = newRecordBuffer();
    auto wifeBuf = newRecordBuffer();
    // A man's wives by wife slot, in PersonId order within a slot: his
    // columns take them in one pass, not one search of them per slot.
    std::unordered_map<int, std::vector<std::pair<int16_t, int16_t>>> wivesOf;
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!e.deleted() && e.iHusband) wivesOf[e.iHusband].emplace_back(e.iWifeSlot, int16_t(id));
    }
    // Pairs compare by slot first and then by id, the order in which the pass over the slots below
    // consumes them.
    for (auto& [husband, wives] : wivesOf) std::sort(wives.begin(), wives.end());
    // A byte-order mark tells spreadsheet programs that the file is UTF-8.
    if (settings.charset == GedCharset::Utf8 && !file->write("\xEF\xBB\xBF", 3)) return 0;
    if (!write(kHeaderRow) || !file->write("\r\n", 2)) return 0;
    // The ids last read into the two reused buffers, handed to clearRecord before the next read;
    // -1 while nothing has been read.
    int lastPerson = -1, lastWife = -1;
    for (int id = 1; id <= c.iMaxId; ++id) {
        if (c.entry(id).deleted()) continue;
        clearRecord(c, *person, lastPerson);
        lastPerson = id;
        if (!readkdf(c, *person, id)) return 0;
        PersonRecord r(*person);
        std::vector<std::string> f;
        f.reserve(28);
        f.push_back(number(id));
        f.push_back(text(getname(c, id, settings.bSurnameFirst, settings.iMiddleMode, false)));
        f.push_back(quoted(r.cSex() ? std::string(1, r.cSex()) : std::string()));
        f.push_back(number(r.iMother()));
        f.push_back(number(r.iFather()));
        f.push_back(text(r.occupation()));
        for (Event ev : {Event::Birth, Event::Baptism}) {
            f.push_back(date(r.date(ev)));
            f.push_back(text(r.place(ev)));
            f.push_back(text(r.source(ev)));
        }
        // A woman's marriage stands in her own record, so her seven columns come straight from it.
        // For a man they are gathered from the records of his wives.
        if (r.cSex() == 'F') {
            f.push_back(date(r.date(Event::Marriage)));
            f.push_back(number(r.iHusband()));
            f.push_back(text(r.place(Event::Marriage)));
            f.push_back(text(r.source(Event::Marriage)));
            f.push_back(date(r.date(Event::Divorce)));
            f.push_back(text(r.place(Event::Divorce)));
            f.push_back(text(r.source(Event::Divorce)));
        } else if (r.cSex() == 'M' && r.iWifeSlot() > 0) {
            // Marriage, To, Place, Source, Divorce, Place, Source.
            std::string col[7];
            // Limits in bytes of the joined Windows-1252 text, before conversion and quoting, so a
            // written column can be longer.
            static const size_t kCap[7] = {127, 31, 255, 255, 127, 255, 255};
            auto it = wivesOf.find(id);
            static const std::vector<std::pair<int16_t, int16_t>> kNone;
            const auto& wives = it == wivesOf.end() ? kNone : it->second;
            size_t next = 0;
            auto full = [&] {
                for (int i = 0; i < 7; ++i)
                    if (col[i].size() < kCap[i]) return false;
                return true;
            };
            // An empty slot still adds its separator, which keeps the marriages at the same
            // position in all seven columns. Wives 12 in slot 1 and 15 in slot 3 give "12 /  / 15"
            // in the To column.
            for (int k = 1; k <= r.iWifeSlot(); ++k) {
                if (k > 1)
                    for (int i = 0; i < 7; ++i) appendCut(col[i], " / ", kCap[i]);
                while (next < wives.size() && wives[next].first < k) ++next;
                // Every wife read and the columns full: the slots left add nothing.
                if (next == wives.size() && full()) break;
                // Wives sharing a slot are appended one after the other with no separator between
                // them.
                for (; next < wives.size() && wives[next].first == k; ++next) {
                    const int16_t w = wives[next].second;
                    clearRecord(c, *wifeBuf, lastWife);
                    lastWife = w;
                    if (!readkdf(c, *wifeBuf, w)) return 0;
                    PersonRecord wr(*wifeBuf);
                    DateValue m = wr.date(Event::Marriage), d = wr.date(Event::Divorce);
                    const std::string v[7] = {
                        datePresent(m) ? FormatDate(m, DayMonthYear, ports.dates, ports.strings) : "",
                        std::to_string(w),
                        wr.place(Event::Marriage),
                        wr.source(Event::Marriage),
                        datePresent(d) ? FormatDate(d, DayMonthYear, ports.dates, ports.strings) : "",
                        wr.place(Event::Divorce),
                        wr.source(Event::Divorce)};
                    for (int i = 0; i < 7; ++i) appendCut(col[i], v[i], kCap[i]);
                }
            }
            for (const std::string& s : col) f.push_back(text(s));
        } else {
            // Seven empty columns for a man without wife slots or a person of no known sex, so
            // that Death still falls under its heading.
            for (int i = 0; i < 7; ++i) f.emplace_back();
        }
        f.push_back(date(r.date(Event::Death)));
        f.push_back(r.wAge() ? ageText(r.wAge()) : std::string());
        f.push_back(text(r.place(Event::Death)));
        f.push_back(text(r.source(Event::Death)));
        f.push_back(date(r.date(Event::Burial)));
        f.push_back(text(r.place(Event::Burial)));
        f.push_back(text(r.source(Event::Burial)));
        // Without a label the user field is left out, but its column stays, keeping the row at 28.
        f.push_back(settings.szUser1Label.empty() ? std::string() : text(r.user1()));
        f.push_back(settings.szUser2Label.empty() ? std::string() : text(r.user2()));
        std::string row;
        for (size_t i = 0; i < f.size(); ++i) {
            if (i) row += ',';
            row += f[i];
        }
        if (!write(row)) return 0;
    }
    // The commit comes before the note, so the replacements are reported only once the file has
    // been put in place.
    if (!replacing.commit()) return 0;
    if (out.replaced.any())
        ports.ui.messageBox(replacementNote(out.replaced, true), kAppCaption, MsgIcon::Information, MsgButtons::Ok);
    return 1;
}

}  // namespace kh
