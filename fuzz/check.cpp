// Fuzzes the family check over data files of any shape that load (links,
// wife numbers, dates and ages as a damaged file leaves them), and the
// reader of the side file of ignored findings over the same bytes.
#include <cstdint>
#include <cstdlib>

#include "core/check/check.h"
#include "core/data/data_file.h"
#include "memory_files.h"
#include "seeds.h"

using namespace kh;

namespace {
fuzz::MemoryFileSystem* files;
fuzz::QuietErrors* errors;
Collection* c;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::writePackedSeedsIfAsked();
    files = new fuzz::MemoryFileSystem;
    errors = new fuzz::QuietErrors;
    c = new Collection(*files, *errors);
    if (!initkdf(*c, true)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::putPackedInput(*files, data, size)) return 0;
    files->put("/fam/family.KCK", data, size);
    IgnoredFindings ignored = readIgnoredFindings(*files, checkSideFilePath("/fam/family.kdf"));
    if (!initkdf(*c, false)) std::abort();
    DataFileState st;
    if (loadkdf(*c, "/fam/family.kdf", st)) {
        std::vector<CheckFinding> found = checkFamily(*c, CheckRules{}, CivilDate{1999, 12, 31});
        for (const CheckFinding& f : found)
            if (f.sentence.empty() || !c->validId(f.id) || f.id2 < 0 || f.id2 > c->iMaxId) std::abort();
        withoutIgnored(*c, std::move(found), ignored);
    }
    return 0;
}
