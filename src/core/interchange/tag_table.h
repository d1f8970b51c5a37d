// The GEDCOM tags the import understands, by tag code.
#pragma once
#include <cstdint>
#include <string_view>

namespace kh {

enum GedTag : int16_t {
    GedNone = 0,
    GedABOD = 1,
    GedADDR = 2,
    GedAGE = 3,
    GedAUTH = 4,
    GedBIRT = 5,
    GedBURI = 6,
    GedCEME = 7,
    GedCREM = 8,
    GedCHIL = 9,
    GedCONC = 10,
    GedCHR = 11,
    GedCO = 12,
    GedCOMM = 13,
    GedCONT = 14,
    GedCORP = 15,
    GedDATE = 16,
    GedDEAT = 17,
    GedDIV = 19,
    GedDWEL = 20,
    GedEDUC = 21,
    GedEVEN = 23,
    GedFAM = 25,
    GedFAMC = 26,
    GedFAMS = 27,
    GedFATH = 28,
    GedFROM = 30,
    GedHEAD = 31,
    GedHUSB = 32,
    GedINDI = 33,
    GedLOCA = 34,
    GedMARR = 35,
    GedMOTH = 36,
    GedNAME = 37,
    GedNATI = 38,
    GedNICK = 39,
    GedNOTE = 40,
    GedOCCU = 41,
    GedORG = 43,
    GedPHON = 45,
    GedPLAC = 46,
    GedPOST = 47,
    GedRELI = 50,
    GedRESI = 51,
    GedROAD = 53,
    GedSEX = 54,
    GedSOUR = 56,
    GedSUBM = 57,
    GedTITL = 59,
    GedTO = 60,
    GedTOWN = 61,
    GedTRLR = 62,
    GedOther = 63,
    GedWHER = 65,
    GedWIFE = 66,
    GedWILL = 67,
};

// The tag code of a tag text (exact, case-sensitive), 0 when not in the table.
int16_t gedTagCode(std::string_view tag);

}  // namespace kh
