// Seeds for the data-file fuzzers: the test fixtures of every version,
// written when KH_WRITE_SEEDS names a directory.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace kh::fuzz
