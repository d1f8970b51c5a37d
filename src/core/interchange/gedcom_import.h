// GEDCOM import into an empty collection: the driver and its three passes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/collection.h"
#include "core/interchange/gedcom_reader.h"
#include "core/interchange/tag_table.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/progress.h"
#include "core/port/ui.h"

namespace kh {

// The longest INDI identifier imported; files of today's services use 12 to
// 20 characters and more.
inline constexpr size_t kMaxGedIdentifier = 255;

// Texts of the import command around impged (the message is IDS_IMPORTFAILED).
inline constexpr char kImportFailedCaption[] = "Import GEDCOM";
inline constexpr char kImportingPrefix[] = "Importing ";
// Why a file that is not GEDCOM was refused.
inline constexpr char kNoHeaderMessage[] = "The file does not begin with a GEDCOM header (0 HEAD).";

struct GedcomImportOptions {
    // The creation stamp to record; 0 takes the system clock.
    int32_t lNow = 0;
    // Set when the file ends before its trailer record (0 TRLR): the import
    // then warns that the file may be incomplete.
    bool* pbIncomplete = nullptr;
    // Given, a file that is refused (not opened, empty, unreadable, without
    // a header, too many individuals, an identifier too long) is not
    // reported in a box of its own: the reason is set here, a sentence, for
    // the caller's one message about the failed import.
    std::string* pWhy = nullptr;
};

// Where in the GEDCOM hierarchy the current line stands (GedContext).
struct GedContext {
    int16_t record = 0, level1 = 0, level2 = 0, level3 = 0;
};

// The notes of a record being built, with the capacity of the record.
class NotesText {
public:
    void clear() { text_.clear(); }
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }
    void continuation(std::string_view s);
    void paragraph(std::string_view s);
    void set(std::string_view s) {
        text_.clear();
        continuation(s);
    }
    // A text as the notes keep it: no blank at the end of a line, none at
    // its start, and no empty line at its end, none of which a round trip
    // through a file would keep.
    static std::string tidy(std::string_view s);
    // A NOTE record's text as the structures that point to it need it: the
    // same notes from tidy (and a cut to kMaxNotesLength after it) wherever
    // it stands in a structure's text, in at most about three times
    // kMaxNotesLength characters, so that each pointer costs no more than a
    // note can hold.
    static std::string recordForm(std::string_view s);

private:
    std::string text_;
};

// Person records written by the import passes, held until the import ends
// (or until they fill kPendingBudget bytes) and then stored in PersonId
// order. Each record is changed by both passes, and a round trip through the
// work file for every child and spouse costs more than the whole parse.
class PendingRecords {
public:
    static constexpr size_t kPendingBudget = size_t(64) << 20;
    explicit PendingRecords(Collection& c) : c_(c) {}
    // As writekdf and readkdf, for person records.
    bool write(const RecordBuffer& rec, int id);
    bool read(RecordBuffer& rec, int id);
    // Stores every pending record; false when one could not be written.
    bool flush();

private:
    Collection& c_;
    std::vector<std::vector<uint8_t>> recs_;
    size_t bytes_ = 0;
};

// The state of one import.
// Identifiers and their numbers in one flat open-addressed table: each
// reference of a family is one look-up, and a node-based map's cache misses
// were a tenth of the families pass. The keys are views: their text must
// outlive the table.
class IdentifierIndex {
public:
    void clear() {
        slots_.clear();
        used_ = 0;
    }
    // Room for n keys without growing.
    void reserve(size_t n) {
        size_t want = 16;
        while (want < 2 * n) want *= 2;
        if (want > slots_.size()) rehash(want);
    }
    // Adds key with value, unless it is there already (the first one stays).
    void emplace(std::string_view key, int value) {
        if (2 * (used_ + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
        const uint32_t h = hash(key);
        const uint64_t head = start(key);
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (!s.key.data()) {
                s = {key, h, value, head};
                ++used_;
                return;
            }
            if (s.hash == h && s.same(key, head)) return;
        }
    }
    // The value of key; nullptr when it is not there.
    const int* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        const uint32_t h = hash(key);
        const uint64_t head = start(key);
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (!s.key.data()) return nullptr;
            if (s.hash == h && s.same(key, head)) return &s.value;
        }
    }

private:
    struct Slot {
        std::string_view key;  // a free slot's has no text at all
        uint32_t hash = 0;
        int value = 0;
        uint64_t head = 0;  // the key's first bytes: most keys are no longer
        // Compares the text beyond the first bytes only where there is more:
        // reading it is another cache miss.
        bool same(std::string_view k, uint64_t kHead) const {
            return head == kHead && key.size() == k.size() &&
                   (k.size() <= sizeof head || key.substr(sizeof head) == k.substr(sizeof head));
        }
    };
    static uint64_t start(std::string_view key) {
        uint64_t v = 0;
        std::memcpy(&v, key.data(), std::min(key.size(), sizeof v));
        return v;
    }
    // FNV-1a, then mixed so that the low bits, which pick the slot, depend
    // on every byte (identifiers differ mostly in their last digits).
    static uint32_t hash(std::string_view key) {
        uint64_t h = 14695981039346656037ull;
        for (char ch : key) h = (h ^ uint8_t(ch)) * 1099511628211ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return uint32_t(h ^ (h >> 32));
    }
    void rehash(size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        used_ = 0;
        for (const Slot& s : old)
            if (s.key.data()) emplace(s.key, s.value);
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

struct GedImport {
    GedImport(Collection& c, GedcomReader& reader, Ui& ui, const DateSettings& dates, const Strings& strings)
        : c(c), reader(reader), ui(ui), progress(ui), dates(dates), strings(strings), records(c) {}
    Collection& c;
    GedcomReader& reader;
    Ui& ui;
    // The counts in panes 2 and 3, shown at most every 50 ms (a repaint of
    // the info pane for each person took most of the import's time in the
    // program) and all of them once the import ends.
    ProgressPanes progress;
    const DateSettings& dates;
    const Strings& strings;
    GedcomImportOptions options;
    PendingRecords records;

    GedLine line;
    GedContext ctx;

    // Every line of the file, read and parsed once before the passes, which
    // go over the file four times: parsing is most of what an import costs.
    // Kept compact (the texts in one arena): a large file has a million lines.
    struct CachedLine {
        int16_t level = 0, tag = 0;
        bool parsed = false, hasValue = false;
        uint16_t tagLength = 0, valueLength = 0, rawLength = 0;
        uint32_t text = 0;  // tag text, then the value, in `arena`
        uint32_t raw = 0;   // the file's bytes of a line beyond ASCII, in `arena`
    };
    std::vector<CachedLine> lines;
    std::string arena;
    size_t nextCached = 0;
    std::string_view tagText(const CachedLine& k) const { return std::string_view(arena).substr(k.text, k.tagLength); }
    std::string_view value(const CachedLine& k) const {
        return std::string_view(arena).substr(k.text + k.tagLength, k.valueLength);
    }
    // Identifier table (ghGEDRefs): the n-th INDI record's identifier names
    // entry n, the first one of a duplicate. Kept as a hash index: a linear
    // search for each reference takes minutes on a large file. Its keys are
    // the lines' texts in `arena`, which is not touched after the passes start.
    IdentifierIndex refIndex;
    // The letters of the file that Windows-1252 lacks.
    Replacements replaced;
    // The texts of the NOTE records by identifier, for the notes that
    // point to them ("1 NOTE @N12@"): the whole text; the form a structure
    // that points to it needs (NotesText::recordForm); and that form tidied,
    // which is what a structure of the pointer alone gives, once for all
    // its pointers.
    struct NoteRecord {
        std::string text, form, tidied;
    };
    std::unordered_map<std::string, NoteRecord> noteRecords;
    // The record a NOTE value points to; null for a text of its own.
    const NoteRecord* noteRecord(const std::string& value) const {
        auto it = value.find(' ') == std::string::npos ? noteRecords.find(value) : noteRecords.end();
        return it == noteRecords.end() ? nullptr : &it->second;
    }
    // The text a NOTE value stands for: the record it points to, or itself.
    const std::string& noteText(const std::string& value) const {
        const NoteRecord* r = noteRecord(value);
        return r ? r->form : value;
    }
    // GEDCOM 7: the source records' short titles (ABBR, else TITL) by
    // identifier. GEDCOM 7 cites a source only by pointer, and a citation
    // then gives the event the source's title rather than its identifier.
    std::unordered_map<std::string, std::string> sourceTitles;
    const std::string& citedSource(const std::string& value) const {
        auto it = version7 ? sourceTitles.find(value) : sourceTitles.end();
        return it == sourceTitles.end() ? value : it->second;
    }
    // GEDCOM 7's shared notes that nothing points to, in file order: they
    // go to the family's notes rather than nowhere.
    std::vector<std::string> unreferencedNotes;
    int giGedIndis = 0;
    // The INDI records the file holds, counted before the passes.
    int expectedIndis = 0;
    // The header names GEDCOM 7 (GEDC.VERS 7.x): its own structures are read.
    bool version7 = false;

    // Reads the whole file into `lines`, decoded in the reader's character
    // set; false on a read error.
    bool loadLines();
    // Passes over the lines below level 0 up to the next record or the
    // trailer, without copying their texts into `line`: for a pass that has
    // nothing to do within a record.
    void skipToRecord() {
        while (nextCached < lines.size()) {
            const CachedLine& k = lines[nextCached];
            if (k.parsed && (k.level == 0 || k.tag == GedTRLR)) break;
            ++nextCached;
        }
    }
    // Decodes the lines beyond ASCII again, in the character set now chosen.
    void redecode();
    // Parses an ANSI line into k.
    void store(CachedLine& k, const std::string& ansi);
    // The next line into `line`, skipping lines that do not parse; false at
    // end of file.
    bool nextLine(bool bRewind);
    // The file's first line that parses into `line`; false when there is
    // none. nextLine(false) goes on after it.
    bool firstLine();
};

int16_t impged(Collection& c, const std::string& path, Ui& ui, const DateSettings& dates, const Strings& strings,
               const GedcomImportOptions& options = {});

int16_t imphead(GedImport& g);
int16_t impindi(GedImport& g);
int16_t impfami(GedImport& g);
int16_t impname(std::string_view value, PersonRecord& rec);
// A date with a day but no month ("5 ___ 1850") has no GEDCOM form to be
// written back in: its year alone is stored (its text stays in the notes).
inline DateValue dayWithoutMonth(DateValue v) {
    int code = int(v & 0xFF);
    return (code >= 1 && code <= 31 && ((v >> 8) & 0xFF) == 0) ? v & 0xFFFF0000u : v;
}
// A text cut to a field of n characters; a blank the cut leaves at its end
// goes too, as it would in the file.
inline std::string fitField(std::string_view s, size_t n) {
    s = s.substr(0, n);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}
// Two DATE values are the same text as the export writes it: capitals, no
// leading zeros, no Gregorian escape aside.
bool sameDateText(std::string_view a, std::string_view b);
// The DATE value the export writes for v, in GEDCOM's month words, into
// out (64 characters); its length, 0 when there is none.
size_t gedcomDateWords(DateValue v, bool julian, char* out);
// GEDCOM 7: a note's media type is HTML (MIME text/html).
bool isHtmlMediaType(std::string_view v);
// The plain text of an HTML note in Windows-1252: the tags dropped, the
// entities decoded, <br> and the block elements (<p>, <div> ...) as line
// breaks, the blanks of the source as one blank; count counts the letters
// 1252 lacks.
std::string htmlToText(std::string_view html, Replacements* count = nullptr);
// The label in the notes of a GEDCOM 7 identifier line (UID, EXID), or
// nullptr for another tag.
const char* identifierLabel(std::string_view tag);
// A GEDCOM 7 age ("> 25y 3m", "< 8y", "0y 6m 2w 3d") as the age at death
// holds it, in the finest unit that holds the whole age; false when the
// text is no such age or the age is zero.
bool readAgeParts(std::string_view v, uint16_t& age);
// The identifier scan of the individuals pass: fills the identifier table.
int16_t scanrefs(GedImport& g);
// The entry number of an identifier, 0 when no INDI record declared it.
int findref(const GedImport& g, const std::string* identifier);
int findref(const GedImport& g, std::string_view identifier);

}  // namespace kh
