// Fuzzes the GEDCOM import with files of any shape. Whatever it stores
// must hold links within the family, export without failing, and read back
// from its own export with the same persons.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "memory_files.h"

using namespace kh;

namespace {

fuzz::MemoryFileSystem* files;
fuzz::QuietErrors* errors;
Collection* c;
NullUi ui;
FixedDateSettings dates(1, "/");
BuiltinStrings strings;

void writeSeed(const std::string& dir, const std::string& name, const std::string& bytes) {
    if (std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void writeSeeds(const std::string& dir) {
    const char* texts[] = {
        ("0 HEAD\r\n1 CHAR ANSEL\r\n0 @S1@ SUBM\r\n1 NAME A. Writer\r\n0 @I1@ INDI\r\n1 NAME John /Smith/\r\n"
        "1 SEX M\r\n1 BIRT\r\n2 DATE 12 MAR 1890\r\n2 PLAC Leeds\r\n2 SOUR Reg\r\n1 DEAT\r\n2 AGE 45\r\n"
        "0 @I2@ INDI\r\n1 NAME Mary /Br\xE8" "own/\r\n1 SEX F\r\n0 @I3@ INDI\r\n1 FATH @I1@\r\n"
        "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 MARR\r\n2 DATE 1 JUN 1888\r\n1 CHIL @I3@\r\n0 TRLR\r\n"),
        ("0 HEAD\n1 CHAR UTF-8\n0 @A@ INDI\n1 NAME Ren\xC3\xA9 //\n1 NOTE x\n2 CONT y\n0 @B@ INDI\n"
         "0 @F@ FAM\n1 HUSB @A@\n1 WIFE @B@\n0 @G@ FAM\n1 HUSB @B@\n1 WIFE @A@\n1 DIV\n2 SOUR Court\n"),
        "0 HEAD\r0 @I1@ INDI\r1 OCCU Weaver\r2 NAME Master\r1 RESI\r2 ADDR x\r1 EVEN Moved\r2 FROM 1900\r0 TRLR",
    };
    int i = 0;
    for (const char* t : texts) writeSeed(dir, "text" + std::to_string(i++), t);
    std::string here = __FILE__;
    std::string root = here.substr(0, here.find_last_of('/')) + "/../../shared/data/gedcom/";
    std::ifstream f(root + "bronte.ged", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    if (!ss.str().empty()) writeSeed(dir, "bronte", ss.str());
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("KH_WRITE_SEEDS"); dir && *dir) writeSeeds(dir);
    files = new fuzz::MemoryFileSystem;
    errors = new fuzz::QuietErrors;
    c = new Collection(*files, *errors);
    check(initkdf(*c, true) == 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    files->put("/g/in.ged", data, size);
    check(initkdf(*c, false) == 1);
    if (impged(*c, "/g/in.ged", ui, dates, strings, GedcomImportOptions{1}) != 1) return 0;
    for (int id = 1; id <= c->iMaxId; ++id) {
        const PersonTableEntry& e = c->entry(id);
        check(e.iMother >= 0 && e.iMother <= c->iMaxId && e.iFather >= 0 && e.iFather <= c->iMaxId);
        check(e.iHusband >= 0 && e.iHusband <= c->iMaxId && e.iHusband != id);
        check(e.iMother != id && e.iFather != id);
    }
    const int16_t persons = c->iMaxId;
    check(expged(*c, "/g/out.ged", ExportPorts{ui, dates, strings}) == 1);
    check(savecsv(*c, "/g/out.csv", ExportPorts{ui, dates, strings}) == 1);
    check(initkdf(*c, false) == 1);
    check(impged(*c, "/g/out.ged", ui, dates, strings, GedcomImportOptions{1}) == 1);
    check(c->iMaxId == persons);
    files->remove("/g/out.ged");
    files->remove("/g/out.csv");
    return 0;
}
