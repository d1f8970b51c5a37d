/*
 * Builds the pages of the site as strings in memory and hands each one to the caller's write
 * callback. One Writer serves one run: it settles the title, builds the child and wife lists,
 * writes the person pages, then the surname pages, index, chart, search files and style sheet. The
 * child and wife lists must be complete before the first person page, which reads them for its
 * marriages, children and siblings. Record text stays in Windows-1252 until it is escaped for HTML
 * or JavaScript, and that step also turns it into UTF-8. A failed write or record read sets the
 * shared error text and ends the run, leaving the files written so far to the caller.
 */
#include "cli/web/site.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/dates/date.h"
#include "core/interchange/charset.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"

namespace kh::cli::web {

namespace {

// Text of a record (Windows-1252) as escaped HTML in UTF-8.
std::string h(const std::string& ansi) {
    // Converting first is harmless to the escaping below, because the bytes of a multi-byte UTF-8
    // character are all 0x80 or above and match none of the cases. Both kinds of quote are
    // escaped, so the result also fits inside an attribute value such as alt.
    std::string u = ansiToUtf8(ansi), out;
    out.reserve(u.size());
    for (char ch : u) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += ch;
        }
    }
    return out;
}

// A text for a JavaScript string literal inside the index file.
std::string js(const std::string& ansi) {
    std::string u = ansiToUtf8(ansi), out;
    for (char ch : u) {
        // Quotes and backslashes would end or alter the literal, so they get a backslash in front.
        // A "<" becomes an escape that the script reads back as "<", and control characters are
        // dropped because a raw line break would end the literal.
        if (ch == '"' || ch == '\\') out += '\\';
        if (ch == '<') {
            out += "\\u003c";
            continue;
        }
        if (static_cast<unsigned char>(ch) < 0x20) continue;
        out += ch;
    }
    return out;
}

// Indexed by the byte minus 0x80, so it must keep exactly 128 entries in byte order. An empty
// entry drops the character, and an entry may hold two letters: byte 0xDF becomes "ss".
const char* const kFold[128] = {
    // 0x80..0x9F
    "", "", "", "f", "", "", "", "", "", "", "s", "", "oe", "", "z", "", "", "", "", "", "", "", "", "", "", "", "s",
    "", "oe", "", "z", "y",
    // 0xA0..0xBF
    " ", "", "", "", "", "", "", "", "", "", "a", "", "", "", "", "", "", "", "2", "3", "", "u", "", "", "", "1", "o",
    "", "", "", "", "",
    // 0xC0..0xDF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", "d", "n", "o", "o", "o", "o", "o",
    "", "o", "u", "u", "u", "u", "y", "th", "ss",
    // 0xE0..0xFF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", "d", "n", "o", "o", "o", "o", "o",
    "", "o", "u", "u", "u", "u", "y", "th", "y"};

std::string trimmed(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // The loop has already emptied a text made of spaces only, so npos here means that nothing is
    // left.
    size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b);
}

// The three names, as the imported ones may hold spaces at their ends.
std::string personName(const PersonTableEntry& e) {
    std::string n = trimmed(fieldText(e.szForename));
    std::string m = trimmed(fieldText(e.szMiddle)), s = trimmed(fieldText(e.szSurname));
    // The space goes in only when something stands before it, so a missing forename or middle name
    // leaves no stray or double space.
    if (!m.empty()) n += (n.empty() ? "" : " ") + m;
    if (!s.empty()) n += (n.empty() ? "" : " ") + s;
    return n.empty() ? std::string("(no name)") : n;
}

// Zero stands for "no year", both for an absent date and for one whose year is not positive.
// Callers test the result as a condition, so a real year must never come out as 0.
int yearOf(DateValue v) { return datePresent(v) && dateYear(v) > 0 ? dateYear(v) : 0; }

// "1816-1855" (an en dash), "b. 1816", "d. 1855" or "" (Windows-1252) from the birth (or baptism) and
// death (or burial) years.
std::string lifeYears(const PersonTableEntry& e) {
    // The fallback depends on whether a birth date is present, not on whether it yields a year: a
    // birth date with an empty year text is not replaced by the baptism. Death and burial work the
    // same way.
    std::string b = yearText(datePresent(e.dtBirth) ? e.dtBirth : e.dtBaptism);
    std::string d = yearText(datePresent(e.dtDeath) ? e.dtDeath : e.dtBurial);
    if (!b.empty() && !d.empty()) return b + "\x96" + d;  // an en dash in Windows-1252
    if (!b.empty()) return "b. " + b;
    if (!d.empty()) return "d. " + d;
    return {};
}

// Seven letters from a hash of the exact text: file names of surnames that
// fold alike stay apart, and no run of digits in a name looks like a year.
std::string hashLetters(const std::string& s) {
    // This is 32-bit FNV-1a, and the multiplication is meant to wrap. Seven base-26 digits can
    // hold 26^7, about 8.03 billion values, more than the 4.29 billion of 32 bits, so two
    // different hashes never give the same letters. Changing any of this renames every surname
    // page.
    uint32_t v = 2166136261u;
    for (unsigned char ch : s) v = (v ^ ch) * 16777619u;
    std::string out;
    for (int i = 0; i < 7; ++i, v /= 26) out += char('a' + v % 26);
    return out;
}

// The class names and ids here must match those in the HTML built below. In the pedigree each
// generation is a column of equal height, and space-around spreads its boxes so that a person
// stands roughly level with the middle of the two parents in the next column.
constexpr char kStyle[] = R"CSS(* { box-sizing: border-box; }
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; margin: 0; color: #222; background: #fdfcf8;
       line-height: 1.45; }
header { background: #3b4f3a; color: #fff; padding: .8em 1em; }
header a { color: #fff; }
header h1 { margin: 0; font-size: 1.5em; }
nav a { margin-right: 1em; }
main { max-width: 60em; margin: 0 auto; padding: 1em; }
a { color: #2a5d8a; }
h2 { border-bottom: 1px solid #ccc; font-size: 1.2em; margin-top: 1.5em; }
.years { color: #555; }
.note { font-style: italic; color: #6a4a00; }
.letters a { display: inline-block; min-width: 1.8em; text-align: center; }
ul.names { columns: 16em; padding-left: 1.2em; }
ul.names li { break-inside: avoid; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .2em 1em; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
img.picture { max-width: 100%; height: auto; border: 1px solid #999; }
.pedigree { display: flex; overflow-x: auto; gap: .5em; }
.pedigree .gen { display: flex; flex-direction: column; justify-content: space-around; min-width: 10em; flex: 1; }
.pedigree .box { border: 1px solid #8a9a88; border-radius: 4px; padding: .2em .4em; margin: .15em 0;
                 background: #fff; font-size: .9em; }
.pedigree .empty { border-style: dashed; color: #999; }
.chart { overflow: auto; border: 1px solid #ccc; background: #fff; }
#q { font-size: 1.1em; width: 100%; max-width: 30em; padding: .3em; }
@media (max-width: 600px) { dl.facts { grid-template-columns: 1fr; } dl.facts dd { margin-bottom: .4em; } }
)CSS";

// Every typed word must occur somewhere in the folded name or in the years, so "mul 18" finds Anna
// Müller (1816–1855). Accents are split off by NFD and removed, much as foldText does on the C++
// side. Names are inserted through textContent, so they are never parsed as HTML. The script uses
// KH_INDEX and the page's elements as soon as it loads, so both must exist before it.
constexpr char kSearchScript[] = R"JS(function fold(s) {
  return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
          .replace(/\u00df/g, "ss").replace(/\u00e6/g, "ae").replace(/\u0153/g, "oe");
}
function show(q) {
  var words = fold(q).split(/\s+/).filter(function (w) { return w.length > 0; });
  var list = document.getElementById("results");
  list.textContent = "";
  if (words.length === 0) return;
  var found = 0;
  KH_INDEX.forEach(function (p) {
    var f = fold(p.n);
    if (!words.every(function (w) { return f.indexOf(w) >= 0 || p.y.indexOf(w) >= 0; })) return;
    var li = document.createElement("li");
    var a = document.createElement("a");
    a.href = p.u;
    a.textContent = p.n;
    li.appendChild(a);
    if (p.y) li.appendChild(document.createTextNode(" (" + p.y + ")"));
    list.appendChild(li);
    found++;
  });
  document.getElementById("count").textContent = found + (found === 1 ? " person" : " persons");
}
var box = document.getElementById("q");
var given = new URLSearchParams(window.location.search).get("q");
if (given) box.value = given;
show(box.value);
box.addEventListener("input", function () { show(box.value); });
)JS";

struct Writer {
    // Apart from its own title, lists and formatting helpers, the Writer holds references, so it
    // must not outlive the arguments of writeSite.
    Writer(Collection& c, const SiteOptions& o, const WriteFile& write, const PictureToPng& picture, std::string& error)
        : c(c), o(o), write(write), picture(picture), error(error) {}
    Collection& c;
    const SiteOptions& o;
    const WriteFile& write;
    const PictureToPng& picture;
    std::string& error;
    FixedDateSettings dates{0, "/"};
    BuiltinStrings strings;
    std::string title;
    // Both are indexed by person id and stay empty until relatives() fills them; the entry for id
    // 0 is unused.
    std::vector<std::vector<int>> children, wives;

    // Every file of the site goes through here, so a failed write always leaves its path in error
    // before the callers return false.
    bool put(const std::string& path, const std::string& bytes) {
        if (write(path, bytes)) return true;
        error = "cannot write " + path;
        return false;
    }

    // pageTitle and body must already be HTML in UTF-8, as they are inserted unchanged. Only the
    // site title and the living note are escaped here, because both are kept in Windows-1252.
    std::string page(const std::string& pageTitle, const std::string& body) const {
        std::string p =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
            pageTitle +
            "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
            "<header><h1><a href=\"index.html\">" +
            h(title) +
            "</a></h1>\n<nav>"
            "<a href=\"index.html\">Surnames</a><a href=\"chart.html\">Chart</a>"
            "<a href=\"search.html\">Search</a></nav></header>\n<main>\n";
        if (!o.livingNote.empty()) p += "<p class=\"note\">" + h(o.livingNote) + "</p>\n";
        return p + body + "</main>\n</body>\n</html>\n";
    }

    std::string link(int id) const {
        // An id without a live person gives an empty string rather than a dead link, so callers
        // check first where an empty list item or box would show.
        if (!c.livePerson(id)) return {};
        const PersonTableEntry& e = c.entry(id);
        std::string y = lifeYears(e);
        return "<a href=\"" + personPage(id) + "\">" + h(personName(e)) + "</a>" +
               (y.empty() ? "" : " <span class=\"years\">(" + h(y) + ")</span>");
    }

    std::string date(DateValue v) { return datePresent(v) ? FormatDate(v, LongMonth, dates, strings) : ""; }

    // An event's line: date, place, source (and the age at death).
    std::string event(const PersonRecord& r, Event e, bool age) {
        // Only the parts that exist are joined with commas, and the source follows after a full
        // stop. A place "London" with the source "Parish register" gives "at London. Source:
        // Parish register"; an event with nothing recorded gives "", which makes the caller leave
        // out its row.
        std::vector<std::string> parts;
        if (std::string d = date(r.date(e)); !d.empty()) parts.push_back(h(d));
        if (std::string p = r.place(e); !p.empty()) parts.push_back("at " + h(p));
        if (age && r.wAge()) {
            static const char* kUnits[] = {"years", "days", "weeks", "months"};
            // The high byte of the age is a unit letter and the low byte the number: 0x6D06 is 'm'
            // and 6, giving "aged 6 months". Any other letter, or none, counts as years.
            char unit = char(r.wAge() >> 8);
            int k = unit == 'd' ? 1 : unit == 'w' ? 2 : unit == 'm' ? 3 : 0;
            parts.push_back("aged " + std::to_string(r.wAge() & 0xFF) + " " + kUnits[k]);
        }
        std::string out;
        for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
        if (std::string s = r.source(e); !s.empty()) out += (out.empty() ? "" : ". ") + std::string("Source: ") + h(s);
        return out;
    }

    void relatives() {
        // Ids start at 1 and run up to iMaxId inclusive, hence one more element than the highest
        // id.
        const size_t n = size_t(c.iMaxId) + 1;
        children.assign(n, {});
        wives.assign(n, {});
        for (int i = 1; i <= c.iMaxId; ++i) {
            if (!c.livePerson(i)) continue;
            const PersonTableEntry& e = c.entry(i);
            // Records point only from child to parent and from wife to husband, and this pass
            // turns those links round. A child is entered under each live parent, and since ids
            // are visited upwards, each list of children is in id order.
            for (int p : {int(e.iMother), int(e.iFather)})
                if (c.livePerson(p)) children[size_t(p)].push_back(i);
            if (c.livePerson(e.iHusband)) wives[size_t(e.iHusband)].push_back(i);
        }
        // Wives appear in the order of their slots; the stable sort keeps id order where two slots
        // are equal.
        for (auto& w : wives)
            std::stable_sort(w.begin(), w.end(),
                             [&](int a, int b) { return c.entry(a).iWifeSlot < c.entry(b).iWifeSlot; });
    }

    std::string pedigree(int id) {
        std::vector<int> slot(16, 0);  // Ahnentafel numbers 1..15
        slot[1] = id;
        // The father of number k is 2k and the mother 2k + 1, so the mother, 3, has her parents at
        // 6 and 7. The loop stops at 7 because 8 to 15 are the last generation shown. An unknown
        // person stays 0, and so do all of that person's ancestors.
        for (int k = 1; k < 8; ++k)
            if (c.livePerson(slot[size_t(k)])) {
                const PersonTableEntry& e = c.entry(slot[size_t(k)]);
                slot[size_t(2 * k)] = c.livePerson(e.iFather) ? e.iFather : 0;
                slot[size_t(2 * k + 1)] = c.livePerson(e.iMother) ? e.iMother : 0;
            }
        std::string out = "<div class=\"pedigree\">\n";
        for (int g = 0; g < 4; ++g) {
            out += "<div class=\"gen\">";
            // Generation g covers the numbers from 2^g up to but not including 2^(g+1): for g = 2
            // these are 4 to 7, the grandparents.
            for (int k = 1 << g; k < 2 << g; ++k) {
                int who = slot[size_t(k)];
                out += who ? "<div class=\"box\">" + link(who) + "</div>" : "<div class=\"box empty\">unknown</div>";
            }
            out += "</div>\n";
        }
        return out + "</div>\n";
    }

    std::string list(const std::vector<int>& ids) const {
        if (ids.empty()) return {};
        std::string out = "<ul>";
        for (int i : ids) out += "<li>" + link(i) + "</li>";
        return out + "</ul>\n";
    }

    bool personFile(int id, RecordBuffer& buf, RecordBuffer& wifeBuf) {
        // Both buffers come from run() and are reused for every person, so each is cleared before
        // a read.
        buf.clear();
        if (!readkdf(c, buf, id)) {
            error = "cannot read person " + std::to_string(id);
            return false;
        }
        PersonRecord r(buf);
        const PersonTableEntry& e = c.entry(id);
        std::string name = personName(e);
        std::string b = "<h1>" + h(name) + "</h1>\n";
        if (std::string y = lifeYears(e); !y.empty()) b += "<p class=\"years\">" + h(y) + "</p>\n";
        b += "<dl class=\"facts\">\n";
        // A row is added only when it has content, which lets the calls below pass every field
        // without testing it. Label and value go in as they are, so text from records or settings
        // must pass through h() first.
        auto fact = [&](const std::string& label, const std::string& html) {
            if (!html.empty()) b += "<dt>" + label + "</dt><dd>" + html + "</dd>\n";
        };
        fact("Forename", h(r.forename()));
        fact("Middle name", h(r.middle()));
        fact("Surname", h(r.surname()));
        fact("Sex", r.cSex() == 'M' ? "Male" : r.cSex() == 'F' ? "Female" : "Not known");
        fact("Birth", event(r, Event::Birth, false));
        fact("Baptism", event(r, Event::Baptism, false));
        fact("Death", event(r, Event::Death, true));
        // Burial and cremation share one event in the record; the flag in the table entry only
        // picks the label.
        fact((e.wFlags & PF_BURIED) ? "Burial" : "Cremation", event(r, Event::Burial, false));
        fact("Occupation", h(r.occupation()));
        if (o.bUser1On) fact(h(o.szUser1Label.empty() ? "User 1" : o.szUser1Label), h(r.user1()));
        if (o.bUser2On) fact(h(o.szUser2Label.empty() ? "User 2" : o.szUser2Label), h(r.user2()));
        b += "</dl>\n";
        if (std::string pic = r.picture(); !pic.empty()) {
            // A picture that cannot be turned into PNG is left out and the page is still written.
            // Failing to write the image file, in contrast, ends the whole run.
            if (std::optional<std::string> png = picture(pic)) {
                std::string file = "img/p" + std::to_string(id) + ".png";
                if (!put(file, *png)) return false;
                b += "<p><img class=\"picture\" src=\"" + file + "\" alt=\"Picture of " + h(name) + "\"></p>\n";
            }
        }
        std::vector<int> parents;
        for (int p : {int(e.iFather), int(e.iMother)})
            if (c.livePerson(p)) parents.push_back(p);
        if (!parents.empty()) b += "<h2>Parents</h2>\n" + list(parents);

        // Each marriage with its children; the wife's record holds it.
        std::vector<int> spouses = wives[size_t(id)];
        // A person may have a husband and also be named as husband by others, so both kinds of
        // link are gathered, the husband first.
        if (c.livePerson(e.iHusband)) spouses.insert(spouses.begin(), e.iHusband);
        // Runs parallel to this person's list of children and marks those already listed under a
        // marriage.
        std::vector<bool> shown(children[size_t(id)].size(), false);
        for (int sp : spouses) {
            const bool iAmWife = sp == e.iHusband;
            // If person 5 has husband 9, the page of 5 and the page of 9 both arrive at wife 5 and
            // husband 9. Both therefore read the same record and show the same marriage details.
            const int wife = iAmWife ? id : sp, husband = iAmWife ? sp : id;
            wifeBuf.clear();
            // The marriage is read into wifeBuf even when the wife is the person of this page, so
            // that buf still holds this person's record for the notes further down.
            if (!readkdf(c, wifeBuf, wife)) {
                error = "cannot read person " + std::to_string(wife);
                return false;
            }
            PersonRecord w(wifeBuf);
            b += "<h2>Marriage</h2>\n<dl class=\"facts\">\n<dt>Spouse</dt><dd>" + link(sp) + "</dd>\n";
            if (std::string m = event(w, Event::Marriage, false); !m.empty())
                b += "<dt>Married</dt><dd>" + m + "</dd>\n";
            if (std::string d = event(w, Event::Divorce, false); !d.empty())
                b += "<dt>Divorced</dt><dd>" + d + "</dd>\n";
            b += "</dl>\n";
            std::vector<int> kids;
            const std::vector<int>& mine = children[size_t(id)];
            for (size_t k = 0; k < mine.size(); ++k) {
                const PersonTableEntry& ch = c.entry(mine[k]);
                // Both parents must match. A child with only one known parent, or with a parent
                // outside this marriage, stays unmarked and is listed after the marriages.
                if (ch.iMother == wife && ch.iFather == husband) {
                    kids.push_back(mine[k]);
                    shown[k] = true;
                }
            }
            if (!kids.empty()) b += "<h3>Children</h3>\n" + list(kids);
        }
        std::vector<int> others;
        for (size_t k = 0; k < shown.size(); ++k)
            if (!shown[k]) others.push_back(children[size_t(id)][k]);
        if (!others.empty())
            b += "<h2>" + std::string(spouses.empty() ? "Children" : "Other children") + "</h2>\n" + list(others);

        std::vector<int> siblings;
        for (int p : parents)
            for (int s : children[size_t(p)])
                if (s != id && std::find(siblings.begin(), siblings.end(), s) == siblings.end()) siblings.push_back(s);
        std::sort(siblings.begin(), siblings.end());
        if (!siblings.empty()) b += "<h2>Brothers and sisters</h2>\n" + list(siblings);

        if (std::string notes = r.notes(); !notes.empty()) {
            b += "<h2>Notes</h2>\n";
            // Paragraphs at blank lines; single line breaks kept.
            std::string t;
            // Dropping the carriage returns turns CR LF pairs into single line feeds; otherwise
            // the search for two line feeds in a row would miss blank lines.
            for (char ch : notes)
                if (ch != '\r') t += ch;
            size_t start = 0;
            while (start <= t.size()) {
                size_t end = t.find("\n\n", start);
                std::string para = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
                // Escaping comes before the breaks are put in, or the br tags would be escaped
                // too. The notes "a", "b", a blank line and "c" become one paragraph of a and b
                // with a break between them, and a second paragraph of c.
                std::string html = h(para);
                std::string withBreaks;
                for (char ch : html) withBreaks += ch == '\n' ? std::string("<br>\n") : std::string(1, ch);
                if (!para.empty()) b += "<p>" + withBreaks + "</p>\n";
                if (end == std::string::npos) break;
                start = end + 2;
            }
        }
        b += "<h2>Pedigree</h2>\n" + pedigree(id);
        return put(personPage(id), page(h(name) + " - " + h(title), b));
    }

    struct Surname {
        std::string text, fold;
        std::vector<int> ids;
    };

    std::vector<int> sortedIds(std::vector<int> ids) const {
        std::vector<std::pair<std::string, int>> keyed;
        for (int i : ids) {
            const PersonTableEntry& e = c.entry(i);
            char year[8];
            // Padding the year to five digits makes text order equal number order, and persons
            // without a year (00000) come first among equal names. The \x01 separator sorts below
            // any printable character, so "ann" stays ahead of "anna" whatever follows. Full ties
            // fall back to the id, the second half of the pair.
            std::snprintf(year, sizeof year, "%05d", yearOf(e.dtBirth) ? yearOf(e.dtBirth) : yearOf(e.dtBaptism));
            keyed.push_back(
                {foldText(fieldText(e.szForename)) + '\x01' + foldText(fieldText(e.szMiddle)) + '\x01' + year, i});
        }
        std::stable_sort(keyed.begin(), keyed.end());
        ids.clear();
        for (auto& k : keyed) ids.push_back(k.second);
        return ids;
    }

    bool run(const Progress& progress) {
        auto fam = newRecordBuffer();
        // The family record is number 0. A collection without one is accepted, and a title that is
        // still empty after this becomes "Family".
        if (!c.index.empty() && c.index[0].iLength > 0 && !readkdf(c, *fam, 0)) {
            error = "cannot read the family record";
            return false;
        }
        title = o.title.empty() ? FamilyRecord(*fam).family() : o.title;
        if (title.empty()) title = "Family";
        relatives();

        // The surnames in the order a reader looks them up.
        std::map<std::string, Surname> bySurname;
        int persons = 0, first = 0, last = 0, marriages = 0;
        for (int i = 1; i <= c.iMaxId; ++i) {
            if (!c.livePerson(i)) continue;
            const PersonTableEntry& e = c.entry(i);
            ++persons;
            // Counted from the wife's side only, so a marriage is not counted a second time at the
            // husband.
            if (c.livePerson(e.iHusband)) ++marriages;
            for (Event ev :
                 {Event::Birth, Event::Baptism, Event::Marriage, Event::Divorce, Event::Death, Event::Burial})
                if (int y = yearOf(e.date(ev))) {
                    // Zero means that no year has been found yet, so it must not enter the
                    // minimum. The maximum needs no such test, as the years that reach it are
                    // positive.
                    first = first ? std::min(first, y) : y;
                    last = std::max(last, y);
                }
            std::string s = fieldText(e.szSurname);
            // The folded text leads the key, so "Müller" and "Muller" stand side by side under
            // "muller", while the exact text after the separator keeps them as two surnames with a
            // page each.
            Surname& entry = bySurname[foldText(s) + '\x01' + s];
            entry.text = s;
            entry.fold = foldText(s);
            entry.ids.push_back(i);
        }

        // Person pages.
        auto buf = newRecordBuffer(), wifeBuf = newRecordBuffer();
        int done = 0;
        for (int i = 1; i <= c.iMaxId; ++i) {
            if (!c.livePerson(i)) continue;
            if (!personFile(i, *buf, *wifeBuf)) return false;
            if (progress) progress(++done, persons);
        }

        // Surname pages and the index.
        std::string letters = "<p class=\"letters\">", sections;
        char current = 0;
        for (auto& [key, s] : bySurname) {
            // Surnames that are empty or do not start with a letter after folding go under "#". A
            // fold of "muller" gives 'm' - 32, which is 'M'.
            char initial = !s.fold.empty() && s.fold[0] >= 'a' && s.fold[0] <= 'z' ? char(s.fold[0] - 32) : '#';
            // Sections open when the initial changes, which relies on the map being ordered by
            // folded text. While current is 0 no list is open, so there is nothing to close.
            if (initial != current) {
                if (current) sections += "</ul>\n";
                current = initial;
                std::string anchor = initial == '#' ? "other" : std::string(1, initial);
                letters += "<a href=\"#" + anchor + "\">" + std::string(1, initial) + "</a> ";
                sections += "<h2 id=\"" + anchor + "\">" + std::string(1, initial) + "</h2>\n<ul class=\"names\">\n";
            }
            std::string shownName = s.text.empty() ? "(no surname)" : s.text;
            sections += "<li><a href=\"" + surnamePage(s.text) + "\">" + h(shownName) + "</a> (" +
                        std::to_string(s.ids.size()) + ")</li>\n";
            std::string body = "<h1>" + h(shownName) + "</h1>\n<p>" + std::to_string(s.ids.size()) +
                               (s.ids.size() == 1 ? " person" : " persons") + "</p>\n<ul class=\"names\">\n";
            for (int i : sortedIds(s.ids)) body += "<li>" + link(i) + "</li>\n";
            body += "</ul>\n";
            // The address comes from the same call with the same text as the link in the index
            // above; using the folded text in either place would break the link.
            if (!put(surnamePage(s.text), page(h(shownName) + " - " + h(title), body))) return false;
        }
        if (current) sections += "</ul>\n";
        letters += "</p>\n";
        // The dash is written directly as UTF-8 because this text goes into the page without h().
        // Years from 1816 to 1902 give "1816–1902", a single year stands alone, and no years leave
        // the line out.
        std::string range = first ? std::to_string(first) + (last != first ? "\xE2\x80\x93" + std::to_string(last) : "")
                                  : std::string();
        std::string index = "<h1>" + h(title) + "</h1>\n";
        if (!range.empty()) index += "<p class=\"years\">" + range + "</p>\n";
        index +=
            "<p>" + std::to_string(persons) + (persons == 1 ? " person, " : " persons, ") +
            std::to_string(bySurname.size()) + (bySurname.size() == 1 ? " surname, " : " surnames, ") +
            std::to_string(marriages) + (marriages == 1 ? " marriage" : " marriages") + ".</p>\n" +
            "<p><a href=\"chart.html\">The family tree chart</a> \xC2\xB7 <a href=\"search.html\">Search</a></p>\n" +
            "<h2>Surnames</h2>\n" + letters + sections;
        if (!put("index.html", page(h(title), index))) return false;

        // The chart: the tree window's picture, each box a link.
        std::string chart = "<h1>Chart</h1>\n";
        if (o.chartSvg.empty()) {
            chart += "<p>Nobody is on the chart.</p>\n";
        } else {
            std::string svg = o.chartSvg;
            // An XML declaration has no place inside an HTML body, so the first line is cut when
            // it starts with one. Without a line break, npos + 1 wraps to 0 and nothing is erased.
            if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);
            std::string links = "<g class=\"links\">\n";
            for (int i = 1; i <= c.iMaxId; ++i) {
                const PersonTableEntry& e = c.entry(i);
                if (!c.livePerson(i) || !e.placed()) continue;
                // Subtracting the chart's top left corner moves the box into the coordinates of
                // the SVG: a box at 340 with chartLeft 300 gets x = 40. The fill is transparent
                // rather than none, because an unfilled shape would not take clicks on its inside.
                links += "<a href=\"" + personPage(i) + "\"><rect x=\"" + std::to_string(e.iPosX - o.chartLeft) +
                         "\" y=\"" + std::to_string(e.iPosY - o.chartTop) + "\" width=\"" +
                         std::to_string(std::max<int>(e.iBoxWidth, 1)) + "\" height=\"" +
                         std::to_string(std::max<int>(e.iBoxHeight, 1)) + "\" fill=\"transparent\"><title>" +
                         h(personName(e)) + "</title></rect></a>\n";
            }
            links += "</g>\n";
            // SVG paints in document order, so inserting just before the closing tag puts the
            // links on top of the picture, where they receive the clicks. If no closing tag is
            // found, the chart is shown without links.
            size_t end = svg.rfind("</svg>");
            if (end != std::string::npos) svg.insert(end, links);
            chart += "<div class=\"chart\">\n" + svg + "</div>\n";
        }
        if (!put("chart.html", page("Chart - " + h(title), chart))) return false;

        // Search: the index as a script, which a page opened from a folder
        // may load where it may not fetch a file.
        std::string idx = "var KH_INDEX = [\n";
        for (int i = 1; i <= c.iMaxId; ++i) {
            if (!c.livePerson(i)) continue;
            const PersonTableEntry& e = c.entry(i);
            std::string y = lifeYears(e);
            // The comma after the last entry is allowed in a JavaScript array and adds no element.
            // The page name needs no escaping, as it holds only letters, digits and a dot.
            idx += "{\"n\":\"" + js(personName(e)) + "\",\"y\":\"" + js(y) + "\",\"u\":\"" + personPage(i) + "\"},\n";
        }
        idx += "];\n";
        if (!put("search-index.js", idx) || !put("search.js", kSearchScript)) return false;
        // The order of the markup matters: the input and the result list come first, then the
        // index that defines KH_INDEX, then the script that uses all of them at once.
        std::string search =
            "<h1>Search</h1>\n<p><label for=\"q\">Name or year:</label><br>\n"
            "<input id=\"q\" type=\"search\" autofocus></p>\n<p id=\"count\"></p>\n"
            "<ul id=\"results\" class=\"names\"></ul>\n"
            "<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n";
        if (!put("search.html", page("Search - " + h(title), search))) return false;
        return put("style.css", kStyle);
    }
};

}  // namespace

std::string personPage(int id) { return "p" + std::to_string(id) + ".html"; }

std::string surnamePage(const std::string& surname) {
    // Only a to z and digits reach the file name, so "O'Brien" gives "obrien". A surname with none
    // of these becomes "none". Cutting at 40 characters cannot merge two long surnames by itself,
    // since the letters at the end are hashed from the whole text.
    std::string slug;
    for (char ch : foldText(surname))
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) slug += ch;
    if (slug.empty()) slug = "none";
    if (slug.size() > 40) slug.resize(40);
    return "s-" + slug + "-" + hashLetters(surname) + ".html";
}

std::string foldText(const std::string& ansi) {
    std::string out;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and miss
    // the table. The result can be longer or shorter than the input, as "Straße" becomes
    // "strasse"; ASCII spaces and punctuation pass through unchanged.
    for (unsigned char ch : ansi) {
        if (ch >= 0x80)
            out += kFold[ch - 0x80];
        else if (ch >= 'A' && ch <= 'Z')
            out += char(ch + 32);
        else
            out += char(ch);
    }
    return out;
}

bool writeSite(Collection& c, const SiteOptions& options, const WriteFile& write, const PictureToPng& picture,
               const Progress& progress, std::string& error) {
    Writer w(c, options, write, picture, error);
    return w.run(progress);
}

}  // namespace kh::cli::web
