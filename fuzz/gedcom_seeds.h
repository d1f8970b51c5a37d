// Seeds for the GEDCOM fuzzers: small files of every line ending and record
// kind, and the real files made by other programs.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "seeds.h"

namespace kh::fuzz {

inline const char* const kGedcomSeedTexts[] = {
    ("0 HEAD\r\n1 CHAR ANSEL\r\n0 @S1@ SUBM\r\n1 NAME A. Writer\r\n0 @I1@ INDI\r\n1 NAME John /Smith/\r\n"
     "1 SEX M\r\n1 BIRT\r\n2 DATE 12 MAR 1890\r\n2 PLAC Leeds\r\n2 SOUR Reg\r\n1 DEAT\r\n2 AGE 45\r\n"
     "0 @I2@ INDI\r\n1 NAME Mary /Br\xE8"
     "own/\r\n1 SEX F\r\n0 @I3@ INDI\r\n1 FATH @I1@\r\n"
     "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 MARR\r\n2 DATE 1 JUN 1888\r\n1 CHIL @I3@\r\n0 TRLR\r\n"),
    ("0 HEAD\n1 CHAR UTF-8\n0 @A@ INDI\n1 NAME Ren\xC3\xA9 //\n1 NOTE x\n2 CONT y\n0 @B@ INDI\n"
     "0 @F@ FAM\n1 HUSB @A@\n1 WIFE @B@\n0 @G@ FAM\n1 HUSB @B@\n1 WIFE @A@\n1 DIV\n2 SOUR Court\n"),
    "0 HEAD\r0 @I1@ INDI\r1 OCCU Weaver\r2 NAME Master\r1 RESI\r2 ADDR x\r1 EVEN Moved\r2 FROM 1900\r0 TRLR",
    // GEDCOM 7: shared notes, HTML, phrases, citations, identifiers, ages, @VOID@.
    ("0 HEAD\n1 GEDC\n2 VERS 7.0\n1 NOTE <p>a &amp; b</p>\n2 MIME text/html\n1 SNOTE @N1@\n1 SCHMA\n"
     "2 TAG _X https://x\n0 @N1@ SNOTE <b>x</b>&#233;\n1 CONT y\n1 MIME text/html\n0 @S1@ SOUR\n1 TITL Register\n"
     "1 ABBR Reg\n0 @I1@ INDI\n1 NAME A /B/\n1 SEX X\n1 BIRT\n2 DATE JULIAN 5 MAR 1650\n3 PHRASE p\n"
     "2 SOUR @S1@\n3 PAGE 4\n1 DEAT\n2 DATE\n3 PHRASE q\n2 AGE > 25y 3m\n1 UID u\n1 EXID e\n2 TYPE t\n"
     "1 NOTE <br>x\n2 CONT y\n2 MIME text/html\n1 FAMC @VOID@\n1 _X y\n0 @I2@ INDI\n1 SNOTE @N1@\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @VOID@\n1 CHIL @I2@\n1 MARR\n2 DATE 44 BCE\n3 PHRASE r\n2 SOUR @S1@\n"
     "1 NOTE <i>n</i>\n2 MIME text/html\n1 EXID 9\n2 TYPE t\n0 TRLR\n"),
};

inline std::string sharedGedcomFile(const std::string& name) {
    std::ifstream f(std::string(KH_TEST_DATA) + "/gedcom/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A file in pieces of about `piece` bytes cut before level-0 lines, each
// after the file's header, so that a fuzzer's inputs stay small.
inline std::vector<std::string> gedcomPieces(const std::string& text, size_t piece) {
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, 2, "0 ") == 0) starts.push_back(at);
        if (text.find('\n', at) == std::string::npos) break;
    }
    starts.push_back(text.size());
    if (starts.size() < 3) return {text};
    std::string head = text.substr(starts[0], starts[1] - starts[0]);
    std::vector<std::string> out;
    std::string cur = head;
    for (size_t i = 1; i + 1 < starts.size(); ++i) {
        cur += text.substr(starts[i], starts[i + 1] - starts[i]);
        if (cur.size() >= piece) {
            out.push_back(cur);
            cur = head;
        }
    }
    if (cur.size() > head.size()) out.push_back(cur);
    return out;
}

}  // namespace kh::fuzz
