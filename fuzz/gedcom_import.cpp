// Fuzzes the GEDCOM import with files of any shape. Whatever it stores
// must hold links within the family, export without failing, and read back
// from its own export with the same persons.
#include <algorithm>
#include <cstdint>

#include "core/interchange/gedcom_export.h"
#include "gedcom_seeds.h"
#include "import_harness.h"

using namespace kh;
using fuzz::check;

namespace {

fuzz::ImportHarness* h;

void writeSeeds(const std::string& dir) {
    int i = 0;
    for (const char* t : fuzz::kGedcomSeedTexts) fuzz::writeSeed(dir, "text" + std::to_string(i++), t);
    if (std::string b = fuzz::sharedGedcomFile("bronte.ged"); !b.empty()) fuzz::writeSeed(dir, "bronte", b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    h = new fuzz::ImportHarness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    h->files.put("/g/in.ged", data, size);
    if (h->import("/g/in.ged") != 1) return 0;
    Collection& c = h->c;
    fuzz::checkLinks(c);
    // A file that points to one large note from every person makes a family
    // of up to a gigabyte of notes (each person has a copy): the import of
    // it is checked above, the export and reading back of that much are
    // left to the export's own tests.
    size_t stored = 0;
    for (const RecordIndexEntry& e : c.index) stored += size_t(std::max<int16_t>(e.iLength, 0));
    if (stored > 64 * size + (size_t(16) << 20)) return 0;
    const int16_t persons = c.iMaxId;
    const ExportPorts ports{h->ui, h->dates, h->strings};
    check(expged(c, "/g/out.ged", ports) == 1);
    check(savecsv(c, "/g/out.csv", ports) == 1);
    check(h->import("/g/out.ged") == 1);
    check(c.iMaxId == persons);
    h->files.remove("/g/out.ged");
    h->files.remove("/g/out.csv");
    return 0;
}
