// Character sets of interchange files. Records hold Windows-1252 text;
// our own GEDCOM and CSV files are written in code page 437. Files from
// other programs arrive in whatever their header names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kh {

enum class GedCharset { Cp437, Windows1252, Ansel, Utf8, Utf16LE, Utf16BE };

// Characters a conversion could not keep: letters replaced by their base
// letters (n for n with acute, Th for thorn), and characters without one
// that became "?".
struct Replacements {
    size_t base = 0, missing = 0;
    bool any() const { return base || missing; }
};
// What a conversion replaced, in one sentence for the user; "" for nothing.
// ofFile: the file's code page lacked them (export), else the family's.
std::string replacementNote(const Replacements& r, bool ofFile);

// The base letters of a Latin letter with a diacritic, a ligature or a
// letter with a stroke ("n", "Th", "OE"); empty when there is none.
std::string_view baseLetters(uint32_t cp);

// Windows-1252 byte for a Unicode code point, or 0 when 1252 has none.
uint8_t cp1252FromUnicode(uint32_t cp);
uint32_t unicodeFromCp1252(uint8_t b);
uint32_t unicodeFromCp437(uint8_t b);

// In place. Characters code page 437 lacks become their base letters
// (Th for thorn), a near sign, or "?"; count, when given, counts them.
void ansiToOem(std::string& s, Replacements* count = nullptr);
void oemToAnsi(std::string& s);
char ansiToOemChar(uint8_t b);

// The Windows-1252 letter for a base letter with a combining mark (a Unicode
// combining code point, U+0300..U+036F), or 0 when 1252 has no such letter.
uint8_t composeAccent(uint32_t mark, uint8_t base);

// Decodes one line of a file into Windows-1252 text.
// Letters 1252 lacks become their base letters, as in ansiToOem.
std::string utf8ToAnsi(std::string_view s, Replacements* count = nullptr);
std::string anselToAnsi(std::string_view s, Replacements* count = nullptr);
std::string lineToAnsi(std::string_view line, GedCharset cs, Replacements* count = nullptr);

// The charset a header's CHAR value names (IBMPC, ASCII and unknown names
// read as code page 437).
GedCharset charsetFromName(std::string_view name);

// Windows-1252 text as UTF-8.
std::string ansiToUtf8(std::string_view s);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, uint32_t cp);

}  // namespace kh
