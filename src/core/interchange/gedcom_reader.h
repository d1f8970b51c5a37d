// Reading a GEDCOM file line by line, and splitting a line into level, tag
// and value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/interchange/charset.h"
#include "core/port/files.h"
#include "core/port/ui.h"

namespace kh {

// Lines are returned as the file cuts them, in pieces of at most this many
// characters, each from a window of kGedWindow bytes starting at the line.
constexpr size_t kGedLineMax = 511;
constexpr size_t kGedWindow = 512;

class GedcomReader {
public:
    // Takes an open file of the given length. A UTF-8 byte-order mark is
    // skipped; a UTF-16 file (by its mark, or by a zero byte beside the
    // leading "0") is read whole and transcoded to UTF-8.
    // A read error is reported in a box unless quiet (readError tells).
    GedcomReader(File& file, int64_t length, Ui& ui, bool quiet = false);

    // The current line (lpGEDLine), as raw bytes of the file.
    std::string line;
    // Set once a read has failed; the reader then reports end of file.
    bool readError = false;
    // The character set the lines are decoded from (set by the driver once
    // it has seen the header; code page 437 until then).
    GedCharset charset = GedCharset::Cp437;

    // 1 when a line was read, 0 at end of file or after a read error.
    int16_t readged(bool bRewind);
    // The current line in Windows-1252.
    std::string ansiLine() const { return lineToAnsi(line, charset); }
    // The same into a caller's buffer, without a new allocation per line;
    // count counts the letters 1252 lacks.
    void ansiLine(std::string& out, Replacements* count = nullptr) const;
    int64_t position() const { return glGedPos_; }
    // The number of the file's line the current line is (or is a piece
    // of), counting every line end: CR LF, CR or LF.
    int64_t lineNumber() const { return lineNumber_; }
    int64_t length() const { return length_; }

private:
    // Bytes from pos on, at most kGedWindow; n = 0 at end; false on a read error.
    bool window(int64_t pos, const uint8_t*& p, size_t& n);
    void fail();

    File& file_;
    Ui& ui_;
    bool quiet_;
    int64_t length_;
    int64_t start_ = 0;  // the first byte after a byte-order mark
    int64_t glGedPos_ = 0;
    int64_t lineNumber_ = 0, nextLineNumber_ = 1;
    bool inMemory_ = false;  // transcoded UTF-16
    std::string mem_;
    std::vector<uint8_t> buf_;
    int64_t bufStart_ = 0;
};

// One parsed line (GedLine).
struct GedLine {
    int16_t level = 0;
    std::string tagText;
    int16_t tag = 0;
    bool hasValue = false;
    std::string value;
};

// Splits an ANSI line; 1 when it has a level and a tag.
int16_t parsged(const std::string& line, GedLine& out);

}  // namespace kh
