// Fuzzes loadkdf with data files (and version-100 index files) of any
// shape; a file that loads must also save and load again.
#include <cstdint>
#include <cstdlib>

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
    if (!initkdf(*c, false)) std::abort();
    DataFileState st;
    if (loadkdf(*c, "/fam/family.kdf", st)) {
        int16_t maxId = c->iMaxId;
        if (!savekdf(*c, "/fam/saved.kdf", st, true)) std::abort();
        initkdf(*c, false);
        DataFileState again;
        if (!loadkdf(*c, "/fam/saved.kdf", again) || c->iMaxId != maxId) std::abort();
        files->remove("/fam/saved.kdf");
    }
    return 0;
}
