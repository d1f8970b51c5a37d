// The line reader and the line parser of the GEDCOM import.
#include "core/interchange/gedcom_reader.h"

#include <cstring>

#include "core/interchange/tag_table.h"
#include "core/shell/messages.h"

namespace kh {

namespace {
// Read-ahead of the file; lines are taken from it without a seek per line.
constexpr size_t kReadAhead = 1 << 16;
}  // namespace

// Finds the encoding from the first bytes; got bounds each test, so a very short file cannot match
// by chance. A UTF-8 mark sets start_ to 3, the position readged(true) goes to. UTF-16 is read
// whole and turned into UTF-8 in mem_; other files keep code page 437 until charset is changed.
GedcomReader::GedcomReader(File& file, int64_t length, Ui& ui, bool quiet)
    : file_(file), ui_(ui), quiet_(quiet), length_(length) {
    uint8_t head[4] = {0, 0, 0, 0};
    int64_t got = 0;
    if (length_ > 0 && file_.seek(0)) got = file_.read(head, length_ < 4 ? size_t(length_) : 4);
    if (got < 0) {
        fail();
        return;
    }
    bool le = false, be = false;
    int64_t skip = 0;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        start_ = 3;
        charset = GedCharset::Utf8;
        return;
    }
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE)
        le = true, skip = 2;
    else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF)
        be = true, skip = 2;
    else if (got >= 2 && head[0] != 0 && head[1] == 0)
        le = true;
    else if (got >= 2 && head[0] == 0 && head[1] != 0)
        be = true;
    if (!le && !be) return;

    charset = le ? GedCharset::Utf16LE : GedCharset::Utf16BE;
    std::vector<uint8_t> raw;
    raw.resize(size_t(length_));
    mem_.reserve(size_t(length_));
    if (!file_.seek(0) || !file_.readExact(raw.data(), raw.size())) {
        fail();
        return;
    }
    auto unit = [&](size_t i) -> uint32_t {
        return le ? uint32_t(raw[i] | (raw[i + 1] << 8)) : uint32_t((raw[i] << 8) | raw[i + 1]);
    };
    // An odd last byte is dropped, since a unit needs two.
    for (size_t i = size_t(skip); i + 1 < raw.size(); i += 2) {
        uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < raw.size()) {
            uint32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // A surrogate pair is one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600. The step over the low half comes on top of the loop's own.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else {
                cp = '?';
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = '?';
        }
        appendUtf8(mem_, cp);
    }
    inMemory_ = true;
    // From here on positions and lengths count the UTF-8 bytes of mem_, not the bytes of the file.
    // The mark was left out, so start_ stays 0.
    length_ = int64_t(mem_.size());
}

// ASCII needs no conversion, so such a line is copied as it is. count goes to lineToAnsi alone;
// code page 437 lines add nothing to it.
void GedcomReader::ansiLine(std::string& out, Replacements* count) const {
    bool ascii = true;
    for (char ch : line)
        if (uint8_t(ch) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        out.assign(line);
    } else if (charset == GedCharset::Cp437) {
        out.assign(line);
        oemToAnsi(out);
    } else {
        out = lineToAnsi(line, charset, count);
    }
}

// The box appears at most once, since readError stays set, even across a rewind.
void GedcomReader::fail() {
    if (!readError && !quiet_) ui_.messageBox(msg::kCannotReadGedcom, kAppCaption, MsgIcon::Stop, MsgButtons::Ok);
    readError = true;
}

// p points into mem_ or buf_ and holds only until the next call, which may refill buf_. At the end
// of the file p is left unset, so n must be tested first.
bool GedcomReader::window(int64_t pos, const uint8_t*& p, size_t& n) {
    n = 0;
    if (pos >= length_) return true;
    if (inMemory_) {
        p = reinterpret_cast<const uint8_t*>(mem_.data()) + pos;
        n = size_t(length_ - pos) < kGedWindow ? size_t(length_ - pos) : kGedWindow;
        return true;
    }
    int64_t bufEnd = bufStart_ + int64_t(buf_.size());
    int64_t want = (length_ - pos) < int64_t(kGedWindow) ? (length_ - pos) : int64_t(kGedWindow);
    if (pos < bufStart_ || pos + want > bufEnd) {
        size_t chunk = size_t((length_ - pos) < int64_t(kReadAhead) ? (length_ - pos) : int64_t(kReadAhead));
        buf_.resize(chunk);
        bufStart_ = pos;
        if (!file_.seek(pos) || !file_.readExact(buf_.data(), chunk)) {
            // Emptied so that a later call does not take the unread bytes for file contents.
            buf_.clear();
            return false;
        }
    }
    p = buf_.data() + (pos - bufStart_);
    n = size_t(want);
    return true;
}

// The window is one byte longer than the longest piece, so the line end behind a full piece of 511
// characters can still be seen.
int16_t GedcomReader::readged(bool bRewind) {
    line.clear();
    if (bRewind) {
        glGedPos_ = start_;
        nextLineNumber_ = 1;
    }
    if (readError) return 0;
    const uint8_t* w = nullptr;
    size_t n = 0;
    if (!window(glGedPos_, w, n)) {
        fail();
        return 0;
    }
    if (n == 0) return 0;
    size_t i = 0;
    bool skippedNul = false;
    while (i < n && line.size() < kGedLineMax) {
        // Copy the run up to the next line end or NUL in one go.
        size_t run = i, lim = i + (kGedLineMax - line.size());
        if (lim > n) lim = n;
        while (run < lim && w[run] != 13 && w[run] != 10 && w[run] != 0) ++run;
        line.append(reinterpret_cast<const char*>(w + i), run - i);
        i = run;
        if (i >= n || w[i] != 0) break;
        ++i;  // a NUL is consumed, not copied
        skippedNul = true;
    }
    // The step back moves i by as many bytes as line loses, which fits only if no NUL was dropped
    // between them.
    if (line.size() == kGedLineMax && i < n && w[i] != 13 && w[i] != 10 && !skippedNul &&
        (charset == GedCharset::Utf8 || charset == GedCharset::Utf16LE || charset == GedCharset::Utf16BE)) {
        // Do not cut a UTF-8 sequence in two: the rest goes with the next piece.
        size_t k = line.size();
        size_t back = 0;
        while (back < 3 && k > back && (uint8_t(line[k - 1 - back]) & 0xC0) == 0x80) ++back;
        if (k > back) {
            uint8_t lead = uint8_t(line[k - 1 - back]);
            size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            // A piece ending in E2 82 has back = 1 and need = 2, so both bytes are given back. A
            // complete sequence has need equal to back and stays.
            if (lead >= 0xC0 && need > back) {
                line.resize(k - 1 - back);
                i -= back + 1;
            }
        }
    }
    // Taken before the line ends are counted, so the later pieces of a long line keep its number.
    lineNumber_ = nextLineNumber_;
    // Blank lines are passed over here but counted: after "0 HEAD" CR LF CR LF the next line is
    // number 3.
    while (i < n && (w[i] == 13 || w[i] == 10)) {
        i += w[i] == 13 && i + 1 < n && w[i + 1] == 10 ? 2 : 1;
        ++nextLineNumber_;
    }
    glGedPos_ += int64_t(i);
    return 1;
}

// On a return of 0 out may be half changed: a line with a level but no tag sets out.level and
// leaves the other fields from the line before.
int16_t parsged(const std::string& line, GedLine& out) {
    auto isDelim = [](char ch) { return ch == ' ' || ch == '@'; };
    const size_t len = line.size();
    size_t i = 0;
    while (i < len && isDelim(line[i])) ++i;
    if (i == len) return 0;
    size_t levelStart = i;
    while (i < len && !isDelim(line[i])) ++i;
    // The usual leading-digits rule: an optional sign, then digits.
    {
        size_t k = levelStart;
        bool neg = false;
        if (k < i && (line[k] == '-' || line[k] == '+')) neg = line[k++] == '-';
        // No digit is taken once v reaches 100000, so v cannot overflow; the cap then makes it fit
        // level. A token without digits gives level 0.
        int32_t v = 0;
        while (k < i && line[k] >= '0' && line[k] <= '9' && v < 100000) v = v * 10 + (line[k++] - '0');
        if (v > 32767) v = 32767;
        out.level = int16_t(neg ? -v : v);
    }
    if (i < len) ++i;  // the delimiter that ended the level
    while (i < len && isDelim(line[i])) ++i;
    if (i >= len) return 0;
    size_t tagStart = i;
    while (i < len && !isDelim(line[i])) ++i;
    out.tagText.assign(line, tagStart, i - tagStart);
    out.hasValue = false;
    out.value.clear();
    // A single delimiter after the tag is no value, but two or more blanks give hasValue with an
    // empty value.
    if (i < len && i + 1 < len) {
        // At-signs around a pointer fall away; a doubled at-sign is one
        // at-sign of the text.
        auto pair = [&](size_t k) { return k + 1 < len && line[k] == '@' && line[k + 1] == '@'; };
        size_t v = i + 1;
        while (v < len && ((uint8_t(line[v]) >= 1 && uint8_t(line[v]) <= 32) || (line[v] == '@' && !pair(v)))) ++v;
        size_t e = len;
        while (e > v + 1 && (line[e - 1] == ' ' || (line[e - 1] == '@' && !(e >= v + 2 && pair(e - 2))))) --e;
        out.hasValue = true;
        out.value.assign(line, v, e - v);
        for (size_t k = out.value.find('@'); k != std::string::npos; k = out.value.find('@', k + 1))
            if (k + 1 < out.value.size() && out.value[k + 1] == '@') out.value.erase(k, 1);
    }
    // "0 @I1@ INDI" splits into tag I1 and value INDI; the swap makes INDI the tag before its code
    // is looked up. An OBJE record is not swapped and keeps its identifier in tagText.
    if (out.level == 0 && out.hasValue &&
        (out.value == "SUBM" || out.value == "INDI" || out.value == "FAM" || out.value == "FAMI"))
        std::swap(out.tagText, out.value);
    out.tag = gedTagCode(out.tagText);
    return 1;
}

}  // namespace kh
