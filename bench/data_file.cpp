// loadkdf and savekdf of a version-140 file of 32 767 persons with realistic
// records, against cp of the same file in the same run, round by round:
// cp over an existing copy, and cp followed by sync of the copy (Save puts
// its file on the disk, plain cp does not). Save is measured as the Save
// command does it (over the previous file, keeping it as the backup) and as
// Save As (a new name, no backup). Prints the medians and the median of the
// ratios of each round; exits 1 when a median ratio against cp misses the
// goal, 1.5.
//   build/<dir>/bench/bench_data_file [rounds]   (default 9)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timed(const std::string& command) {
    auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) std::exit(1);
    return seconds(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    DataFileState st;
    if (!initkdf(c, true)) return 1;
    fs::path dir = fs::temp_directory_path() / ("kh_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    std::string file = (dir / "big.kdf").string(), saved = (dir / "saved.kdf").string(),
                savedAs = (dir / "saved_as.kdf").string(), copy = (dir / "copy.kdf").string(),
                synced = (dir / "synced.kdf").string();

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
    // The files that each round replaces, as a user's copy and saved file.
    if (!savekdf(c, saved, st, true)) return 1;
    fs::copy_file(file, copy);
    fs::copy_file(file, synced);
    uintmax_t size = fs::file_size(file);

    std::vector<double> tCp, tSync, tLoad, tSave, tSaveAs, rLoad, rSave, rSaveAs, rLoadSync, rSaveSync;
    IoCount loadIo, saveIo;
    const std::string cp = "cp '" + file + "' '" + copy + "'";
    const std::string cpSync = "cp '" + file + "' '" + synced + "' && sync '" + synced + "'";
    for (int round = 0; round < rounds; ++round) {
        const double cpTime = timed(cp);
        const double syncTime = timed(cpSync);
        initkdf(c, false);
        IoCount i0 = ioCount();
        auto t2 = Clock::now();
        if (!loadkdf(c, file, st)) return 1;
        auto t3 = Clock::now();
        IoCount i1 = ioCount();
        if (c.iPersons != kPersons) return 1;
        auto t4 = Clock::now();
        if (!savekdf(c, saved, st, true)) return 1;
        auto t5 = Clock::now();
        IoCount i2 = ioCount();
        fs::remove(savedAs);
        auto t6 = Clock::now();
        if (!savekdf(c, savedAs, st, false)) return 1;
        auto t7 = Clock::now();
        loadIo = {i1.read - i0.read, i1.written - i0.written};
        saveIo = {i2.read - i1.read, i2.written - i1.written};
        if (fs::file_size(saved) != size || fs::file_size(savedAs) != size) return 1;
        tCp.push_back(cpTime);
        tSync.push_back(syncTime);
        tLoad.push_back(seconds(t2, t3));
        tSave.push_back(seconds(t4, t5));
        tSaveAs.push_back(seconds(t6, t7));
        rLoad.push_back(tLoad.back() / cpTime);
        rSave.push_back(tSave.back() / cpTime);
        rSaveAs.push_back(tSaveAs.back() / cpTime);
        rLoadSync.push_back(tLoad.back() / syncTime);
        rSaveSync.push_back(tSave.back() / syncTime);
    }
    fs::remove_all(dir);
    std::printf("persons: %d, file: %ju bytes, rounds: %d (medians; ratios taken round by round)\n", kPersons, size,
                rounds);
    std::printf("cp:            %.4f s\n", median(tCp));
    std::printf("cp + sync:     %.4f s\n", median(tSync));
    auto row = [&](const char* name, const std::vector<double>& t, const std::vector<double>& r,
                   const std::vector<double>* rs) {
        const double ratio = median(r);
        std::printf("%-14s %.4f s  ratio %.2f against cp", name, median(t), ratio);
        if (rs) std::printf(", %.2f against cp + sync", median(*rs));
        std::printf(" (goal: at most %.1f against cp)%s\n", kGoal, ratio > kGoal ? "  MISSES THE GOAL" : "");
        return ratio <= kGoal;
    };
    const bool loadMet = row("loadkdf:", tLoad, rLoad, &rLoadSync);
    const bool saveMet = row("Save:", tSave, rSave, &rSaveSync);
    const bool saveAsMet = row("Save As:", tSaveAs, rSaveAs, nullptr);
    double mb = double(size);
    std::printf("loadkdf moved: read %.2f x, written %.2f x the file's bytes\n", loadIo.read / mb, loadIo.written / mb);
    std::printf("Save moved:    read %.2f x, written %.2f x the file's bytes\n", saveIo.read / mb, saveIo.written / mb);
    return loadMet && saveMet && saveAsMet ? 0 : 1;
}
