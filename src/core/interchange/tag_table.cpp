#include "core/interchange/tag_table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace kh {
namespace {

struct TagEntry {
    std::string_view text;
    int16_t code;
};

// A new tag is one more entry here, of any length and in any place.
constexpr TagEntry kTags[] = {
    {"ABOD", GedABOD}, {"ADDR", GedADDR}, {"AGE", GedAGE},   {"AUTH", GedAUTH}, {"BIRT", GedBIRT},
    {"BURI", GedBURI}, {"CEME", GedCEME}, {"CHIL", GedCHIL}, {"CHR", GedCHR},   {"CHRI", GedCHR},
    {"CO", GedCO},     {"COMM", GedCOMM}, {"CONT", GedCONT}, {"CORP", GedCORP}, {"DATE", GedDATE},
    {"DEAT", GedDEAT}, {"DIV", GedDIV},   {"DWEL", GedDWEL}, {"EDUC", GedEDUC}, {"EVEN", GedEVEN},
    {"FAM", GedFAM},   {"FAMC", GedFAMC}, {"FAMI", GedFAM},  {"FAMS", GedFAMS}, {"FATH", GedFATH},
    {"FROM", GedFROM}, {"HEAD", GedHEAD}, {"HUSB", GedHUSB}, {"INDI", GedINDI}, {"LOCA", GedLOCA},
    {"MARR", GedMARR}, {"MOTH", GedMOTH}, {"NAME", GedNAME}, {"NATI", GedNATI}, {"NICK", GedNICK},
    {"NOTE", GedNOTE}, {"OCCU", GedOCCU}, {"ORG", GedORG},   {"PHON", GedPHON}, {"PLAC", GedPLAC},
    {"POST", GedPOST}, {"RELI", GedRELI}, {"RESI", GedRESI}, {"ROAD", GedROAD}, {"SEX", GedSEX},
    {"SOUR", GedSOUR}, {"SUBM", GedSUBM}, {"TITL", GedTITL}, {"TO", GedTO},     {"TOWN", GedTOWN},
    {"TRLR", GedTRLR}, {"WHER", GedWHER}, {"WIFE", GedWIFE}, {"WILL", GedWILL},
};

bool byText(const TagEntry& a, const TagEntry& b) { return a.text < b.text; }

}  // namespace

int16_t gedTagCode(std::string_view tag) {
    // Looked up for every line of a file: sorted once, then searched.
    static const std::vector<TagEntry> sorted = [] {
        std::vector<TagEntry> v(std::begin(kTags), std::end(kTags));
        std::sort(v.begin(), v.end(), byText);
        return v;
    }();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), TagEntry{tag, 0}, byText);
    return (it != sorted.end() && it->text == tag) ? it->code : 0;
}

}  // namespace kh
