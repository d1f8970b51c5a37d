// The GEDCOM import driver, the identifier table and the notes builder.
#include <algorithm>
#include <new>

#include "core/data/person_record.h"
#include "core/interchange/gedcom_import.h"

namespace kh {

void NotesText::continuation(std::string_view s) {
    size_t room = kMaxNotesLength - text_.size();
    text_.append(s.substr(0, room < s.size() ? room : s.size()));
}

void NotesText::paragraph(std::string_view s) {
    if (!text_.empty()) continuation("\r\n\r\n");
    continuation(s);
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
    bool ok = true;
    auto buf = newRecordBuffer();
    for (size_t id = 1; id < recs_.size(); ++id) {
        if (recs_[id].empty()) continue;
        std::copy(recs_[id].begin(), recs_[id].end(), buf->bytes.begin());
        if (ok && !writekdf(c_, *buf, int(id))) ok = false;
        std::fill(buf->bytes.begin(), buf->bytes.begin() + long(recs_[id].size()), 0);
    }
    recs_.clear();
    bytes_ = 0;
    return ok;
}

bool GedImport::nextLine(bool bRewind) {
    bool rewind = bRewind;
    for (;;) {
        if (!reader.readged(rewind)) return false;
        rewind = false;
        reader.ansiLine(ansi);
        if (parsged(ansi, line)) return true;
    }
}

int findref(const GedImport& g, const std::string* identifier) {
    if (!identifier) return 0;
    // Entries compare over at most 8 characters.
    std::string key = identifier->substr(0, 8);
    auto it = g.refIndex.find(key);
    return it == g.refIndex.end() ? 0 : it->second;
}

int16_t scanrefs(GedImport& g) {
    g.giGedIndis = 0;
    try {
        g.refs.assign(1, std::array<char, 8>{});
        g.refIndex.clear();
        g.refIndex.emplace(std::string(), 0);  // the empty identifier matches entry 0
    } catch (const std::bad_alloc&) {
        g.c.errors.FatalError(IDS_NOMEMORY, "impindi", 79, false);
        return 0;
    }
    for (bool more = g.nextLine(true); more; more = g.nextLine(false)) {
        if (g.line.tag == GedTRLR) break;
        if (g.line.level != 0 || g.line.tag != GedINDI) continue;
        if (g.line.hasValue && g.line.value.size() > 8) {
            g.c.errors.FatalError(IDS_GEDIDTOOLONG, "impindi", 86, false);
            return 0;
        }
        ++g.giGedIndis;
        try {
            // The table grows 8 192 entries (64 KB) at a time.
            if (g.refs.capacity() < size_t(g.giGedIndis) + 1) g.refs.reserve(g.refs.capacity() + 8192);
            std::array<char, 8> entry{};
            std::string id;
            if (g.line.hasValue) {
                id = g.line.value;
                for (size_t k = 0; k < id.size(); ++k) entry[k] = id[k];
            }
            g.refs.push_back(entry);
            g.refIndex.emplace(id, g.giGedIndis);  // keeps the first entry of a duplicate
        } catch (const std::bad_alloc&) {
            g.c.errors.FatalError(IDS_NOMEMORY, "impindi", 102, false);
            return 0;
        }
        g.ui.setInfo(2, std::to_string(g.giGedIndis));
    }
    return 1;
}

namespace {

// Before any pass: the character set the header names, and the number of
// individuals, so that a file too large for 16-bit person numbers is
// refused before anything is stored.
void prescan(GedImport& g, int& indis) {
    indis = 0;
    bool inHead = false;
    bool bom = g.reader.charset != GedCharset::Cp437;
    for (bool more = g.nextLine(true); more; more = g.nextLine(false)) {
        const GedLine& l = g.line;
        if (l.tag == GedTRLR) break;
        if (l.level == 0) {
            inHead = l.tag == GedHEAD;
            if (l.tag == GedINDI) ++indis;
        } else if (inHead && l.level == 1 && l.tagText == "CHAR" && l.hasValue && !bom) {
            g.reader.charset = charsetFromName(l.value);
        }
    }
}

void errorBox(Ui& ui, std::string_view text) { ui.messageBox(text, "Kinhaven", MsgIcon::Stop, MsgButtons::Ok); }

}  // namespace

int16_t impged(Collection& c, const std::string& path, Ui& ui, const DateSettings& dates, const Strings& strings,
               const GedcomImportOptions& options) {
    std::unique_ptr<File> file = c.files.openRead(path);
    if (!file) {
        errorBox(ui, "Cannot open GEDCOM file");
        return 0;
    }
    int64_t length = file->size();
    if (length == 0) {
        errorBox(ui, "Import file length error");
        return 0;
    }
    if (length < 0) {
        errorBox(ui, "Cannot read GEDCOM file");
        return 0;
    }
    try {
        GedcomReader reader(*file, length, ui);
        if (reader.readError) return 0;
        GedImport g(c, reader, ui, dates, strings);
        g.options = options;

        int indis = 0;
        prescan(g, indis);
        if (reader.readError) return 0;
        if (indis > kMaxPersonId) {
            errorBox(ui, "This GEDCOM file holds " + std::to_string(indis) +
                             " individuals, more than a family can hold (" + std::to_string(kMaxPersonId) +
                             "). Nothing was imported.");
            return 0;
        }

        g.ctx = {};
        int16_t result = imphead(g);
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
        // A read error ends a pass as at end of file; the import has still failed.
        if (reader.readError) result = 0;
        return result;
    } catch (const std::bad_alloc&) {
        c.errors.FatalError(IDS_NOMEMORY, "impged", 183, false);
        return 0;
    }
}

}  // namespace kh
