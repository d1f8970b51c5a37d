// Seeds for the data-file fuzzers: the test fixtures of every version,
// written when KH_WRITE_SEEDS names a directory.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/core/data/kdf_fixtures.h"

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

inline void writeSeed(const std::string& dir, const std::string& name, const fixture::Bytes& b) {
    std::string path = dir + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
}

template <typename Fn>
void writeSeedsIfAsked(Fn&& perVersion) {
    const char* dir = std::getenv("KH_WRITE_SEEDS");
    if (!dir || !*dir) return;
    for (int v : {100, 110, 120, 130, 140}) perVersion(std::string(dir), v, fixture::smallFamily(v));
}

}  // namespace kh::fuzz
