// Fuzzes the GEDCOM line reader and the three import passes alone, without
// the export round trip, so that it runs fast enough to go far: whatever is
// imported, completely or not, must keep its links within the family and
// have a record for every person.
#include <cstdint>

#include "gedcom_seeds.h"
#include "import_harness.h"

using namespace kh;

namespace {
fuzz::ImportHarness* h;

void writeSeeds(const std::string& dir) {
    int i = 0;
    for (const char* t : fuzz::kGedcomSeedTexts) fuzz::writeSeed(dir, "text" + std::to_string(i++), t);
    for (const char* name : {"bronte.ged", "kennedy.ged", "royal92.ged"}) {
        int k = 0;
        for (const std::string& p : fuzz::gedcomPieces(fuzz::sharedGedcomFile(name), 800))
            fuzz::writeSeed(dir, std::string(name) + "." + std::to_string(k++), p);
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    h = new fuzz::ImportHarness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    h->files.put("/g/in.ged", data, size);
    // A failed import keeps what it stored, so that too must hold together.
    h->import("/g/in.ged");
    fuzz::checkLinks(h->c);
    // Every person in the table has its record in the store.
    static auto record = newRecordBuffer();
    for (int id = 1; id <= h->c.iMaxId; ++id) fuzz::check(readkdf(h->c, *record, id) == 1);
    return 0;
}
