// The GEDCOM import driver, the identifier table and the notes builder.
#include <algorithm>
#include <cstdint>
#include <new>

#include "core/data/person_record.h"
#include "core/interchange/gedcom_import.h"
#include "core/shell/error_text.h"
#include "core/shell/messages.h"

namespace kh {

void NotesText::continuation(std::string_view s) {
    size_t room = kMaxNotesLength - text_.size();
    text_.append(s.substr(0, room < s.size() ? room : s.size()));
}

void NotesText::paragraph(std::string_view s) {
    if (!text_.empty()) continuation("\r\n\r\n");
    continuation(s);
}

std::string NotesText::tidy(std::string_view s) {
    std::string t;
    t.reserve(s.size());
    for (size_t p = 0; p <= s.size();) {
        size_t e = s.find("\r\n", p);
        if (e == std::string::npos) e = s.size();
        std::string_view line = s.substr(p, e - p);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (p == 0)
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        t += line;
        if (e < s.size()) t += "\r\n";
        p = e + 2;
    }
    while (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
    return t;
}

std::string NotesText::recordForm(std::string_view s) {
    // The text is lines joined by CR LF (a value holds neither). tidy would
    // take the blanks at the end of each whole line; beyond that, a run of
    // blanks or of line ends longer than the notes can hold, and whatever
    // follows the first kMaxNotesLength characters that stay whatever comes
    // after them, cannot reach the notes.
    const size_t cap = kMaxNotesLength;
    std::string out;
    out.reserve(std::min(s.size(), 3 * cap));
    size_t lineEnds = 0;  // CR LF pairs since the last character kept
    for (size_t p = 0; p <= s.size();) {
        size_t e = s.find("\r\n", p);
        const bool whole = e != std::string_view::npos;
        if (!whole) e = s.size();
        std::string_view line = s.substr(p, e - p);
        if (whole)
            while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        for (size_t i = 0; i < line.size();) {
            size_t j = i;
            while (j < line.size() && line[j] == ' ') ++j;
            out.append(std::min(j - i, cap), ' ');
            if (j == line.size()) break;
            i = j;
            while (j < line.size() && line[j] != ' ') ++j;
            // Once the text holds cap characters that stay whatever follows
            // (it ends in one that is no blank), the rest cannot reach the notes.
            out.append(line.substr(i, std::min(j - i, out.size() < cap ? cap - out.size() : 1)));
            if (out.size() >= cap) return out;
            lineEnds = 0;
            i = j;
        }
        if (!whole) break;
        if (lineEnds++ <= cap / 2) out += "\r\n";
        p = e + 2;
    }
    return out;
}

bool PendingRecords::write(const RecordBuffer& rec, int id) {
    int16_t len = recordLength(rec, id);
    if (id < 1 || id > kMaxPersonId || len <= 0 || size_t(len) > kRecordBufferSize) return writekdf(c_, rec, id) == 1;
    if (recs_.size() <= size_t(id)) recs_.resize(size_t(id) + 1);
    std::vector<uint8_t>& r = recs_[size_t(id)];
    bytes_ -= r.size();
    r.assign(rec.bytes.begin(), rec.bytes.begin() + len);
    bytes_ += r.size();
    return bytes_ <= kPendingBudget || flush();
}

bool PendingRecords::read(RecordBuffer& rec, int id) {
    if (id >= 1 && size_t(id) < recs_.size() && !recs_[size_t(id)].empty()) {
        const std::vector<uint8_t>& r = recs_[size_t(id)];
        std::copy(r.begin(), r.end(), rec.bytes.begin());
        return true;
    }
    return readkdf(c_, rec, id) == 1;
}

bool PendingRecords::flush() {
    // One stream into the work file: a seek and a write for each record
    // cost more than the whole import.
    bool ok = appendkdf(c_, recs_) == 1;
    recs_.clear();
    bytes_ = 0;
    return ok;
}

void GedImport::store(CachedLine& k, const std::string& ansi) {
    k.parsed = parsged(ansi, line) == 1;
    if (!k.parsed) return;
    k.level = line.level;
    k.tag = line.tag;
    k.hasValue = line.hasValue;
    k.text = uint32_t(arena.size());
    k.tagLength = uint16_t(line.tagText.size());
    k.valueLength = uint16_t(line.value.size());
    arena += line.tagText;
    arena += line.value;
}

bool GedImport::loadLines() {
    lines.clear();
    arena.clear();
    // The arena is addressed with 32 bits; a file that large is not a family
    // that fits in memory anyway.
    if (reader.length() >= int64_t(UINT32_MAX / 2)) throw std::bad_alloc();
    // Lines of real files run 12 to 30 bytes, and a line keeps about as
    // many bytes of text.
    lines.reserve(size_t(reader.length() / 12));
    arena.reserve(size_t(reader.length()));
    std::string ansi;
    bool started = false;
    for (bool more = reader.readged(true); more; more = reader.readged(false)) {
        if (!started && reader.line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            // A byte-order mark after blank lines: the file is UTF-8 all the same.
            reader.line.erase(0, 3);
            if (reader.charset == GedCharset::Cp437) reader.charset = GedCharset::Utf8;
        }
        CachedLine& k = lines.emplace_back();
        // Most lines are ASCII, the same in every character set: parsed as
        // read, without a decoded copy.
        uint8_t high = 0;
        for (char ch : reader.line) high |= uint8_t(ch);
        if (high < 0x80) {
            store(k, reader.line);
        } else {
            reader.ansiLine(ansi, &replaced);
            store(k, ansi);
            k.raw = uint32_t(arena.size());
            k.rawLength = uint16_t(reader.line.size());
            arena += reader.line;
        }
        started = started || k.parsed;
    }
    nextCached = 0;
    return !reader.readError;
}

void GedImport::redecode() {
    replaced = {};
    for (CachedLine& k : lines)
        if (k.rawLength)
            store(k, lineToAnsi(std::string_view(arena).substr(k.raw, k.rawLength), reader.charset, &replaced));
}

bool GedImport::nextLine(bool bRewind) {
    if (bRewind) nextCached = 0;
    while (nextCached < lines.size()) {
        const CachedLine& k = lines[nextCached++];
        if (!k.parsed) continue;
        line.level = k.level;
        line.tag = k.tag;
        line.hasValue = k.hasValue;
        line.tagText.assign(arena, k.text, k.tagLength);
        line.value.assign(arena, k.text + k.tagLength, k.valueLength);
        return true;
    }
    return false;
}

bool GedImport::firstLine() {
    // Blank lines before the header are skipped.
    return nextLine(true);
}

int findref(const GedImport& g, const std::string* identifier) { return identifier ? findref(g, *identifier) : 0; }

int findref(const GedImport& g, std::string_view identifier) {
    const int* n = g.refIndex.find(identifier);
    return n ? *n : 0;
}

int16_t scanrefs(GedImport& g) {
    g.giGedIndis = 0;
    g.refIndex.clear();
    // The empty identifier (a record without one, or a pointer without
    // a value) and GEDCOM's null pointer @VOID@ name nobody.
    g.refIndex.reserve(size_t(g.expectedIndis) + 2);
    g.refIndex.emplace("", 0);
    g.refIndex.emplace("VOID", 0);
    for (const GedImport::CachedLine& k : g.lines) {
        if (!k.parsed) continue;
        if (k.tag == GedTRLR) break;
        if (k.level != 0 || k.tag != GedINDI) continue;
        if (k.hasValue && k.valueLength > kMaxGedIdentifier) {
            if (g.options.pWhy)
                *g.options.pWhy = g.strings.get(IDS_GEDIDTOOLONG);
            else
                g.c.errors.FatalError(IDS_GEDIDTOOLONG, "impindi", 86, false);
            return 0;
        }
        ++g.giGedIndis;
        if (k.hasValue) g.refIndex.emplace(g.value(k), g.giGedIndis);  // keeps the first of a duplicate
        g.progress.number(2, g.giGedIndis);
    }
    return 1;
}

namespace {

// Before any pass: the character set the header names, and the number of
// individuals, so that a file too large for 16-bit person numbers is
// refused before anything is stored.
struct Prescan {
    int indis = 0, fams = 0;
    bool trailer = false;
};

void prescan(GedImport& g, Prescan& p) {
    bool inHead = false, inGedc = false, version7 = false;
    bool bom = g.reader.charset != GedCharset::Cp437;
    for (const GedImport::CachedLine& k : g.lines) {
        if (!k.parsed) continue;
        if (k.tag == GedTRLR) {
            p.trailer = true;
            break;
        }
        const std::string_view tag = g.tagText(k), value = g.value(k);
        if (k.level == 0) {
            inHead = k.tag == GedHEAD;
            if (k.tag == GedINDI) ++p.indis;
            if (k.tag == GedFAM) ++p.fams;
        } else if (inHead && k.level == 1) {
            inGedc = tag == "GEDC";
            if (tag == "CHAR" && k.hasValue && !bom) g.reader.charset = charsetFromName(value);
        } else if (inGedc && k.level == 2 && tag == "VERS" && k.hasValue) {
            version7 = value.size() >= 2 && value[0] == '7' && value[1] == '.';
        }
    }
    // GEDCOM 7 is UTF-8 by definition and has no CHAR line.
    if (version7 && !bom) g.reader.charset = GedCharset::Utf8;
    g.version7 = version7;
}

// The NOTE records, "0 @N1@ NOTE text" and its CONT and CONC lines, and
// GEDCOM 7's shared notes, "0 @N1@ SNOTE text", which may be HTML.
void scanNotes(GedImport& g) {
    std::string* text = nullptr;
    bool html = false;
    std::string* title = nullptr;  // of the source record being read
    bool abbreviated = false;
    std::vector<std::string> shared;                  // the SNOTE records in file order
    std::unordered_map<std::string_view, bool> used;  // the SNOTE records pointed to
    auto end = [&] {
        if (text && html) *text = htmlToText(*text, &g.replaced);
        text = nullptr;
        html = false;
    };
    for (const GedImport::CachedLine& k : g.lines) {
        if (!k.parsed) continue;
        if (k.level == 0) {
            end();
            std::string_view v = g.value(k);
            title = g.version7 && v == "SOUR" ? &g.sourceTitles[std::string(g.tagText(k))] : nullptr;
            abbreviated = false;
            const size_t word = g.version7 && v.substr(0, 5) == "SNOTE" ? 5 : v.substr(0, 4) == "NOTE" ? 4 : 0;
            if (k.tag == 0 && k.hasValue && word && (v.size() == word || v[word] == ' ')) {
                text = &g.noteRecords[std::string(g.tagText(k))].text;
                if (word == 5) shared.emplace_back(g.tagText(k));
                if (v.size() > word + 1) *text = std::string(v.substr(word + 1));
            }
        } else if (text && k.level == 1 && (k.tag == GedCONT || k.tag == GedCONC)) {
            if (k.tag == GedCONT) *text += "\r\n";
            *text += g.value(k);
        } else if (text && g.version7 && k.level == 1 && g.tagText(k) == "MIME" && isHtmlMediaType(g.value(k))) {
            html = true;
        } else if (title && k.level == 1 && k.hasValue && (g.tagText(k) == "ABBR" || k.tag == GedTITL)) {
            if (!abbreviated) *title = std::string(g.value(k));
            abbreviated = abbreviated || g.tagText(k) == "ABBR";
        } else if (g.version7 && k.tag == 0 && k.hasValue && g.tagText(k) == "SNOTE") {
            used[g.value(k)] = true;
        }
    }
    end();
    for (std::string& id : shared)
        if (!used.count(id)) g.unreferencedNotes.push_back(std::move(id));
    // Once each record's HTML is plain text.
    for (auto& [id, r] : g.noteRecords) {
        r.form = NotesText::recordForm(r.text);
        r.tidied = NotesText::tidy(r.form);
    }
}

void errorBox(Ui& ui, std::string_view text) { ui.messageBox(text, kAppCaption, MsgIcon::Stop, MsgButtons::Ok); }

// The first line of a file that is not GEDCOM, as the reason shows it: its
// number (blank lines before it count) and its start, control bytes as "?".
std::string firstLineShown(GedcomReader& reader) {
    for (bool more = reader.readged(true); more; more = reader.readged(false)) {
        std::string text = reader.ansiLine();
        size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        text.erase(0, start);
        const bool cut = text.size() > 40;
        if (cut) text.resize(40);
        for (char& ch : text)
            if (uint8_t(ch) < 32 || ch == 127) ch = '?';
        return "line " + std::to_string(reader.lineNumber()) + " reads \"" + text + (cut ? "...\"" : "\"");
    }
    return {};
}

}  // namespace

int16_t impged(Collection& c, const std::string& path, Ui& ui, const DateSettings& dates, const Strings& strings,
               const GedcomImportOptions& options) {
    // A refusal is said once: in its own box, or as the caller's reason.
    auto refuse = [&](std::string_view box, std::string why) -> int16_t {
        if (options.pWhy)
            *options.pWhy = std::move(why);
        else
            errorBox(ui, box);
        return 0;
    };
    auto unreadable = [&]() -> int16_t {
        if (options.pWhy) *options.pWhy = "The file cannot be read.";
        return 0;
    };
    std::unique_ptr<File> file = c.files.openRead(path);
    if (!file) return refuse(namedFileText(path, msg::kCannotOpenGedcom), "The file cannot be opened.");
    int64_t length = file->size();
    if (length == 0) return refuse(msg::kImportLengthError, "The file is empty.");
    if (length < 0) return refuse(msg::kCannotReadGedcom, "The file cannot be read.");
    GedcomReader reader(*file, length, ui, options.pWhy != nullptr);
    if (reader.readError) return unreadable();
    GedImport g(c, reader, ui, dates, strings);
    g.options = options;

    if (!g.loadLines()) return unreadable();
    const GedCharset loaded = reader.charset;
    Prescan scanned;
    prescan(g, scanned);
    const int indis = scanned.indis;
    if (reader.charset != loaded) g.redecode();
    if (indis > kMaxPersonId) {
        const std::string text = "This GEDCOM file holds " + std::to_string(indis) +
                                 " individuals, more than a family can hold (" + std::to_string(kMaxPersonId) +
                                 "). Nothing was imported.";
        return refuse(text, text);
    }

    // Room for every person at once, so neither grows while the passes fill them.
    g.expectedIndis = indis;
    c.table.reserve(size_t(indis) + 1 + kTableGrowEntries);
    scanNotes(g);
    g.ctx = {};
    int16_t result = imphead(g);
    if (result == 0 && !(g.firstLine() && g.line.level == 0 && g.line.tag == GedHEAD)) {
        std::string why = kNoHeaderMessage;
        if (options.pWhy) {
            // Which line it is, so that a user sees what the file holds.
            if (std::string shown = firstLineShown(reader); !shown.empty())
                why.insert(why.size() - 1, ": " + shown);
        }
        return refuse(kNoHeaderMessage, why);
    }
    if (result == 1) {
        g.ctx = {};
        result = impindi(g);
    }
    if (result == 1) {
        g.ctx = {};
        result = impfami(g);
    }
    // Whatever the passes stored stays, as after a failure of a pass.
    if (!g.records.flush()) result = 0;
    if (result == 1 && !scanned.trailer) {
        // Cut short (a copy that stopped, a full disk): what was read stays,
        // and the user is told that it may not be all.
        if (options.pbIncomplete) *options.pbIncomplete = true;
        ui.messageBox(
            formatMessage(strings.get(IDS_GEDTRUNCATED), {std::to_string(scanned.indis), std::to_string(scanned.fams)}),
            kImportFailedCaption, MsgIcon::Exclamation, MsgButtons::Ok);
    }
    if (result == 1 && g.replaced.any())
        ui.messageBox(replacementNote(g.replaced, false), kAppCaption, MsgIcon::Information, MsgButtons::Ok);
    return result;
}

}  // namespace kh
