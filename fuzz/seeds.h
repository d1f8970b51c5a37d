// Seeds for the data-file fuzzers: the test fixtures of every version,
// written when KH_WRITE_SEEDS names a directory.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/core/data/kdf_fixtures.h"
#include "memory_files.h"

namespace kh::fuzz {

// A fuzz input: two bytes giving the length of a version-100 index file,
// that index file, then the data file.
inline fixture::Bytes packInput(const fixture::Bytes& data, const fixture::Bytes& kif) {
    fixture::Bytes out(2);
    fixture::put16(out, 0, int(kif.size()));
    out.insert(out.end(), kif.begin(), kif.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Lays a packed input out as /fam/family.kdf with its index file
// /fam/family.KIF; false when it is too short to say the index's length.
inline bool putPackedInput(MemoryFileSystem& files, const uint8_t* data, size_t size) {
    if (size < 2) return false;
    const size_t kifSize = std::min(size_t(data[0] | data[1] << 8), size - 2);
    files.put("/fam/family.KIF", data + 2, kifSize);
    files.put("/fam/family.kdf", data + 2 + kifSize, size - 2 - kifSize);
    return true;
}

inline void writeSeed(const std::string& dir, const std::string& name, const void* data, size_t size) {
    std::string path = dir + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
inline void writeSeed(const std::string& dir, const std::string& name, const fixture::Bytes& b) {
    writeSeed(dir, name, b.data(), b.size());
}
inline void writeSeed(const std::string& dir, const std::string& name, std::string_view text) {
    writeSeed(dir, name, text.data(), text.size());
}
// The directory seeds are asked for in, or "" when none are.
inline std::string seedDirectory() {
    const char* dir = std::getenv("KH_WRITE_SEEDS");
    return dir ? dir : "";
}

template <typename Fn>
void writeSeedsIfAsked(Fn&& perVersion) {
    std::string dir = seedDirectory();
    if (dir.empty()) return;
    for (int v : {100, 110, 120, 130, 140}) perVersion(dir, v, fixture::smallFamily(v));
}

// The data-file fuzzers' seeds: each version's family as one packed input.
inline void writePackedSeedsIfAsked() {
    writeSeedsIfAsked([](const std::string& dir, int v, const fixture::File& f) {
        fixture::Bytes kif;
        fixture::Bytes data = fixture::dataFile(f, &kif);
        writeSeed(dir, "v" + std::to_string(v), packInput(data, kif));
    });
}

}  // namespace kh::fuzz
