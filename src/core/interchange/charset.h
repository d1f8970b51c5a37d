// Character sets of interchange files. Records hold Windows-1252 text;
// our own GEDCOM and CSV files are written in code page 437. Files from
// other programs arrive in whatever their header names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kh {

enum class GedCharset { Cp437, Windows1252, Ansel, Utf8, Utf16LE, Utf16BE };

// Windows-1252 byte for a Unicode code point, or 0 when 1252 has none.
uint8_t cp1252FromUnicode(uint32_t cp);
uint32_t unicodeFromCp1252(uint8_t b);
uint32_t unicodeFromCp437(uint8_t b);

// In place, one byte for one byte. Characters the target lacks become a
// near letter (the unaccented one) or "?".
void ansiToOem(std::string& s);
void oemToAnsi(std::string& s);
char ansiToOemChar(uint8_t b);

// The Windows-1252 letter for a base letter with a combining mark (a Unicode
// combining code point, U+0300..U+036F), or 0 when 1252 has no such letter.
uint8_t composeAccent(uint32_t mark, uint8_t base);

// Decodes one line of a file into Windows-1252 text.
std::string utf8ToAnsi(std::string_view s);
std::string anselToAnsi(std::string_view s);
std::string lineToAnsi(std::string_view line, GedCharset cs);

// The charset a header's CHAR value names (IBMPC, ASCII and unknown names
// read as code page 437).
GedCharset charsetFromName(std::string_view name);

// Windows-1252 text as UTF-8.
std::string ansiToUtf8(std::string_view s);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, uint32_t cp);

}  // namespace kh
