// writekdf then readkdf of 32 767 records of about 1 KB, against the same
// bytes written and read with the same file calls and no record logic.
//   build/<dir>/bench/bench_record_store [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/data/collection.h"
#include "core/port/std_files.h"

using namespace kh;
using Clock = std::chrono::steady_clock;

namespace {

// Builds the records in memory once, then in each round times storing them and reading them back
// in two ways: through the record functions, and through bare calls on a temporary file. Both ways
// use the same buffers and byte counts, so the ratio printed at the end shows what the record
// logic costs. The count is the largest id an int16_t can hold.
constexpr int kRecords = 32767;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The length and letter of the notes vary with the id: id 65 gets 560 + 1 characters of 'n'. The
// record length is set last, once the notes are in place.
void fill(RecordBuffer& b, int id) {
    b.clear();
    PersonRecord r(b);
    r.setIId(int16_t(id));
    r.setSurname("Surname" + std::to_string(id));
    r.setForename("Forename");
    r.setNotes(std::string(1024 - 464 + (id % 64), char('a' + id % 26)));
    r.setLengthFromNotes(464);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    if (!initkdf(c, true)) return 1;
    std::vector<std::unique_ptr<RecordBuffer>> recs;
    size_t bytes = 0;
    for (int i = 1; i <= kRecords; ++i) {
        recs.push_back(newRecordBuffer());
        fill(*recs.back(), i);
        bytes += size_t(recordLength(*recs.back(), i));
    }
    auto out = newRecordBuffer();
    double bestStore = 1e9, bestRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // The record store.
        initkdf(c, false);
        // The clock starts after initkdf, so resetting the collection is not counted.
        auto t0 = Clock::now();
        for (int i = 1; i <= kRecords; ++i)
            if (!writekdf(c, *recs[size_t(i - 1)], i)) return 1;
        for (int i = 1; i <= kRecords; ++i) {
            out->clear();
            if (!readkdf(c, *out, i)) return 1;
        }
        c.workFile->flush();
        auto t1 = Clock::now();

        // The same calls on a plain file: append at the end, then read back.
        std::string name = files.createTempFile("qbw");
        auto f = files.openReadWrite(name);
        // Indexed by id, so slot 0 stays unused.
        std::vector<int64_t> offsets(kRecords + 1);
        auto t2 = Clock::now();
        for (int i = 1; i <= kRecords; ++i) {
            const RecordBuffer& r = *recs[size_t(i - 1)];
            f->seekEnd();
            // The offset has to be taken before the write moves the position; the read loop seeks
            // back to it.
            offsets[size_t(i)] = f->tell();
            f->write(r.bytes.data(), size_t(recordLength(r, i)));
        }
        for (int i = 1; i <= kRecords; ++i) {
            out->clear();
            f->seek(offsets[size_t(i)]);
            f->readExact(out->bytes.data(), size_t(recordLength(*recs[size_t(i - 1)], i)));
        }
        f->flush();
        auto t3 = Clock::now();
        f.reset();
        files.remove(name);
        // Each minimum is taken on its own, so the two may come from different rounds.
        bestStore = std::min(bestStore, seconds(t0, t1));
        bestRaw = std::min(bestRaw, seconds(t2, t3));
    }
    std::printf("records: %d, bytes: %zu, rounds: %d (best of)\n", kRecords, bytes, rounds);
    std::printf("writekdf+readkdf: %.4f s\n", bestStore);
    std::printf("plain file calls: %.4f s\n", bestRaw);
    std::printf("ratio: %.2f (goal: at most 1.5)\n", bestStore / bestRaw);
    return 0;
}
