#include "core/interchange/tag_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <utility>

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

constexpr uint32_t pack(std::string_view t) {
    uint32_t v = 0;
    for (char ch : t) v = (v << 8) | uint8_t(ch);
    return v;  // tags hold no NUL, so lengths cannot collide
}

}  // namespace

int16_t gedTagCode(std::string_view tag) {
    // Every tag has two to four letters; compare them as one number.
    if (tag.size() < 2 || tag.size() > 4) return 0;
    static const std::array<std::pair<uint32_t, int16_t>, 54> keys = [] {
        std::array<std::pair<uint32_t, int16_t>, 54> k{};
        for (size_t i = 0; i < kTags.size(); ++i) k[i] = {pack(kTags[i].text), kTags[i].code};
        std::sort(k.begin(), k.end());
        return k;
    }();
    uint32_t key = pack(tag);
    auto it = std::lower_bound(keys.begin(), keys.end(), std::pair<uint32_t, int16_t>{key, INT16_MIN});
    return (it != keys.end() && it->first == key) ? it->second : 0;
}

}  // namespace kh
