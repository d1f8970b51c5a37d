// Name comparisons for finding the same person twice: accents folded, the
// sound of a surname, and the usual short forms of forenames.
#pragma once
#include <string>
#include <string_view>

namespace kh {

// Lower-case ASCII letters and digits of a Windows-1252 name, accents folded
// (Éluard → eluard, Øster → oster, Æ → ae, ß → ss); blanks, hyphens,
// apostrophes and other marks are dropped.
std::string foldName(std::string_view name);

// The American Soundex code of a name ("R163" for Robert and Rupert); ""
// for a name without letters. Accents are folded first.
std::string soundex(std::string_view name);

// The full forename that a short form stands for ("bill" → "william",
// "peggy" → "margaret"), folded; other names folded as they are.
std::string canonicalForename(std::string_view forename);

}  // namespace kh
