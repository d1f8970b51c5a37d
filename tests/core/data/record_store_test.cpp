#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/data/data_file.h"

#include "core/data/collection.h"
#include "support/fakes.h"

using namespace kh;

namespace {

struct Store : ::testing::Test {
    test::FailingFileSystem files;
    RecordingErrors errors;
    Collection c{files, errors};
    void SetUp() override { ASSERT_EQ(initkdf(c, true), 1); }

    static std::unique_ptr<RecordBuffer> person(int id, std::string_view notes, int base = 464) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname("Smith");
        r.setNotes(notes);
        r.setLengthFromNotes(base);
        return b;
    }
    int64_t workSize() { return int64_t(std::filesystem::file_size(c.workFileName)); }
};

TEST_F(Store, WorkFileIsATemporaryFileWithPrefixQbwDeletedAtClose) {
    std::filesystem::path p(c.workFileName);
    EXPECT_EQ(p.filename().string().substr(0, 3), "qbw");
    std::filesystem::path temp = std::filesystem::temp_directory_path();
    if (!temp.has_filename()) temp = temp.parent_path();  // Windows adds a trailing separator
    EXPECT_EQ(p.parent_path(), temp);
    EXPECT_TRUE(std::filesystem::exists(p));
    closekdf(c);
    EXPECT_FALSE(std::filesystem::exists(p));
}

TEST_F(Store, InitResetsIndexTableAndCounters) {
    auto b = person(3, "x");
    ASSERT_EQ(writekdf(c, *b, 3), 1);
    ASSERT_EQ(settabid(c, *b, 3, true), 1);
    c.iCurrent = 3;
    c.iPersons = 1;
    ASSERT_EQ(initkdf(c, false), 1);
    EXPECT_EQ(c.index.size(), 1u);
    EXPECT_EQ(c.table.size(), 1u);
    EXPECT_EQ(c.iMaxId, 0);
    EXPECT_EQ(c.iPersons, 0);
    EXPECT_EQ(c.iCurrent, 0);
    EXPECT_EQ(workSize(), 0);
}

TEST_F(Store, WritingBeyondTheIndexAddsEmptyEntriesBetween) {
    auto b = person(3, "");
    ASSERT_EQ(writekdf(c, *b, 3), 1);
    ASSERT_EQ(c.index.size(), 4u);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(c.index[size_t(i)].iId, i);
        EXPECT_EQ(c.index[size_t(i)].iLength, 0);
    }
    EXPECT_EQ(c.index[3].iLength, 464);
    // An empty entry reads as success and leaves the buffer alone.
    auto out = newRecordBuffer();
    out->bytes[0] = 0x5A;
    EXPECT_EQ(readkdf(c, *out, 2), 1);
    EXPECT_EQ(out->bytes[0], 0x5A);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Store, ShorterRewriteStaysInPlaceAndAnyGrowthMovesToTheEnd) {
    auto b = person(1, "0123456789");
    ASSERT_EQ(writekdf(c, *b, 1), 1);
    int32_t first = c.index[1].lOffset;
    auto shorter = person(1, "01234");
    ASSERT_EQ(writekdf(c, *shorter, 1), 1);
    EXPECT_EQ(c.index[1].lOffset, first);
    EXPECT_EQ(c.index[1].iLength, 464 + 5);
    // Growing by one byte, still within the first image, appends anyway.
    auto grown = person(1, "012345");
    int64_t end = workSize();
    ASSERT_EQ(writekdf(c, *grown, 1), 1);
    EXPECT_EQ(c.index[1].lOffset, end);
    auto out = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *out, 1), 1);
    EXPECT_EQ(PersonRecord(*out).notes(), "012345");
    EXPECT_EQ(out->bytes, grown->bytes);
}

// Many records at a read give each record as readkdf gives it: a long
// record's notes never show through a shorter one read after it; a person
// without a record and one kept in memory after a failed write come too.
TEST_F(Store, ManyRecordsReadAtOnceAreTheRecordsReadOneByOne) {
    const std::string longNotes(6000, 'x');
    for (int id : {1, 2, 3, 5, 7}) ASSERT_EQ(writekdf(c, *person(id, id == 2 ? longNotes : std::to_string(id)), id), 1);
    files.failWrite = files.writes + 1;
    files.failErrno = ENOSPC;
    ASSERT_EQ(writekdf(c, *person(8, "kept"), 8), 1);
    ASSERT_FALSE(c.pending.empty());
    files.failWrite = 0;
    std::map<int, std::array<uint8_t, kRecordBufferSize>> got;
    files.failRead = 1000;  // only counts the reads
    const int reads = files.reads;
    ASSERT_EQ(readkdfMany(c, {7, 3, 8, 4, 2, 1, 5}, [&](int id, RecordBuffer& b) { got[id] = b.bytes; }), 1);
    EXPECT_EQ(files.reads - reads, 1) << "the stored records lie side by side";
    files.failRead = 0;
    ASSERT_EQ(got.size(), 7u);
    for (const auto& [id, bytes] : got) {
        auto one = newRecordBuffer();
        ASSERT_EQ(readkdf(c, *one, id), 1);
        EXPECT_EQ(bytes, one->bytes) << id;
    }
}

TEST_F(Store, RecordZeroTakesItsLengthFromTheFirstWord) {
    auto b = newRecordBuffer();
    FamilyRecord f(*b);
    f.setFamily("The Smiths");
    f.setNotes("notes");
    f.setLengthFromNotes(147);
    ASSERT_EQ(writekdf(c, *b, 0), 1);
    EXPECT_EQ(c.index[0].iLength, 152);
    auto out = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *out, 0), 1);
    EXPECT_EQ(FamilyRecord(*out).family(), "The Smiths");
    EXPECT_EQ(FamilyRecord(*out).notes(), "notes");
}

TEST_F(Store, AnEmptyPersonRecordStoresItsFixedPartInFull) {
    auto b = person(1, "", 463);
    PersonRecord(*b).setUser2("end of fixed part");
    ASSERT_EQ(writekdf(c, *b, 1), 1);
    auto out = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *out, 1), 1);
    EXPECT_EQ(PersonRecord(*out).user2(), "end of fixed part");
    EXPECT_EQ(workSize(), 463);
}

TEST_F(Store, IdsOutsideTheSixteenBitRangeAreRefused) {
    auto b = person(1, "");
    for (int id : {-1, 32768, 40000}) {
        errors.reports.clear();
        EXPECT_EQ(writekdf(c, *b, id), 0) << id;
        EXPECT_EQ(errors.lastCode(), 58);
        EXPECT_EQ(readkdf(c, *b, id), 0) << id;
        EXPECT_EQ(errors.lastCode(), 92);
    }
    EXPECT_EQ(c.index.size(), 1u);
}

// A work file whose disk is full: the failed write is reported at once,
// once, the change is kept in memory (read and saved from there), and the
// next write once there is room puts it into the work file.
TEST_F(Store, AFailedWriteIsReportedOnceAndTheChangeIsKeptInMemory) {
    auto family = newRecordBuffer();
    FamilyRecord(*family).setLengthFromNotes(147);
    ASSERT_EQ(writekdf(c, *family, 0), 1);
    auto b = person(1, "old");
    ASSERT_EQ(writekdf(c, *b, 1), 1);
    ASSERT_EQ(settabid(c, *b, 1, true), 1);
    c.iMaxId = 1;
    auto longer = person(1, "a longer text");
    auto second = person(2, "the second");
    files.failWrite = files.writes + 1;
    files.failErrno = ENOSPC;
    EXPECT_EQ(writekdf(c, *longer, 1), 1);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].code, IDS_WORKFILEFULL);
    EXPECT_EQ(errors.reports[0].reason, IDS_WHYDISKFULL);
    files.failWrite = files.writes + 1;  // still full
    EXPECT_EQ(writekdf(c, *second, 2), 1);
    ASSERT_EQ(settabid(c, *second, 2, true), 1);
    c.iMaxId = 2;
    EXPECT_EQ(errors.reports.size(), 1u) << "reported once";
    auto out = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *out, 1), 1);
    EXPECT_EQ(PersonRecord(*out).notes(), "a longer text");

    // Save As while the work file is still full writes the changes.
    files.failWrite = 0;
    auto saved =
        std::filesystem::temp_directory_path() / ("khstore_" + std::to_string(std::random_device{}()) + ".kdf");
    ASSERT_EQ(savekdf(c, saved.string(), DataFileState{}, false), 1);
    {
        RecordingErrors e2;
        Collection other(files, e2);
        ASSERT_EQ(initkdf(other, true), 1);
        DataFileState st;
        ASSERT_EQ(loadkdf(other, saved.string(), st), 1);
        auto r = newRecordBuffer();
        ASSERT_EQ(readkdf(other, *r, 1), 1);
        EXPECT_EQ(PersonRecord(*r).notes(), "a longer text");
        r->clear();
        ASSERT_EQ(readkdf(other, *r, 2), 1);
        EXPECT_EQ(PersonRecord(*r).notes(), "the second");
    }
    std::filesystem::remove(saved);

    // Room again: the next write takes the kept records into the work file.
    auto third = person(1, "third");
    ASSERT_EQ(writekdf(c, *third, 1), 1);
    EXPECT_TRUE(c.pending.empty());
    out->clear();
    ASSERT_EQ(readkdf(c, *out, 2), 1);
    EXPECT_EQ(PersonRecord(*out).notes(), "the second");
    EXPECT_GT(c.index[2].iLength, 0);
}

// Save reads the records in runs that lie back to back in the work file:
// records written out of order, grown ones moved to its end, one kept in
// memory, a deleted one, and more than a block of them, each saved whole.
TEST_F(Store, SaveTakesEveryRecordFromWhereverItLies) {
    constexpr int n = 3000;
    std::vector<std::string> notes(n + 1);
    auto put = [&](int id, std::string text) {
        notes[size_t(id)] = text;
        auto b = person(id, text);
        ASSERT_EQ(writekdf(c, *b, id), 1);
        ASSERT_EQ(settabid(c, *b, id, true), 1);
    };
    for (int k = 0; k < n; ++k) put((k * 7) % n + 1, "first " + std::to_string(k));  // ids out of order
    for (int id = 5; id <= n; id += 97) put(id, std::string(300, 'g') + std::to_string(id));  // grown: moved
    for (int id = 9; id <= n; id += 89) put(id, "s");                                          // shorter: in place
    c.iMaxId = n;
    c.iPersons = n - 1;
    c.entry(17).wFlags |= PF_DELETED;
    files.failWrite = files.writes + 1;
    files.failErrno = ENOSPC;
    put(40, "kept in memory");
    ASSERT_EQ(c.pending.count(40), 1u);
    files.failWrite = 0;
    auto saved =
        std::filesystem::temp_directory_path() / ("khstore_" + std::to_string(std::random_device{}()) + ".kdf");
    ASSERT_EQ(savekdf(c, saved.string(), DataFileState{}, false), 1);
    RecordingErrors e2;
    Collection other(files, e2);
    ASSERT_EQ(initkdf(other, true), 1);
    DataFileState st;
    ASSERT_EQ(loadkdf(other, saved.string(), st), 1);
    std::filesystem::remove(saved);
    auto r = newRecordBuffer();
    for (int id = 1; id <= n; ++id) {
        r->clear();
        ASSERT_EQ(readkdf(other, *r, id), 1);
        EXPECT_EQ(PersonRecord(*r).notes(), id == 17 ? "" : notes[size_t(id)]) << id;
    }
}

TEST_F(Store, ShortReadIsReportedAs92) {
    auto b = person(1, "text");
    ASSERT_EQ(writekdf(c, *b, 1), 1);
    files.failRead = files.reads + 1;
    auto out = newRecordBuffer();
    EXPECT_EQ(readkdf(c, *out, 1), 0);
    EXPECT_EQ(errors.lastCode(), 92);
    EXPECT_EQ(errors.reports.back().file, "readkdf");
}

TEST_F(Store, FailedSeekIsReported) {
    auto b = person(1, "text");
    ASSERT_EQ(writekdf(c, *b, 1), 1);
    files.failSeek = files.seeks + 1;
    auto out = newRecordBuffer();
    EXPECT_EQ(readkdf(c, *out, 1), 0);
    EXPECT_EQ(errors.lastCode(), 92);
    // A write that cannot reach the work file keeps the record in memory.
    files.failSeek = files.seeks + 1;
    EXPECT_EQ(writekdf(c, *b, 1), 1);
    EXPECT_EQ(errors.lastCode(), IDS_WORKFILEFULL);
    EXPECT_EQ(c.pending.count(1), 1u);
}

}  // namespace

namespace {

std::vector<uint8_t> bytesOf(const RecordBuffer& b, int id) {
    return std::vector<uint8_t>(b.bytes.begin(), b.bytes.begin() + recordLength(b, id));
}

// Many records in one stream: each reads back as after writekdf, a rewrite
// included, and the work file holds them end to end.
TEST_F(Store, AppendingManyRecordsInOneStream) {
    ASSERT_EQ(writekdf(c, *person(1, "first image"), 1), 1);
    const int64_t before = c.workFile->size();
    std::vector<std::vector<uint8_t>> recs(5);
    recs[1] = bytesOf(*person(1, "second image of one"), 1);
    recs[2] = bytesOf(*person(2, "two"), 2);
    recs[4] = bytesOf(*person(4, std::string(3000, 'x')), 4);
    ASSERT_EQ(appendkdf(c, recs), 1);
    EXPECT_EQ(c.workFile->size(), before + int64_t(recs[1].size() + recs[2].size() + recs[4].size()));
    ASSERT_EQ(c.index.size(), 5u);
    EXPECT_EQ(c.index[3].iLength, 0);
    for (int id : {1, 2, 4}) {
        auto out = newRecordBuffer();
        ASSERT_EQ(readkdf(c, *out, id), 1) << id;
        EXPECT_EQ(bytesOf(*out, id), recs[size_t(id)]) << id;
        EXPECT_EQ(c.index[size_t(id)].iLength, int16_t(recs[size_t(id)].size()));
    }
}

TEST_F(Store, AFailedAppendKeepsEveryPreviousImage) {
    ASSERT_EQ(writekdf(c, *person(1, "old"), 1), 1);
    std::vector<std::vector<uint8_t>> recs(3);
    recs[1] = bytesOf(*person(1, "new"), 1);
    recs[2] = bytesOf(*person(2, "two"), 2);
    files.failWrite = files.writes + 1;
    EXPECT_EQ(appendkdf(c, recs), 0);
    EXPECT_EQ(errors.lastCode(), 58);
    EXPECT_EQ(errors.reports.back().file, "appendkdf");
    files.failWrite = 0;
    auto out = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *out, 1), 1);
    EXPECT_EQ(PersonRecord(*out).notes(), "old");
    EXPECT_EQ(c.index[2].iLength, 0);
}

}  // namespace
