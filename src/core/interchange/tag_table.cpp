#include "core/interchange/tag_table.h"

#include <algorithm>
#include <array>

namespace kh {
namespace {

struct TagEntry {
    std::string_view text;
    int16_t code;
};

// Sorted by text, for the binary search.
constexpr std::array<TagEntry, 54> kTags{{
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
}};

}  // namespace

int16_t gedTagCode(std::string_view tag) {
    auto it = std::lower_bound(kTags.begin(), kTags.end(), tag,
                               [](const TagEntry& e, std::string_view t) { return e.text < t; });
    return (it != kTags.end() && it->text == tag) ? it->code : 0;
}

}  // namespace kh
