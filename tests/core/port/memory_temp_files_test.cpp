/*
 * Checks temporary files held in memory against the disk file system beneath them. The first test
 * opens two handles on one name, so that what one writes or cuts the other must see. The second
 * saves a small family over the disk, then loads and saves it again over each system and compares
 * the results byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/port/memory_temp_files.h"
#include "core/port/std_files.h"

using namespace kh;

namespace {

// Reads up to n bytes from offset at. The string is cut to the count read returns, a negative
// count taken as 0, so a read at the end gives an empty string and no '?' filler passes for data.
std::string bytesAt(File& f, int64_t at, size_t n) {
    std::string s(n, '?');
    EXPECT_TRUE(f.seek(at));
    s.resize(size_t(std::max<int64_t>(f.read(s.data(), n), 0)));
    return s;
}

TEST(MemoryTempFiles, TemporaryFilesLiveInMemoryAndShareTheirBytes) {
    StdFileSystem disk;
    MemoryTempFileSystem fs(disk);
    std::string name = fs.createTempFile("qbw");
    ASSERT_FALSE(name.empty());
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_TRUE(fs.exists(name));
    // This second file is never removed: it is the one still counted at the end.
    EXPECT_NE(fs.createTempFile("qbw"), name);
    auto a = fs.openReadWrite(name), b = fs.openRead(name);
    ASSERT_TRUE(a && b);
    // Across the 64 KB blocks, and beyond the end: the gap reads as zeros.
    std::string big(70000, 'a');
    ASSERT_TRUE(a->write(big.data(), big.size()));
    ASSERT_TRUE(a->seek(131070));
    // Offset 131070 is two bytes short of 2 x 65536, so x and y end the second block and z starts
    // the third.
    ASSERT_TRUE(a->write("xyz", 3));
    EXPECT_EQ(b->size(), 131073);
    EXPECT_EQ(bytesAt(*b, 65534, 4), "aaaa");
    // The length is given because a plain literal would end at its first zero byte.
    EXPECT_EQ(bytesAt(*b, 69999, 3), std::string("a\0\0", 3));
    EXPECT_EQ(bytesAt(*b, 131069, 10), std::string("\0xyz", 4));
    // A shorter file that grows again shows zeros, not its old bytes.
    ASSERT_TRUE(a->truncate(100));
    ASSERT_TRUE(a->truncate(200));
    EXPECT_EQ(bytesAt(*b, 98, 4), std::string("aa\0\0", 4));
    EXPECT_EQ(bytesAt(*a, 200, 4), "");
    ASSERT_TRUE(a->seekEnd());
    EXPECT_EQ(a->tell(), 200);
    // create empties it; remove ends it; temporary names never leave memory.
    auto c = fs.create(name);
    EXPECT_EQ(b->size(), 0);
    EXPECT_FALSE(fs.rename(name, "elsewhere"));
    EXPECT_TRUE(fs.remove(name));
    EXPECT_FALSE(fs.exists(name));
    EXPECT_EQ(fs.openRead(name), nullptr);
    EXPECT_EQ(fs.tempFileCount(), 1u);
}

std::string readAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A family loaded and saved over memory makes the same data file as over
// the disk, and leaves no temporary file behind.
TEST(MemoryTempFiles, LoadAndSaveMakeTheSameDataFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kh_memtemp";
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "a.kdf").string(), b = (dir / "b.kdf").string(), m = (dir / "m.kdf").string();
    StdFileSystem disk;
    RecordingErrors errors;
    {
        Collection c(disk, errors);
        ASSERT_EQ(initkdf(c, true), 1);
        // Record 0 is the family; persons 1 to 3 carry notes of 5000, 10000 and 15000 bytes.
        for (int id = 0; id <= 3; ++id) {
            auto r = newRecordBuffer();
            if (id == 0) {
                FamilyRecord(*r).setNotes("The family");
                FamilyRecord(*r).setLengthFromNotes(148);
            } else {
                ASSERT_EQ(newtabid(c), id);
                PersonRecord p(*r);
                p.setIId(int16_t(id));
                p.setSurname("Smith");
                p.setNotes(std::string(size_t(id) * 5000, 'n'));
                p.setLengthFromNotes(464);
            }
            ASSERT_EQ(writekdf(c, *r, id), 1);
            if (id) {
                ASSERT_EQ(settabid(c, *r, id, true), 1);
            }
        }
        ASSERT_EQ(savekdf(c, a, DataFileState{}, false), 1);
    }
    DataFileState state;
    {
        Collection c(disk, errors);
        ASSERT_EQ(initkdf(c, true), 1);
        ASSERT_EQ(loadkdf(c, a, state), 1);
        ASSERT_EQ(savekdf(c, b, state, false), 1);
    }
    MemoryTempFileSystem memory(disk);
    {
        Collection c(memory, errors);
        ASSERT_EQ(initkdf(c, true), 1);
        ASSERT_EQ(loadkdf(c, a, state), 1);
        ASSERT_EQ(savekdf(c, m, state, false), 1);
        EXPECT_EQ(memory.tempFileCount(), 1u);  // the work file
    }
    // Counted after the block because the work file lasts as long as its Collection.
    EXPECT_EQ(memory.tempFileCount(), 0u);
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(readAll(m), readAll(b));
    // readAll gives an empty string for a file it can't open, so two missing files would compare
    // equal; the 30000 bytes of notes rule that out.
    EXPECT_GT(readAll(m).size(), 30000u);
    std::filesystem::remove_all(dir);
}

}  // namespace
