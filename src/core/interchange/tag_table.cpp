#include "core/interchange/tag_table.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <utility>
#include <vector>

namespace kh {
namespace {

struct TagEntry {
    std::string_view text;
    int16_t code;
};

// A new tag takes a code in GedTag (tag_table.h), one more entry here (of
// any length, in any place) and a case where the import reads its records
// (import_individuals.cpp, import_families.cpp); without that case its lines
// do nothing.
constexpr TagEntry kTags[] = {
    {"ABOD", GedABOD}, {"ADDR", GedADDR}, {"AGE", GedAGE},   {"AUTH", GedAUTH}, {"BAPM", GedCHR},  {"BIRT", GedBIRT},
    {"BURI", GedBURI}, {"CEME", GedCEME}, {"CHIL", GedCHIL}, {"CHR", GedCHR},   {"CHRI", GedCHR},  {"CO", GedCO},
    {"COMM", GedCOMM}, {"CONC", GedCONC}, {"CONT", GedCONT}, {"CORP", GedCORP}, {"CREM", GedCREM}, {"DATE", GedDATE},
    {"DEAT", GedDEAT}, {"DIV", GedDIV},   {"DWEL", GedDWEL}, {"EDUC", GedEDUC}, {"EVEN", GedEVEN}, {"FAM", GedFAM},
    {"FAMC", GedFAMC}, {"FAMI", GedFAM},  {"FAMS", GedFAMS}, {"FATH", GedFATH}, {"FROM", GedFROM}, {"HEAD", GedHEAD},
    {"HUSB", GedHUSB}, {"INDI", GedINDI}, {"LOCA", GedLOCA}, {"MARR", GedMARR}, {"MOTH", GedMOTH}, {"NAME", GedNAME},
    {"NATI", GedNATI}, {"NICK", GedNICK}, {"NOTE", GedNOTE}, {"OCCU", GedOCCU}, {"ORG", GedORG},   {"PHON", GedPHON},
    {"PLAC", GedPLAC}, {"POST", GedPOST}, {"RELI", GedRELI}, {"RESI", GedRESI}, {"ROAD", GedROAD}, {"SEX", GedSEX},
    {"SOUR", GedSOUR}, {"SUBM", GedSUBM}, {"TITL", GedTITL}, {"TO", GedTO},     {"TOWN", GedTOWN}, {"TRLR", GedTRLR},
    {"WHER", GedWHER}, {"WIFE", GedWIFE}, {"WILL", GedWILL},
};

// Up to eight letters as one number, for a search without string compares;
// tags hold no NUL, so texts of different lengths never collide.
constexpr size_t kPacked = 8;
constexpr uint64_t pack(std::string_view t) {
    uint64_t v = 0;
    for (char ch : t) v = (v << 8) | uint8_t(ch);
    return v;
}

}  // namespace

int16_t gedTagCode(std::string_view tag) {
    if (tag.size() > kPacked) {
        for (const TagEntry& e : kTags)
            if (e.text == tag) return e.code;
        return 0;
    }
    // Looked up for every line of a file: sorted once, then searched.
    static const std::vector<std::pair<uint64_t, int16_t>> sorted = [] {
        std::vector<std::pair<uint64_t, int16_t>> v;
        for (const TagEntry& e : kTags)
            if (e.text.size() <= kPacked) v.emplace_back(pack(e.text), e.code);
        std::sort(v.begin(), v.end());
        return v;
    }();
    const uint64_t key = pack(tag);
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<uint64_t, int16_t>{key, INT16_MIN});
    return (it != sorted.end() && it->first == key) ? it->second : 0;
}

}  // namespace kh
