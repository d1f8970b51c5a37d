// Fuzzes mergekdf: any file merged into a small open family; whatever was
// merged must save and load again.
#include <cstdint>
#include <cstdlib>

#include "core/data/data_file.h"
#include "memory_files.h"
#include "seeds.h"

using namespace kh;

namespace {
// These objects live for the whole run and are shared by each input, so an input must put its
// files back and reset the collection before it merges.
fuzz::MemoryFileSystem* files;
fuzz::QuietErrors* errors;
Collection* c;
fixture::Bytes* openFamily;
NullUi ui;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::writeSeedsIfAsked([](const std::string& dir, int v, const fixture::File& f) {
        fuzz::writeSeed(dir, "v" + std::to_string(v), fixture::dataFile(f));
    });
    files = new fuzz::MemoryFileSystem;
    errors = new fuzz::QuietErrors;
    c = new Collection(*files, *errors);
    openFamily = new fixture::Bytes(fixture::dataFile(fixture::smallFamily(140)));
    if (!initkdf(*c, true)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    files->put("/fam/open.kdf", openFamily->data(), openFamily->size());
    files->put("/fam/second.kdf", data, size);
    // Empties what the last input left in the collection, so that a result depends on this input
    // alone and a failure can be repeated from its file.
    if (!initkdf(*c, false)) std::abort();
    DataFileState st;
    if (!loadkdf(*c, "/fam/open.kdf", st)) std::abort();
    mergekdf(*c, "/fam/second.kdf", ui);
    // Kept aside because the reload below fills the same collection again; the reloaded family has
    // to arrive at this same number.
    int16_t maxId = c->iMaxId;
    if (!savekdf(*c, "/fam/saved.kdf", st, false)) std::abort();
    initkdf(*c, false);
    if (!loadkdf(*c, "/fam/saved.kdf", st) || c->iMaxId != maxId) std::abort();
    return 0;
}
