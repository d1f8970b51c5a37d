// Names in the order people look them up: letters compared without their
// accents and case first (Éluard with E, Østergaard with O, ábalos with A,
// ß as ss, Æ as AE), then the plain form before the accented one, then
// lower case before upper case. Texts are Windows-1252, as the family holds
// them; a name that is the start of another comes first ("Núñez" before
// "Núñez Müller").
#pragma once
#include <string>
#include <string_view>

namespace kh {

// Negative, zero or positive as a sorts before, with or after b.
int compareNames(std::string_view a, std::string_view b);

inline bool nameSortsBefore(std::string_view a, std::string_view b) { return compareNames(a, b) < 0; }

// What compareNames orders by, built once for a name that a sort compares
// many times.
struct NameKey {
    std::string primary, accents, cases, bytes;
};
NameKey nameKey(std::string_view name);
// As compareNames of the two names.
int compareNameKeys(const NameKey& a, const NameKey& b);

}  // namespace kh
