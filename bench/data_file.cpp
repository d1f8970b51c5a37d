// loadkdf and savekdf of a version-140 file of 32 767 persons with realistic
// records, against cp of the same file in the same run. Exits 1 when either
// takes more than the goal, 1.5 times cp.
//   build/<dir>/bench/bench_data_file [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/data/data_file.h"
#include "core/port/std_files.h"

using namespace kh;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kPersons = 32767;
constexpr double kGoal = 1.5;  // times cp

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Bytes this process has read and written through system calls so far
// (Linux: /proc/self/io); zero where that is not available.
struct IoCount {
    long long read = 0, written = 0;
};
IoCount ioCount() {
    IoCount n;
    if (std::FILE* f = std::fopen("/proc/self/io", "r")) {
        char key[32];
        long long v;
        while (std::fscanf(f, "%31s %lld", key, &v) == 2) {
            if (std::string(key) == "rchar:") n.read = v;
            if (std::string(key) == "wchar:") n.written = v;
        }
        std::fclose(f);
    }
    return n;
}

const char* const kPlaces[] = {"Leeds", "St Peter, Bradford", "Halifax", "York Minster", "Huddersfield"};

// Names, six events with dates, places and sources, 200 characters of notes.
void fill(RecordBuffer& b, int id) {
    b.clear();
    PersonRecord r(b);
    r.setIId(int16_t(id));
    r.setWFlags(PF_NOSTROKE | PF_SOLIDLINE | PF_BURIED | PF_PLACED);
    r.setIPosX(int16_t(id % 200 * 60));
    r.setIPosY(int16_t(id / 200 * 40));
    r.setIMother(int16_t(id > 2 ? id / 2 : 0));
    r.setIFather(int16_t(id > 2 ? id / 2 - 1 : 0));
    r.setSurname("Surname" + std::to_string(id % 977));
    r.setForename("Forename" + std::to_string(id % 101));
    r.setMiddle("Middle");
    r.setOccupation("Weaver and clothier");
    r.setCSex(id % 2 ? 'M' : 'F');
    r.setUser2("User field two");
    for (int e = 0; e < kEventCount; ++e) {
        r.setDate(Event(e), (uint32_t(1700 + id % 250) << 16) | (uint32_t(1 + e) << 8) | uint32_t(1 + id % 28));
        r.setPlace(Event(e), kPlaces[(id + e) % 5]);
        r.setSource(Event(e), "Parish reg. " + std::to_string(e));
    }
    std::string notes;
    while (notes.size() < 200) notes += "Lived at Mill Lane; worked at the mill. ";
    notes.resize(200);
    r.setNotes(notes);
    r.setLengthFromNotes(464);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    DataFileState st;
    if (!initkdf(c, true)) return 1;
    fs::path dir = fs::temp_directory_path() / ("kh_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    std::string file = (dir / "big.kdf").string(), saved = (dir / "saved.kdf").string(),
                copy = (dir / "copy.kdf").string();

    auto b = newRecordBuffer();
    FamilyRecord(*b).setFamily("Benchmark family");
    FamilyRecord(*b).setLengthFromNotes(147);
    writekdf(c, *b, 0);
    for (int i = 1; i <= kPersons; ++i) {
        fill(*b, i);
        if (!writekdf(c, *b, i) || !settabid(c, *b, i, true)) return 1;
        ++c.iPersons;
    }
    if (!savekdf(c, file, st, false)) return 1;
    uintmax_t size = fs::file_size(file);

    double bestLoad = 1e9, bestSave = 1e9, bestCp = 1e9;
    IoCount loadIo, saveIo;
    std::string cp = "cp '" + file + "' '" + copy + "'";
    for (int round = 0; round < rounds; ++round) {
        auto t0 = Clock::now();
        if (std::system(cp.c_str()) != 0) return 1;
        auto t1 = Clock::now();
        initkdf(c, false);
        IoCount i0 = ioCount();
        auto t2 = Clock::now();
        if (!loadkdf(c, file, st)) return 1;
        auto t3 = Clock::now();
        IoCount i1 = ioCount();
        fs::remove(saved);
        IoCount i2 = ioCount();
        auto t4 = Clock::now();
        if (!savekdf(c, saved, st, false)) return 1;
        auto t5 = Clock::now();
        IoCount i3 = ioCount();
        loadIo = {i1.read - i0.read, i1.written - i0.written};
        saveIo = {i3.read - i2.read, i3.written - i2.written};
        if (c.iPersons != kPersons || fs::file_size(saved) != size) return 1;
        bestCp = std::min(bestCp, seconds(t0, t1));
        bestLoad = std::min(bestLoad, seconds(t2, t3));
        bestSave = std::min(bestSave, seconds(t4, t5));
    }
    fs::remove_all(dir);
    std::printf("persons: %d, file: %ju bytes, rounds: %d (best of)\n", kPersons, size, rounds);
    std::printf("cp:      %.4f s\n", bestCp);
    auto row = [&](const char* name, double t) {
        const double ratio = t / bestCp;
        std::printf("%s: %.4f s  ratio %.2f (goal: at most %.1f)%s\n", name, t, ratio, kGoal,
                    ratio > kGoal ? "  MISSES THE GOAL" : "");
        return ratio <= kGoal;
    };
    const bool loadMet = row("loadkdf", bestLoad), saveMet = row("savekdf", bestSave);
    double mb = double(size);
    std::printf("loadkdf moved: read %.2f x, written %.2f x the file's bytes\n", loadIo.read / mb, loadIo.written / mb);
    std::printf("savekdf moved: read %.2f x, written %.2f x the file's bytes\n", saveIo.read / mb, saveIo.written / mb);
    return loadMet && saveMet ? 0 : 1;
}
