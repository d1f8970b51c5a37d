/*
 * Runs the loading, converting, saving, merging and recovery of family data files against real
 * files in a scratch folder. A test usually edits a fixture::File, place() writes it out, load()
 * empties the Collection and reads the file into it, and the checks compare the table, the records
 * and the raw bytes on disk. Failures are provoked through the file system's counters and
 * collected in RecordingErrors, so loops that repeat an operation reset both before each attempt.
 * Saving and Merging build on the DataFile fixture and start with a family already open. The tests
 * of a killed save and of the sync order bring their own file systems and a Collection built on
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "core/data/data_file.h"
#include "core/data/picture_carry.h"
#include "core/dates/date.h"
#include "core/port/replacing_file.h"
#include "core/shell/error_text.h"
#include "data/kdf_fixtures.h"
#include "support/fakes.h"

using namespace kh;
namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::writeFile;

namespace {

// A file that cannot be opened comes back as empty Bytes, not as an error, so a comparison with
// known content then fails as an ordinary mismatch.
Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Reads a 16-bit word stored low byte first and keeps its sign: the bytes FB FF give -5. The
// offset is not checked, so the caller must know that off + 1 lies inside the buffer.
int16_t get16(const Bytes& b, size_t off) { return int16_t(b[off] | (b[off + 1] << 8)); }

// A scratch directory per test (no full stop in its name: the index file of
// version 100 is found at the path's first full stop).
struct TempDir {
    fs::path path;
    // Has to be constructed while a test is running, because current_test_info() is null outside
    // one.
    TempDir() {
        // Unique across processes: other builds run the same tests at the same time.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, as in "ConvertsEveryField.../0". Left in,
        // it would make a nested folder, and the destructor would remove the inner one and leave
        // the outer one behind.
        for (char& ch : name)
            if (ch == '/' || ch == '.') ch = '_';
        path = fs::temp_directory_path() / ("khdf_" + std::to_string(std::random_device{}()) + "_" + name);
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Keeps the lines handed to the person list in the order they arrive. The text is copied into a
// std::string, because the string_view need not stay valid after the call.
struct RecordingUi : NullUi {
    std::vector<std::pair<std::string, int>> list;
    void addToPersonList(std::string_view line, int id) override { list.emplace_back(std::string(line), id); }
};

// The member order matters. c holds on to files and errors, so both are declared before it and
// outlive it, and dir comes first so that the folder is removed last, after the Collection has
// been destroyed.
struct DataFile : ::testing::Test {
    TempDir dir;
    test::FailingFileSystem files;
    RecordingErrors errors;
    Collection c{files, errors};
    DataFileState st;
    void SetUp() override { ASSERT_EQ(initkdf(c, true), 1); }

    // Writes the fixture into the scratch folder and returns its path. Version 100 keeps its index
    // outside the data file, so for that version the index bytes go into a second file with the
    // same stem, family.KIF for family.kdf.
    std::string place(const fixture::File& f, const std::string& name = "family.kdf") {
        fs::path p = dir.path / name;
        Bytes kif;
        writeFile(p, fixture::dataFile(f, &kif));
        if (f.version == 100) writeFile(dir.path / (p.stem().string() + ".KIF"), kif);
        return p.string();
    }
    // Empties the store before reading, so nothing of an earlier load can satisfy a later check.
    // The result is handed back unasserted because many tests expect 0.
    int16_t load(const std::string& path) {
        initkdf(c, false);
        return loadkdf(c, path, st);
    }
    // Fetches one record from the store, cut to its own length. Id 0 is the family record and
    // other ids are persons, which is why recordLength needs the id as well as the buffer.
    Bytes record(int id) {
        auto b = newRecordBuffer();
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(readkdf(c, *b, id), 1);
        int len = recordLength(*b, id);
        // A negative length is taken as 0; without that the end iterator would lie before the
        // start.
        return Bytes(b->bytes.begin(), b->bytes.begin() + std::max(len, 0));
    }
};

// What a person of a given version becomes in the current layout.
fixture::Person converted(fixture::Person p, int version) {
    // The current layout needs no conversion, so the expected person is the fixture itself.
    if (version == 140) return p;
    // Old dates may hold one of the letters 0x61 to 0x63 in bits 8 to 15. The expected value has
    // that letter in the low byte, with bits 8 to 15 cleared: 0x073A6300 becomes 0x073A0063. Other
    // dates pass through unchanged.
    auto qualifier = [](uint32_t d) {
        uint32_t q = (d >> 8) & 0xFF;
        return q == 0x61 || q == 0x62 || q == 0x63 ? (d & 0xFFFF0000u) | q : d;
    };
    if (version <= 120)
        for (uint32_t& d : p.dates) d = qualifier(d);
    // Version 100 lacks the fourth date and place and the user fields, so they are expected empty.
    // The fixed flags 0x17 are the base 0x03 plus 0x04 for buried and 0x10 for placed, the same
    // bits as in the branch below.
    if (version == 100) {
        p.flags = 0x17;
        p.spare1 = p.spare2 = 0;
        p.dates[3] = 0;
        p.places[3].clear();
        p.user1.clear();
        p.user2.clear();
    } else {
        // From version 110 to 130 the states are separate fixture fields that become bits of one
        // flag word. Version 130 adds them to its own flags, the others to 0x03: a placed and
        // marked person of version 120 gets 0x03 | 0x10 | 0x20 = 0x33.
        p.flags = (version == 130 ? p.flags : 0x03) | (p.deleted ? 0x08 : 0) | (p.placed ? 0x10 : 0) |
                  (p.mark ? 0x20 : 0) | (p.buried ? 0x04 : 0);
    }
    return p;
}

class EveryVersion : public DataFile, public ::testing::WithParamInterface<int> {};

// Works in two halves. The loaded family is first checked against records built from the fixture,
// then saved and loaded again, and the second state must equal the first one byte for byte.
TEST_P(EveryVersion, ConvertsEveryFieldAndSurvivesARoundTrip) {
    int version = GetParam();
    fixture::File f = fixture::smallFamily(version);
    // Cleared beforehand so that the true value checked after the load must have come from the
    // load.
    st.bPortrait = false;
    ASSERT_EQ(load(place(f)), 1) << errors.lastCode();
    EXPECT_EQ(st.iVersion, version);
    EXPECT_EQ(st.bConverted, version != 140);
    // The highest id is 5 but there are four persons, because the fixture leaves id 4 without a
    // record.
    EXPECT_EQ(c.iMaxId, 5);
    EXPECT_EQ(c.iPersons, 4);
    EXPECT_EQ(c.iCurrent, 0);
    EXPECT_EQ(c.lCreated, version == 100 ? 0 : 787654321);
    EXPECT_TRUE(st.bPortrait);  // old versions set it; version 140 by its flag 0x40

    // Every person field at its current offset, compared with a record laid
    // down independently from the converted values.
    for (const fixture::Person& p : f.persons) {
        SCOPED_TRACE("person " + std::to_string(p.id));
        Bytes got = record(p.id);
        Bytes want = fixture::person140(converted(p, version));
        // Fatal on purpose: the comparison below indexes into got and would run past its end if
        // the record were shorter than its fixed part of 462 bytes.
        ASSERT_GE(got.size(), 462u);
        int notes = int(p.notes.size());
        // The length word at offset 2 counts the 462 fixed bytes, the notes and their terminator,
        // hence 463 plus the notes. A version 140 record carries one further zero byte, hence 464.
        EXPECT_EQ(get16(got, 2), (version == 140 ? 464 : 463) + notes);
        // Runs up to and including the terminator of the notes. Offsets 2 and 3 are left out
        // because want is laid down with the version 140 length, which is one more than a
        // converted record has.
        for (size_t i = 0; i < 462 + size_t(notes) + 1; ++i)
            if (i != 2 && i != 3) {
                ASSERT_EQ(got[i], want[i]) << "offset " << i;
            }
        // The table repeats part of the record for quick access, so both copies are checked
        // against the fixture.
        const PersonTableEntry& e = c.entry(p.id);
        EXPECT_EQ(e.wFlags, converted(p, version).flags);
        EXPECT_EQ(e.iMother, p.mother);
        EXPECT_EQ(e.iFather, p.father);
        EXPECT_EQ(e.iHusband, p.husband);
        EXPECT_EQ(e.iPosX, p.x);
        EXPECT_EQ(fieldText(e.szSurname), p.surname);
    }
    // A number without a record is loaded as a deleted entry with an empty surname, and newtabid
    // offers it again for the next new person.
    EXPECT_TRUE(c.entry(4).deleted());
    EXPECT_EQ(c.entry(4).szSurname[0], 0);
    EXPECT_EQ(newtabid(c), 4);

    Bytes fam = record(0);
    auto famBuf = newRecordBuffer();
    // FamilyRecord works on a record buffer, not on a vector, so the bytes are copied into a new
    // buffer first.
    std::copy(fam.begin(), fam.end(), famBuf->bytes.begin());
    FamilyRecord family(*famBuf);
    EXPECT_EQ(family.family(), f.family.family);
    EXPECT_EQ(family.picture(), f.family.picture);
    EXPECT_EQ(family.text1(), f.family.text1);
    EXPECT_EQ(family.text2(), version == 140 ? "Second line" : "");
    EXPECT_EQ(family.notes(), f.family.notes);
    EXPECT_EQ(family.iLength(), 147 + int(f.family.notes.size()));

    // Old file -> load -> save -> load: the same records and table.
    std::map<int, Bytes> first;
    for (int i = 0; i <= 5; ++i) first[i] = record(i);
    // Copied by value, because initkdf empties the table before the second load.
    std::vector<PersonTableEntry> table(c.table.begin(), c.table.begin() + 6);
    std::string saved = (dir.path / "saved.kdf").string();
    ASSERT_EQ(savekdf(c, saved, st, false), 1) << errors.lastCode();
    // A fresh state, so that the fonts and bConverted compared below come from the saved file and
    // not from the first load.
    DataFileState again;
    initkdf(c, false);
    ASSERT_EQ(loadkdf(c, saved, again), 1) << errors.lastCode();
    EXPECT_FALSE(again.bConverted);
    EXPECT_EQ(c.iMaxId, 5);
    EXPECT_EQ(c.lCreated, version == 100 ? 0 : 787654321);
    // Covers record 0 and the empty number 4 too, so a gap must survive the round trip as a gap.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(record(i), first[i]) << "record " << i;
    for (int i = 1; i <= 5; ++i) {
        const PersonTableEntry &a = table[size_t(i)], &b = c.entry(i);
        // std::tie compares the fields as one tuple and leaves out the names, which the comparison
        // of the records above already covers.
        EXPECT_EQ(std::tie(a.wFlags, a.iPosX, a.iPosY, a.iMother, a.iFather, a.iHusband, a.iWifeSlot, a.dtBirth,
                           a.dtDeath, a.dtBurial, a.dtMarriage, a.cSex),
                  std::tie(b.wFlags, b.iPosX, b.iPosY, b.iMother, b.iFather, b.iHusband, b.iWifeSlot, b.dtBirth,
                           b.dtDeath, b.dtBurial, b.dtMarriage, b.cSex))
            << "entry " << i;
    }
    for (int k = 0; k < 4; ++k) {
        const LogFont* a[4] = {&st.lfName, &st.lfDate, &st.lfDetail, &st.lfReport};
        const LogFont* b[4] = {&again.lfName, &again.lfDate, &again.lfDetail, &again.lfReport};
        EXPECT_EQ(a[k]->lfHeight, b[k]->lfHeight);
        EXPECT_EQ(std::string(a[k]->lfFaceName.data()), std::string(b[k]->lfFaceName.data()));
    }
}

INSTANTIATE_TEST_SUITE_P(DataFile, EveryVersion, ::testing::Values(100, 110, 120, 130, 140));

TEST_F(DataFile, QualifierLettersOfOldVersionsBecomeQualifierCodes) {
    fixture::File f = fixture::smallFamily(110);
    ASSERT_EQ(load(place(f)), 1);
    EXPECT_EQ(c.entry(5).dtBirth, makeDate(1850, 0, DateCirca));
    EXPECT_EQ(c.entry(5).dtDeath, makeDate(1901, 0, DateAfter));
    EXPECT_EQ(c.entry(5).dtBurial, makeDate(1902, 0, DateBefore));
    // Version 130 takes its dates unchanged, even a letter in the month byte.
    f = fixture::smallFamily(130);
    // persons[3] is the person with id 5, since the fixture has no person 4.
    f.persons[3].dates[0] = fixture::date(1850, 0x63, 0);
    ASSERT_EQ(load(place(f)), 1);
    EXPECT_EQ(c.entry(5).dtBirth, fixture::date(1850, 0x63, 0));
}

TEST_F(DataFile, FontsOfEachVersion) {
    struct Case {
        int version, ppi;
        int name, date, detail, report;
        const char *nameFace, *dateFace, *reportFace;
    } cases[] = {
        {110, 96, -13, -9, -9, -10, "Times New Roman", "Times New Roman", "Arial"},
        {120, 120, -13, -9, -9, -13, "Times New Roman", "Times New Roman", "Arial"},
        {130, 96, -13, -11, -11, -9, "Times New Roman", "Arial", "Courier New"},
        {140, 96, -13, -11, -9, -12, "Times New Roman", "Arial", "Arial"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        // Starts from default settings so that no font of the previous case can pass for one of
        // this case. The pixels per inch are set afterwards because the reset would wipe them.
        st = DataFileState{};
        st.screenPixelsPerInch = k.ppi;
        ASSERT_EQ(load(place(fixture::smallFamily(k.version))), 1);
        EXPECT_EQ(st.lfName.lfHeight, k.name);
        EXPECT_EQ(st.lfName.lfWeight, 700);
        EXPECT_EQ(st.lfDate.lfHeight, k.date);
        EXPECT_EQ(st.lfDetail.lfHeight, k.detail);
        EXPECT_EQ(st.lfReport.lfHeight, k.report);
        EXPECT_STREQ(st.lfName.lfFaceName.data(), k.nameFace);
        EXPECT_STREQ(st.lfDate.lfFaceName.data(), k.dateFace);
        EXPECT_STREQ(st.lfReport.lfFaceName.data(), k.reportFace);
        if (k.version <= 120) {
            EXPECT_EQ(st.lfReport.lfWeight, 400);
            EXPECT_EQ(st.lfReport.lfItalic + st.lfReport.lfCharSet + st.lfReport.lfPitchAndFamily, 0);
        }
    }
    // An odd height rounds toward zero: -15 * 3 / 4 = -11.
    fixture::File f = fixture::smallFamily(110);
    // In the old layout the date font is derived from fonts[0] by the factor 3/4. The ordinary
    // fixture shows the same rounding: -13 * 3 / 4 = -39 / 4, which truncates to -9.
    f.fonts[0].height = -15;
    ASSERT_EQ(load(place(f)), 1);
    EXPECT_EQ(st.lfDate.lfHeight, -11);
    // Version 100 leaves the fonts as they were.
    st.lfName.lfHeight = 77;
    ASSERT_EQ(load(place(fixture::smallFamily(100))), 1);
    EXPECT_EQ(st.lfName.lfHeight, 77);
}

TEST_F(DataFile, HeaderFlagsOfVersion140OnlySetSettings) {
    fixture::File f = fixture::smallFamily(140);
    // Both settings are false before the load, so they could only become true through the header.
    // The second load sets the single bit 0x40 and must switch on bPortrait alone.
    f.headerFlags = 0;
    st.bPortrait = false;
    st.bFileFlag10 = false;
    ASSERT_EQ(load(place(f)), 1);
    EXPECT_FALSE(st.bPortrait);
    EXPECT_FALSE(st.bFileFlag10);
    f.headerFlags = 0x40;
    ASSERT_EQ(load(place(f)), 1);
    EXPECT_TRUE(st.bPortrait);
    EXPECT_FALSE(st.bFileFlag10);
}

TEST_F(DataFile, DeletedMarkOfVersion130LoadsDeletedWithNamesAndSavingDropsIt) {
    fixture::File f = fixture::smallFamily(130);
    // persons[2] is id 3. The mark is in the file itself, unlike in the tests that set PF_DELETED
    // in the table after loading.
    f.persons[2].deleted = true;  // Thomas, id 3
    ASSERT_EQ(load(place(f)), 1);
    EXPECT_TRUE(c.entry(3).deleted());
    EXPECT_EQ(fieldText(c.entry(3).szForename), "Thomas");
    // The person is deleted but still has a record with names, so the number is not yet free. It
    // becomes free after a save, which writes no record for it.
    EXPECT_NE(newtabid(c), 3);
    std::string out = (dir.path / "out.kdf").string();
    ASSERT_EQ(savekdf(c, out, st, false), 1);
    Bytes b = readFile(out);
    // Index entries are 8 bytes each from offset 222: id, 4-byte offset, then length at +6. Entry
    // 3 starts at 222 + 24 = 246, so its id stays in place while its length at 252 drops to 0.
    EXPECT_EQ(get16(b, 222 + 3 * 8), 3);
    EXPECT_EQ(get16(b, 222 + 3 * 8 + 6), 0);
    ASSERT_EQ(load(out), 1);
    EXPECT_EQ(newtabid(c), 3);
}

// Saved into another folder, the family takes its pictures along: each
// found where the program looked so far is copied beside the new file, once;
// a different file of that name there is never replaced, and a name found
// nowhere or only beside the new file is left alone.
TEST_F(DataFile, PicturesGoWithTheFamilyIntoAnotherFolder) {
    fixture::File f = fixture::smallFamily(140);
    f.persons[1].picture = "JOHN.BMP";  // the same name twice
    f.persons[2].picture = "NEW.BMP";   // beside the new file already
    f.persons[3].picture = "GONE.BMP";  // nowhere
    // Inserted between ids 3 and 5 so that the fixture's persons stay in ascending order; it fills
    // the number that is otherwise the gap.
    fixture::Person dead = f.persons[2];
    dead.id = 4;
    dead.picture = "DEAD.BMP";  // a deleted person's
    f.persons.insert(f.persons.begin() + 3, dead);
    f.headerPersons = 5;
    ASSERT_EQ(load(place(f)), 1);
    // Deleted in the table alone, after loading. The picture must be left out because of this
    // flag, although the record still names it.
    c.entry(4).wFlags |= PF_DELETED;
    const fs::path from = dir.path / "from", later = dir.path / "later", to = dir.path / "to";
    for (const fs::path& d : {from, later, to}) fs::create_directories(d);
    writeFile(from / "JOHN.BMP", Bytes{1, 2, 3});
    writeFile(from / "DEAD.BMP", Bytes{4});
    writeFile(later / "SMITH.BMP", Bytes{5, 6});
    writeFile(later / "NEW.BMP", Bytes{7});
    writeFile(to / "NEW.BMP", Bytes{8});
    // The order is the search order: from is tried before later.
    const std::vector<std::string> folders{from.string(), later.string()};

    PictureCarry r = carryPictures(c, folders, to.string());
    // JOHN.BMP is listed once although two persons name it, and DEAD.BMP appears in none of the
    // three lists checked here.
    EXPECT_EQ(r.copied, (std::vector<std::string>{"SMITH.BMP", "JOHN.BMP"}));
    EXPECT_EQ(r.different, (std::vector<std::string>{"NEW.BMP"}));
    EXPECT_EQ(r.missing, (std::vector<std::string>{"GONE.BMP"})) << "a name found nowhere is listed";
    EXPECT_EQ(readFile(to / "JOHN.BMP"), (Bytes{1, 2, 3}));
    EXPECT_EQ(readFile(to / "SMITH.BMP"), (Bytes{5, 6}));
    EXPECT_EQ(readFile(to / "NEW.BMP"), (Bytes{8})) << "a file of that name is never replaced";
    EXPECT_FALSE(fs::exists(to / "DEAD.BMP"));
    EXPECT_FALSE(fs::exists(to / "GONE.BMP"));

    // Again: what is there now is identical and stays; a changed picture
    // of the old folder is reported as different, not copied over.
    writeFile(from / "JOHN.BMP", Bytes{9});
    r = carryPictures(c, folders, to.string());
    EXPECT_TRUE(r.copied.empty());
    EXPECT_EQ(r.different, (std::vector<std::string>{"JOHN.BMP", "NEW.BMP"}));
    EXPECT_EQ(readFile(to / "JOHN.BMP"), (Bytes{1, 2, 3}));

    // Saved into the folder the pictures were found in: nothing to do.
    r = carryPictures(c, {from.string()}, from.string() + "/");
    EXPECT_TRUE(r.copied.empty() && r.different.empty() && r.failed.empty());
}

// A full stop in a folder name must not hide the index file beside the data
// file; the old place, the path cut at its first full stop, is still read.
TEST_F(DataFile, IndexFileOfVersion100IsFoundBesideTheFileOrAtTheFirstFullStop) {
    // The full stop in the folder name makes the two places differ: cutting the path at its first
    // stop gives my.KIF beside the folder, while the index next to the data file is
    // my.family/smith.KIF.
    fs::create_directories(dir.path / "my.family");
    fixture::File f = fixture::smallFamily(100);
    Bytes kif;
    fs::path p = dir.path / "my.family" / "smith.kdf";
    writeFile(p, fixture::dataFile(f, &kif));
    // With no index at either place the load fails with 59, and the report names the place beside
    // the data file, not the old one.
    EXPECT_EQ(load(p.string()), 0);
    EXPECT_EQ(errors.lastCode(), 59);
    EXPECT_EQ(errors.reports.back().subject, (dir.path / "my.family" / "smith.KIF").string());
    writeFile(dir.path / "my.KIF", kif);
    EXPECT_EQ(load(p.string()), 1) << errors.lastCode();
    // Each place is tried on its own, so the index at the old place is removed before the one
    // beside the file is written.
    fs::remove(dir.path / "my.KIF");
    writeFile(dir.path / "my.family" / "smith.KIF", kif);
    EXPECT_EQ(load(p.string()), 1) << errors.lastCode();
    EXPECT_EQ(indexFileName("C:\\A.B\\FAM.KDF"), "C:\\A.KIF");
    EXPECT_EQ(indexFileBeside("C:\\A.B\\FAM.KDF"), "C:\\A.B\\FAM.KIF");
    // Here the folder's full stop is ignored, but the file name is still cut at its own first
    // stop, so fam.x.kdf gives fam.KIF.
    EXPECT_EQ(indexFileBeside("/a.b/fam.x.kdf"), "/a.b/fam.KIF");
    EXPECT_EQ(indexFileName("FAMILY"), "FAMILY.KIF");
}

// Damaged and foreign files: the error code, nothing reported with a
// source, and a store that initkdf empties again.
TEST_F(DataFile, DamagedFilesAreRefusedWithTheirErrors) {
    using Edit = std::function<void(Bytes&)>;
    // The records start after the 222-byte header and six index entries, for ids 0 to 5: 222 + 48
    // = 270. The helpers below hold for a family whose iMaxId is 5.
    const size_t area = 222 + 6 * 8;
    auto entryLen = [](int i) { return 222 + size_t(i) * 8 + 6; };
    auto entryOff = [](int i) { return 222 + size_t(i) * 8 + 2; };
    // Index offsets count from the start of the record area, not of the file. Three of the four
    // offset bytes are read, which is enough for a fixture this small.
    auto recOffset = [&](const Bytes& b, int i) {
        return area + uint32_t(b[entryOff(i)] | b[entryOff(i) + 1] << 8 | b[entryOff(i) + 2] << 16);
    };
    struct Case {
        const char* what;
        // In these cases 92 means that the file ends before the data its header or index promises,
        // and 39 that the content contradicts itself or the limits. A file of 110 bytes gets 39
        // because it fails the size test before any header is read.
        int code;
        // Changes one thing in an otherwise valid file, so the code can be put down to that
        // change. The cases sit right at the limits: link 6 is one above iMaxId 5, 32501 is one
        // above the buffer, and 26 letters fill a text field and leave no room for its terminator.
        Edit edit;
    } cases[] = {
        {"110 bytes", 39, [](Bytes& b) { b.resize(110); }},
        {"header cut short", 92, [](Bytes& b) { b.resize(150); }},
        {"wrong signature", 39, [](Bytes& b) { b[3] = 'X'; }},
        {"unknown version", 39, [](Bytes& b) { fixture::put16(b, 10, 150); }},
        {"negative iMaxId", 39, [](Bytes& b) { fixture::put16(b, 16, -2); }},
        {"iMaxId beyond the file", 92, [](Bytes& b) { fixture::put16(b, 16, 32767); }},
        {"more records than it holds", 92, [](Bytes& b) { b.resize(b.size() - 10); }},
        {"length above a record buffer", 39, [&](Bytes& b) { fixture::put16(b, entryLen(3), 32501); }},
        {"negative length", 39, [&](Bytes& b) { fixture::put16(b, entryLen(3), -5); }},
        {"length below the fixed part", 39, [&](Bytes& b) { fixture::put16(b, entryLen(3), 400); }},
        {"offset outside the file", 39, [&](Bytes& b) { fixture::put32(b, entryOff(1), 0x7FFFFFF0); }},
        {"record length word disagrees", 39, [&](Bytes& b) { fixture::put16(b, recOffset(b, 1) + 2, 470); }},
        {"record id disagrees", 39, [&](Bytes& b) { fixture::put16(b, recOffset(b, 2), 9); }},
        {"link beyond iMaxId", 39, [&](Bytes& b) { fixture::put16(b, recOffset(b, 3) + 14, 6); }},
        {"negative link", 39, [&](Bytes& b) { fixture::put16(b, recOffset(b, 3) + 16, -1); }},
        {"unterminated surname", 39, [&](Bytes& b) { std::memset(&b[recOffset(b, 1) + 22], 'A', 26); }},
        {"unterminated place", 39, [&](Bytes& b) { std::memset(&b[recOffset(b, 1) + 104], 'A', 26); }},
        {"unterminated family name", 39, [&](Bytes& b) { std::memset(&b[recOffset(b, 0) + 2], 'A', 26); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes b = fixture::dataFile(fixture::smallFamily(140));
        k.edit(b);
        std::string p = (dir.path / "bad.kdf").string();
        writeFile(p, b);
        errors.reports.clear();
        EXPECT_EQ(load(p), 0);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].code, k.code);
        EXPECT_EQ(errors.reports[0].file, "");
        EXPECT_EQ(errors.reports[0].line, 0);
        // A refused load must not leave the store unusable: initkdf still works and leaves one
        // index slot, for record 0.
        ASSERT_EQ(initkdf(c, false), 1);
        EXPECT_EQ(c.iMaxId, 0);
        EXPECT_EQ(c.index.size(), 1u);
    }
    // Notes that run to the end of a full record buffer.
    fixture::File f = fixture::smallFamily(140);
    // The notes are sized so that the fixed 462 bytes and the text make exactly 32500, the full
    // buffer. With the two zero bytes cut off below, nothing ends the text inside the buffer.
    f.persons[3].notes = std::string(32500 - 462, 'n');
    Bytes b = fixture::dataFile(f);
    b.resize(b.size() - 2);                     // drop the terminator and the further zero ...
    fixture::put16(b, 222 + 5 * 8 + 6, 32500);  // ... and claim the whole buffer
    // Record 5 is the last one in the file, so it starts 32500 bytes before the end.
    size_t rec5 = b.size() - 32500;
    // The record's own length word must agree with the index entry; otherwise the load would be
    // refused for that difference and the notes would not be tested.
    fixture::put16(b, rec5 + 2, 32500);
    writeFile(dir.path / "notes.kdf", b);
    EXPECT_EQ(load((dir.path / "notes.kdf").string()), 0);
    EXPECT_EQ(errors.lastCode(), 39);
    EXPECT_EQ(load((dir.path / "missing.kdf").string()), 0);
    EXPECT_EQ(errors.lastCode(), 45);
    EXPECT_EQ(errors.reports.back().subject, (dir.path / "missing.kdf").string());
}

// The other side of the limit from the case of 110 bytes above, which is refused.
TEST_F(DataFile, SizeTestPassesAt111Bytes) {
    // The smallest version-100 file: record 0 of 111 bytes and no persons.
    fixture::File f;
    f.version = 100;
    f.family.family = "Tiny";
    std::string p = place(f, "tiny.kdf");
    ASSERT_EQ(fs::file_size(p), 111u);
    ASSERT_EQ(load(p), 1) << errors.lastCode();
    EXPECT_EQ(c.iMaxId, 0);
}

TEST_F(DataFile, EveryFailedReadOfALoadIsAnError) {
    std::string p = place(fixture::smallFamily(140));
    // Fails the first read, then the second, and so on, until k is larger than the number of reads
    // in a load and the load succeeds. The reads of initkdf count too, because load() calls it.
    for (int k = 1;; ++k) {
        files.failRead = k;
        files.reads = 0;
        errors.reports.clear();
        int16_t ok = load(p);
        files.failRead = 0;
        if (ok) break;
        ASSERT_EQ(errors.reports.size(), 1u) << k;
        EXPECT_TRUE(errors.lastCode() == 92 || errors.lastCode() == 39) << k << ": " << errors.lastCode();
        // Ends the test if no attempt ever succeeds; without it the loop would not stop.
        ASSERT_LT(k, 100);
    }
}

// Save

struct Saving : DataFile {
    std::string path;
    // GoogleTest calls just the most derived SetUp, so the base has to be called here to
    // initialise the store before anything is loaded.
    void SetUp() override {
        DataFile::SetUp();
        path = place(fixture::smallFamily(140));
        ASSERT_EQ(load(path), 1);
    }
};

TEST_F(Saving, DeletedPersonsAreDroppedAndPositionsComeFromTheTable) {
    // The table is changed and the records are not, so whatever the saved file shows of these
    // changes was taken from the table at save time.
    c.entry(3).wFlags |= PF_DELETED;
    c.entry(5).wFlags |= PF_PLACED;  // placed by a layout; its record not rewritten
    c.entry(5).iPosX = 321;
    c.entry(5).iPosY = 654;
    c.entry(5).iSpare1 = 11;
    std::string out = (dir.path / "out.kdf").string();
    ASSERT_EQ(savekdf(c, out, st, false), 1);
    Bytes b = readFile(out);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "Kinhaven");
    EXPECT_EQ(get16(b, 10), 140);
    // iMaxId stays 5 although person 3 is dropped. Ids are not renumbered, since links between
    // persons refer to them.
    EXPECT_EQ(get16(b, 16), 5);
    EXPECT_EQ(get16(b, 20), 0x50);
    // Images of 0, 1, 2 and 5 back to back; 3 is { 3, 0, 0 }, 4 never written.
    int32_t expect = 0;
    // expect adds up the lengths of the images written so far, so each offset must equal the end
    // of the image before it: no gap and no overlap.
    for (int i = 0; i <= 5; ++i) {
        size_t e = 222 + size_t(i) * 8;
        EXPECT_EQ(get16(b, e), i);
        int len = get16(b, e + 6);
        if (i == 3 || i == 4) {
            EXPECT_EQ(len, 0);
            EXPECT_EQ(get16(b, e + 2), 0);
            continue;
        }
        // Compares the low 16 bits of the offset as unsigned, which suffices as long as the images
        // together stay below 65536 bytes.
        EXPECT_EQ(int32_t(uint16_t(get16(b, e + 2))), expect) << i;
        EXPECT_EQ(len, int(record(i).size()));
        expect += len;
    }
    EXPECT_EQ(b.size(), 222 + 6 * 8 + size_t(expect));
    ASSERT_EQ(load(out), 1);
    // Numbers 3 and 4 are both free now, and the lower one is offered first.
    EXPECT_EQ(newtabid(c), 3);
    EXPECT_EQ(c.entry(5).iPosX, 321);
    EXPECT_EQ(c.entry(5).iPosY, 654);
    EXPECT_EQ(c.entry(5).iSpare1, 11);
    EXPECT_TRUE(c.entry(5).placed());
    EXPECT_EQ(c.iPersons, 3);
}

TEST_F(Saving, BackupKeepsOnlyTheLastPreviousVersion) {
    Bytes original = readFile(path);
    ASSERT_EQ(savekdf(c, path, st, true), 1);
    std::string bak = (dir.path / "family.BAK").string();
    EXPECT_EQ(readFile(bak), original);
    Bytes firstSave = readFile(path);
    // Makes the second save differ from the first, so that the backup can be told apart from the
    // new file.
    c.entry(1).iPosX = 999;
    ASSERT_EQ(savekdf(c, path, st, true), 1);
    EXPECT_EQ(readFile(bak), firstSave);
    EXPECT_NE(readFile(path), firstSave);
    // Nothing else is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST_F(Saving, BackupNameReplacesTheLastThreeCharacters) {
    EXPECT_EQ(backupName("C:\\KIN\\FAMILY.KDF"), "C:\\KIN\\FAMILY.BAK");
    // The last three characters are replaced whatever they are: FAMILY.K loses "Y.K" and becomes
    // FAMILBAK, with no full stop.
    EXPECT_EQ(backupName("FAMILY.K"), "FAMILBAK");
    std::string shortName = (dir.path / "FAMILY.K").string();
    // The first save creates the file and the second finds a previous one to back up.
    ASSERT_EQ(savekdf(c, shortName, st, false), 1);
    ASSERT_EQ(savekdf(c, shortName, st, true), 1);
    EXPECT_TRUE(fs::exists(dir.path / "FAMILBAK"));
    // A file whose name already ends in BAK is replaced, never deleted first.
    std::string bakName = (dir.path / "old.bak").string();
    // The backup name would be old.BAK, which is the same file where names ignore case. Backing up
    // must then not destroy the family that is being replaced.
    ASSERT_EQ(savekdf(c, bakName, st, false), 1);
    c.entry(1).iPosX = 4321;
    ASSERT_EQ(savekdf(c, bakName, st, true), 1);
    ASSERT_EQ(load(bakName), 1);
    EXPECT_EQ(c.entry(1).iPosX, 4321);
}

TEST_F(Saving, SaveAsWritesNoBackup) {
    std::string other = (dir.path / "other.kdf").string();
    writeFile(other, {1, 2, 3});
    ASSERT_EQ(savekdf(c, other, st, false), 1);
    EXPECT_FALSE(fs::exists(dir.path / "other.BAK"));
    EXPECT_EQ(readFile(other), readFile(path));  // nothing changed since the load
}

TEST_F(Saving, RecordZeroIsAlwaysWritten) {
    // The deleted flag drops a person but has no effect on entry 0, whose length at 222 + 6 must
    // still be that of the family record.
    c.entry(0).wFlags = PF_DELETED;
    std::string out = (dir.path / "out.kdf").string();
    ASSERT_EQ(savekdf(c, out, st, false), 1);
    EXPECT_EQ(get16(readFile(out), 222 + 6), int(record(0).size()));
}

// Any failed write, create, sync, link or rename: savekdf reports that the
// file could not be saved, the previous file is unchanged under its own
// name, and nothing is left beside it.
TEST_F(Saving, NeverLosesThePreviousFileUnderInjectedFailures) {
    Bytes previous = readFile(path);
    std::string bak = (dir.path / "family.BAK").string();
    c.entry(1).iPosX = 555;  // so that the new file differs
    // Pointers to members let one loop drive all six kinds of operation: fail holds the number of
    // the call that is to fail, and count how many have been made.
    struct Counter {
        const char* what;
        int test::FailingFileSystem::*fail;
        int test::FailingFileSystem::*count;
    } counters[] = {
        {"write", &test::FailingFileSystem::failWrite, &test::FailingFileSystem::writes},
        {"rename", &test::FailingFileSystem::failRename, &test::FailingFileSystem::renames},
        {"create", &test::FailingFileSystem::failCreate, &test::FailingFileSystem::creates},
        {"seek", &test::FailingFileSystem::failSeek, &test::FailingFileSystem::seeks},
        {"read", &test::FailingFileSystem::failRead, &test::FailingFileSystem::reads},
        {"sync", &test::FailingFileSystem::failSync, &test::FailingFileSystem::syncs},
    };
    // With hard links, and where there are none (the backup is then a copy).
    for (bool links : {true, false})
        for (const Counter& k : counters) {
            int failures = 0;
            // Moves the failure one call further each round until the save makes fewer than n
            // calls of that kind and succeeds, so each call of the kind has been the failing one
            // once.
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(k.what) + " " + std::to_string(n) + (links ? "" : ", no links"));
                // Puts the folder back to the same start each round, since the round before may
                // have left a backup.
                writeFile(path, previous);
                fs::remove(bak);
                // Member access binds tighter than .*, so this reads as files.*(k.fail).
                files.*k.fail = n;
                files.*k.count = 0;
                files.failLink = links ? 0 : 1;
                files.links = 0;
                errors.reports.clear();
                // The same Collection is saved again after each failure, so a failed save must
                // also leave the open family fit to be saved.
                int16_t ok = savekdf(c, path, st, true);
                files.*k.fail = 0;
                files.failLink = 0;
                if (ok) {
                    EXPECT_EQ(readFile(bak), previous);
                    EXPECT_NE(readFile(path), previous);
                    break;
                }
                ++failures;
                ASSERT_EQ(errors.reports.size(), 1u);
                EXPECT_EQ(errors.reports[0].code, IDS_SAVEFAILED);
                // The report carries the bare file name, not the whole path.
                EXPECT_EQ(errors.reports[0].subject, "family.kdf");
                ASSERT_TRUE(fs::exists(path));
                EXPECT_EQ(readFile(path), previous);
                for (const auto& e : fs::directory_iterator(dir.path)) {
                    std::string name = e.path().filename().string();
                    // A backup may already exist when a later step fails, so it is allowed here; a
                    // temporary file is not.
                    EXPECT_TRUE(name == "family.kdf" || name == "family.BAK") << "left behind: " << name;
                }
                ASSERT_LT(n, 200);
            }
            // Shows that the save used this kind of operation at all. Without it, a counter that
            // is never reached would pass on the first round.
            EXPECT_GT(failures, 0) << k.what;
        }
}

// A save stopped dead at any step (the process killed: nothing after that
// step runs, no temporary file is removed): the family's name opens to the
// previous family or the new one, and the backup is a complete file.
struct KilledFileSystem : test::FailingFileSystem {
    // Not derived from std::exception, so a handler for standard exceptions inside the save cannot
    // swallow it.
    struct Killed {};
    // killAt 0 switches the killing off. Steps are then not counted either, because the test of
    // killAt comes before the increment.
    int killAt = 0, steps = 0;
    bool dead = false;
    // Throws before the operation is carried out, so a kill at step k leaves the disk as it was
    // after step k - 1. Once dead is set, further steps throw as well.
    void step() {
        if (dead || (killAt && ++steps == killAt)) {
            dead = true;
            throw Killed{};
        }
    }
    // The comma operator runs step() first; when it throws, the file is not created. Reads, writes
    // and syncs are not steps of their own.
    std::unique_ptr<File> create(const std::string& p) override { return step(), FailingFileSystem::create(p); }
    std::unique_ptr<File> createNew(const std::string& p) override { return step(), FailingFileSystem::createNew(p); }
    bool rename(const std::string& a, const std::string& b) override { return step(), FailingFileSystem::rename(a, b); }
    bool link(const std::string& a, const std::string& b) override { return step(), FailingFileSystem::link(a, b); }
    // When dead it returns instead of throwing, because clean-up may call it while Killed is
    // unwinding the stack, and a second exception leaving a destructor then would end the program.
    bool remove(const std::string& p) override {
        if (dead) return false;  // a killed process removes nothing
        step();
        return FailingFileSystem::remove(p);
    }
};

TEST(SavingKilled, AtEveryStepTheNameOpensToTheOldOrTheNewFamily) {
    TempDir dir;
    KilledFileSystem files;
    RecordingErrors errors;
    DataFileState st;
    const std::string path = (dir.path / "family.kdf").string(), bak = (dir.path / "family.BAK").string();
    const Bytes older = fixture::dataFile(fixture::smallFamily(140));
    Bytes previous, next;
    {
        // The previous file, saved once (so a backup exists), and the new one.
        Collection c(files, errors);
        ASSERT_EQ(initkdf(c, true), 1);
        writeFile(path, older);
        ASSERT_EQ(loadkdf(c, path, st), 1);
        ASSERT_EQ(savekdf(c, path, st, true), 1);
        previous = readFile(path);
        c.entry(1).iPosX = 777;
        // An undisturbed save to another name shows what the complete new file looks like, for
        // comparison with the one the killed saves leave.
        std::string probe = (dir.path / "probe.kdf").string();
        ASSERT_EQ(savekdf(c, probe, st, false), 1);
        next = readFile(probe);
        fs::remove(probe);
        ASSERT_NE(previous, next);
    }
    int kills = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k));
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        writeFile(path, previous);
        writeFile(bak, older);
        // Revived and with killing switched off, so that opening the family runs normally. The
        // steps are counted from the save alone.
        files.dead = false;
        files.killAt = 0;
        Collection c(files, errors);
        ASSERT_EQ(initkdf(c, true), 1);
        ASSERT_EQ(loadkdf(c, path, st), 1);
        c.entry(1).iPosX = 777;
        files.steps = 0;
        files.killAt = k;
        bool finished = false;
        try {
            finished = savekdf(c, path, st, true) == 1;
        } catch (const KilledFileSystem::Killed&) {}
        files.killAt = 0;
        // Not dead means the save needed fewer than k steps, so it ran to its end and every step
        // before has been tried.
        if (!files.dead) {
            ASSERT_TRUE(finished);
            EXPECT_EQ(readFile(path), next);
            break;
        }
        ++kills;
        files.dead = false;
        ASSERT_TRUE(fs::exists(path));
        Bytes now = readFile(path);
        EXPECT_TRUE(now == previous || now == next);
        Bytes backup = readFile(bak);
        EXPECT_TRUE(backup == older || backup == previous);
        // Once the new family has the name, the backup must already hold the previous one; this
        // fixes the order of the two.
        if (now == next) {
            EXPECT_EQ(backup, previous);
        }
        files.dead = true;  // the killed Collection deletes no work file either
        ASSERT_LT(k, 100);
    }
    // Guards against a save that bypasses the counted operations, for which the loop would end
    // almost at once.
    EXPECT_GE(kills, 3);
}

// The new file is on the disk before it takes the family's name, and the
// rename is on the disk (the folder synced) after it.
struct LoggingFileSystem : test::FailingFileSystem {
    std::vector<std::string> log;
    // Wraps the real file so that its sync calls reach the log. A null from the base class is
    // passed on, so a failed create still looks like one.
    std::unique_ptr<File> createNew(const std::string& p) override {
        auto f = FailingFileSystem::createNew(p);
        return f ? std::make_unique<Synced>(std::move(f), p, log) : nullptr;
    }
    std::unique_ptr<File> create(const std::string& p) override {
        auto f = FailingFileSystem::create(p);
        return f ? std::make_unique<Synced>(std::move(f), p, log) : nullptr;
    }
    bool rename(const std::string& a, const std::string& b) override {
        // Bare file names are logged, as the scratch folder's path differs from run to run.
        log.push_back("rename " + fs::path(a).filename().string() + " " + fs::path(b).filename().string());
        return FailingFileSystem::rename(a, b);
    }
    bool syncFolder(const std::string& p) override {
        log.push_back("syncfolder " + fs::path(p).filename().string());
        return FailingFileSystem::syncFolder(p);
    }
    // Passes each call on to the wrapped file and adds a log line for sync alone. It refers to the
    // file system's log, so the file must not outlive the LoggingFileSystem.
    struct Synced : File {
        Synced(std::unique_ptr<File> f, std::string name, std::vector<std::string>& log)
            : f(std::move(f)), name(fs::path(name).filename().string()), log(log) {}
        int64_t read(void* b, size_t n) override { return f->read(b, n); }
        bool write(const void* b, size_t n) override { return f->write(b, n); }
        bool seek(int64_t o) override { return f->seek(o); }
        bool seekEnd() override { return f->seekEnd(); }
        int64_t tell() override { return f->tell(); }
        int64_t size() override { return f->size(); }
        bool truncate(int64_t l) override { return f->truncate(l); }
        bool flush() override { return f->flush(); }
        bool sync() override {
            log.push_back("sync " + name);
            return f->sync();
        }
        std::unique_ptr<File> f;
        std::string name;
        std::vector<std::string>& log;
    };
};

TEST(SavingOrder, TheNewFileIsSyncedBeforeItTakesTheNameAndTheFolderAfter) {
    TempDir dir;
    LoggingFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    DataFileState st;
    ASSERT_EQ(initkdf(c, true), 1);
    const std::string path = (dir.path / "family.kdf").string();
    writeFile(path, fixture::dataFile(fixture::smallFamily(140)));
    ASSERT_EQ(loadkdf(c, path, st), 1);
    // Drops what opening the family logged, leaving the save's own entries.
    files.log.clear();
    ASSERT_EQ(savekdf(c, path, st, true), 1);
    std::string temp;
    // Positions are stored plus one, so 0 means not found.
    size_t syncAt = 0, renameAt = 0, folderAt = 0;
    for (size_t i = 0; i < files.log.size(); ++i) {
        const std::string& l = files.log[i];
        // Looks for the rename onto the family's name; the one that makes a backup would end in
        // family.BAK. "rename " has 7 characters and " family.kdf" has 11, so the temporary name
        // is the l.size() - 18 characters from position 7.
        if (l.size() > 11 && l.substr(l.size() - 11) == " family.kdf" && l.rfind("rename ", 0) == 0) {
            renameAt = i + 1;
            temp = l.substr(7, l.size() - 18);
        }
        if (l == "syncfolder family.kdf") folderAt = i + 1;
    }
    ASSERT_GT(renameAt, 0u) << "the new file takes the name by a rename";
    // Searches just the entries before the rename, so a sync that came later would not count.
    for (size_t i = 0; i < renameAt; ++i)
        if (files.log[i] == "sync " + temp) syncAt = i + 1;
    EXPECT_GT(syncAt, 0u) << temp << " is synced before the rename";
    EXPECT_GT(folderAt, renameAt) << "the folder is synced after the rename";
}

// Two writers to one file: each writes its own temporary file, created
// exclusively, never the other's. The exists() of this file system answers
// "no" for ".new" names, as it did to both of two writers racing for one.
TEST_F(Saving, ATemporaryFileOfAnotherWriterIsNeverOpened) {
    struct Racing : test::FailingFileSystem {
        bool exists(const std::string& p) override {
            return p.size() < 4 || p.substr(p.size() - 4) != ".new" ? FailingFileSystem::exists(p) : false;
        }
    } racing;
    // A Collection of its own, because c is tied to the fixture's file system.
    Collection other(racing, errors);
    ASSERT_EQ(initkdf(other, true), 1);
    ASSERT_EQ(loadkdf(other, path, st), 1);
    const std::string out = (dir.path / "out.kdf").string();
    const Bytes theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    // Occupies the obvious temporary name before the save, which must then succeed by way of
    // another name.
    writeFile(out + ".new", theirs);
    ASSERT_EQ(savekdf(other, out, st, false), 1);
    EXPECT_EQ(readFile(out + ".new"), theirs) << "the other writer's file is untouched";
    EXPECT_EQ(readFile(out), readFile(path));
}

// A file that may not be written is refused, Save and Save As alike, and
// stays exactly as it was.
TEST_F(Saving, AReadOnlyFileIsRefusedAndStaysAsItWas) {
    Bytes previous = readFile(path);
    const std::string other = (dir.path / "other.kdf").string();
    writeFile(other, {1, 2, 3});
    c.entry(1).iPosX = 4242;
    // Save with a backup and Save As without one are refused alike.
    for (auto [target, backup] : {std::pair{path, true}, {other, false}}) {
        SCOPED_TRACE(target);
        Bytes before = readFile(target);
        fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        errors.reports.clear();
        EXPECT_EQ(savekdf(c, target, st, backup), 0);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].code, IDS_SAVEFAILED);
        EXPECT_EQ(errors.reports[0].reason, IDS_WHYREADONLYFILE);
        EXPECT_EQ(readFile(target), before);
        // Write permission is given back so that TempDir can remove the file on systems that
        // refuse to delete a read-only one.
        fs::permissions(target, fs::perms::owner_all);
    }
    // The refusal comes before the backup step, so no backup has appeared.
    EXPECT_FALSE(fs::exists(dir.path / "family.BAK"));
    EXPECT_EQ(readFile(path), previous);
}

// A path as long as the system allows still saves: the temporary name is
// never longer than the file's own name.
TEST_F(Saving, APathAtTheLengthLimitSavesThroughAShortTemporaryName) {
    files.maxPath = 259;
    std::string folder = dir.path.string() + "/";
    for (size_t total : {257u, 258u, 259u}) {
        for (size_t name : {5u, 12u, 40u}) {
            SCOPED_TRACE(std::to_string(total) + " characters, name of " + std::to_string(name));
            std::string base = std::string(name - 4, char('a' + total % 26)) + ".kdf";
            // Pads the folder name so that the whole path has exactly total characters, the 1
            // being the slash. With a folder of 50, a total of 257 and a name of 5, 201 letters
            // are added: 50 + 201 + 1 + 5 = 257. The sizes are unsigned, so the scratch path must
            // be short enough for this not to wrap.
            std::string sub = folder + std::string(total - folder.size() - base.size() - 1, 'd');
            fs::create_directories(sub);
            std::string target = sub + "/" + base;
            ASSERT_EQ(target.size(), total);
            errors.reports.clear();
            ASSERT_EQ(savekdf(c, target, st, false), 1);
            // The second save also makes a backup. Its name is as long as the file's own, since
            // three characters replace three, so it fits the limit too.
            ASSERT_EQ(savekdf(c, target, st, true), 1);
            EXPECT_TRUE(errors.reports.empty());
            size_t count = std::distance(fs::directory_iterator(sub), fs::directory_iterator());
            EXPECT_EQ(count, 2u) << "the file and its backup, nothing else";
            fs::remove_all(sub);
        }
    }
}

// What the message says: that the save failed, why, and that the previous
// file is unchanged.
TEST_F(Saving, AFailureSaysWhyAndThatThePreviousFileIsUnchanged) {
    // Pairs the failing operation and its system error with the reason expected in the report. The
    // same error gives the same reason wherever it occurs: a full disk is reported alike from a
    // write and from a sync.
    struct Case {
        int test::FailingFileSystem::*fail;
        int errnoValue;
        int reason;
    } cases[] = {
        {&test::FailingFileSystem::failCreate, EACCES, IDS_WHYREADONLYFOLDER},
        {&test::FailingFileSystem::failCreate, EROFS, IDS_WHYREADONLYFOLDER},
        {&test::FailingFileSystem::failWrite, ENOSPC, IDS_WHYDISKFULL},
        {&test::FailingFileSystem::failSync, ENOSPC, IDS_WHYDISKFULL},
        {&test::FailingFileSystem::failRename, EIO, IDS_WHYNOTREPLACED},
    };
    BuiltinStrings strings;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        files.creates = files.writes = files.syncs = files.renames = 0;
        // The last create, write, sync or rename of a save is of the new file.
        files.*k.fail = k.fail == &test::FailingFileSystem::failCreate ? 1 : 0;
        if (k.fail == &test::FailingFileSystem::failWrite) files.failWrite = 1;
        if (k.fail == &test::FailingFileSystem::failSync) files.failSync = 1;
        // The first rename of this save puts the backup in place, so the second is the one that
        // would give the new file its name.
        if (k.fail == &test::FailingFileSystem::failRename) files.failRename = 2;  // after the backup's
        files.failErrno = k.errnoValue;
        errors.reports.clear();
        EXPECT_EQ(savekdf(c, path, st, true), 0);
        files.failCreate = files.failWrite = files.failSync = files.failRename = 0;
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].reason, k.reason);
    }
    EXPECT_EQ(ReportAboutText(strings, IDS_SAVEFAILED, "FAMILY.KDF", IDS_WHYREADONLYFOLDER),
              "FAMILY.KDF could not be saved: the folder is read-only. The previous file is unchanged.");
}

// The ".new" files that earlier versions left behind, and the family's own
// temporary files that a stopped save left (not written for a long time),
// are removed by the next save of that family; other files stay, and so
// does a temporary file that another writer is writing now.
TEST_F(Saving, LeftoverNewFilesOfTheFamilyAreRemoved) {
    for (const char* n : {"family.kdf.new", "family.kdf.new1", "family.kdf.new2", "other.kdf.new"})
        writeFile(dir.path / n, {1});
    // The two differ in slot number and, after the loop below, in age: one is set back two hours,
    // the other keeps the time of writing.
    const std::string stale = slotTempName(path, 3), fresh = slotTempName(path, 5);
    const std::string otherStale = slotTempName((dir.path / "other.kdf").string(), 3);
    for (const std::string& n : {stale, fresh, otherStale}) writeFile(n, {2});
    for (const std::string& n : {stale, otherStale})
        fs::last_write_time(n, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_EQ(savekdf(c, path, st, true), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    // Old enough to go, but it belongs to other.kdf, so a save of family.kdf must leave it.
    EXPECT_TRUE(fs::exists(otherStale));
    // These were written a moment ago, so their removal does not depend on age as it does for the
    // slot files.
    EXPECT_FALSE(fs::exists(dir.path / "family.kdf.new"));
    EXPECT_FALSE(fs::exists(dir.path / "family.kdf.new1"));
    EXPECT_FALSE(fs::exists(dir.path / "family.kdf.new2"));
    EXPECT_TRUE(fs::exists(dir.path / "other.kdf.new"));
}

// A family whose file is gone, with a complete copy beside it: the newest
// complete copy is found, a damaged one never, and restoring it puts it
// under the family's name (a backup stays the backup).
TEST_F(Saving, AMissingFileIsRecoveredFromACompleteCopyBesideIt) {
    const Bytes previous = readFile(path);
    c.entry(1).iPosX = 999;
    const std::string newer = (dir.path / "newer.kdf").string();
    ASSERT_EQ(savekdf(c, newer, st, false), 1);
    const Bytes next = readFile(newer);
    // Its content is kept in next; the file itself is removed so that just the copies placed below
    // lie beside the family.
    fs::remove(newer);
    const std::string bak = (dir.path / "family.BAK").string();

    fs::remove(path);
    EXPECT_EQ(findRecovery(files, path), "") << "nothing beside it";
    writeFile(bak, previous);
    // Written after the backup and so the newer of the two, yet it must lose because it is
    // incomplete.
    writeFile(path + ".new", Bytes(next.begin(), next.end() - 10));  // cut short
    EXPECT_EQ(findRecovery(files, path), bak) << "a damaged .new is passed over";
    writeFile(path + ".new", next);
    ASSERT_EQ(findRecovery(files, path), path + ".new");
    ASSERT_TRUE(recoverkdf(files, path, path + ".new"));
    EXPECT_EQ(readFile(path), next);
    // A recovered .new file is moved, so it is gone afterwards, while the backup recovered below
    // is copied and remains.
    EXPECT_FALSE(fs::exists(path + ".new"));
    EXPECT_EQ(findRecovery(files, path), "") << "the file is there again";

    fs::remove(path);
    ASSERT_EQ(findRecovery(files, path), bak);
    ASSERT_TRUE(recoverkdf(files, path, bak));
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(readFile(bak), previous);
}

// Merge

struct Merging : DataFile {
    RecordingUi ui;
    void SetUp() override {
        DataFile::SetUp();
        // An open family whose highest id is 10.
        auto b = newRecordBuffer();
        FamilyRecord(*b).setFamily("Open");
        FamilyRecord(*b).setLengthFromNotes(147);
        ASSERT_EQ(writekdf(c, *b, 0), 1);
        for (int id : {1, 10}) {
            // One buffer serves both persons, so it is cleared to keep fields of the first from
            // leaking into the second.
            b->clear();
            PersonRecord r(*b);
            r.setIId(int16_t(id));
            r.setSurname("Open");
            r.setWFlags(PF_PLACED);
            r.setLengthFromNotes(464);
            // A person has to be entered in three places: its record, its table entry and the
            // count. None of these calls raises iPersons, so it is done by hand below.
            ASSERT_EQ(writekdf(c, *b, id), 1);
            ASSERT_EQ(settabid(c, *b, id, true), 1);
            ++c.iPersons;
        }
    }
    // The edit runs on the finished fixture just before it is written, so a test can damage one
    // detail of an otherwise valid second family.
    std::string second(const std::function<void(fixture::File&)>& edit = {}) {
        // Persons 1-3: 2 is the husband of 3, 1 their child.
        fixture::File f;
        f.version = 140;
        f.maxId = 3;
        f.family.family = "Second";
        fixture::Person child, husband, wife;
        child.id = 1;
        child.surname = "Child";
        child.father = 2;
        child.mother = 3;
        child.flags = PF_PLACED | PF_SOLIDLINE;
        child.x = 50;
        child.y = 60;
        husband.id = 2;
        husband.surname = "Husband";
        husband.wifeSlot = 1;
        husband.flags = PF_PLACED;
        husband.x = 70;
        wife.id = 3;
        wife.surname = "Wife";
        wife.sex = 'F';
        wife.husband = 2;
        wife.wifeSlot = 1;
        f.persons = {child, husband, wife};
        if (edit) edit(f);
        return place(f, "second.kdf");
    }
};

// Each id of the second file grows by 10, the highest id of the open family: 1, 2, 3 become 11,
// 12, 13, and links move by the same amount. A link of 0 means nobody and stays 0.
TEST_F(Merging, ShiftsIdsKeepsLinksAndListsThePersonsOffTheChart) {
    ASSERT_EQ(mergekdf(c, second(), ui), 1) << errors.lastCode();
    EXPECT_EQ(c.iMaxId, 13);
    EXPECT_EQ(c.iPersons, 5);
    EXPECT_EQ(c.entry(11).iFather, 12);
    EXPECT_EQ(c.entry(11).iMother, 13);
    EXPECT_EQ(c.entry(13).iHusband, 12);
    EXPECT_EQ(c.entry(13).iWifeSlot, 1);
    EXPECT_EQ(c.entry(12).iWifeSlot, 1);
    EXPECT_EQ(c.entry(12).iHusband, 0);
    // The merged persons lose their place on the chart in the table and in the record alike; the
    // child had been at 50, 60.
    for (int id = 11; id <= 13; ++id) {
        EXPECT_FALSE(c.entry(id).placed()) << id;
        EXPECT_EQ(c.entry(id).iPosX, 0);
        EXPECT_EQ(c.entry(id).iPosY, 0);
        auto b = newRecordBuffer();
        ASSERT_EQ(readkdf(c, *b, id), 1);
        EXPECT_EQ(PersonRecord(*b).iId(), id);
        EXPECT_FALSE(PersonRecord(*b).wFlags() & PF_PLACED);
    }
    // Just PF_PLACED is taken away; the other flag of the child is kept.
    EXPECT_EQ(c.entry(11).wFlags, PF_SOLIDLINE);
    ASSERT_EQ(ui.list.size(), 3u);
    EXPECT_EQ(ui.list[0], std::make_pair(std::string(" Child (11)"), 11));
    EXPECT_EQ(ui.list[2].second, 13);
    // The open family's own record 0 is kept.
    auto b = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *b, 0), 1);
    EXPECT_EQ(FamilyRecord(*b).family(), "Open");
}

TEST_F(Merging, AGapBecomesAFreeIdAndTheListTextCanBeGiven) {
    // Removes the husband, id 2, so number 12 has no record. It becomes a deleted entry and is not
    // listed, which leaves 11 and 13.
    std::string p = second([](fixture::File& f) { f.persons.erase(f.persons.begin() + 1); });
    ASSERT_EQ(mergekdf(c, p, ui, [](const Collection&, int id) { return "line " + std::to_string(id); }), 1);
    EXPECT_TRUE(c.entry(12).deleted());
    EXPECT_EQ(c.entry(12).szSurname[0], 0);
    EXPECT_FALSE(c.entry(13).deleted());
    ASSERT_EQ(ui.list.size(), 2u);
    EXPECT_EQ(ui.list[1].first, "line 13");
}

TEST_F(Merging, RefusalsAndAFailureMidway) {
    fixture::File old = fixture::smallFamily(130);
    EXPECT_EQ(mergekdf(c, place(old, "old.kdf"), ui), 0);
    EXPECT_EQ(errors.lastCode(), 91);
    EXPECT_EQ(mergekdf(c, (dir.path / "none.kdf").string(), ui), 0);
    EXPECT_EQ(errors.lastCode(), 45);
    EXPECT_EQ(errors.reports.back().subject, (dir.path / "none.kdf").string());
    // One byte short of the 222-byte header.
    writeFile(dir.path / "short.kdf", Bytes(221, 0));
    EXPECT_EQ(mergekdf(c, (dir.path / "short.kdf").string(), ui), 0);
    EXPECT_EQ(errors.lastCode(), 39);
    EXPECT_EQ(c.iMaxId, 10);
    EXPECT_TRUE(ui.list.empty());

    // Ids beyond 32 767 are refused before anything is merged.
    c.iMaxId = 32765;
    growTable(c, 32765, "test", 0);
    EXPECT_EQ(mergekdf(c, second(), ui), 0);
    EXPECT_EQ(errors.lastCode(), 48);
    // A damaged header claiming more persons than the file holds is not a
    // valid data file, whatever the family's size.
    std::string claims = second();
    Bytes b = readFile(claims);
    b[16] = 0xFF, b[17] = 0x7F;  // iMaxId 32 767
    writeFile(claims, b);
    // The sum of the ids would be too large here as well, but the file's own damage is found
    // first: 39, not 48.
    EXPECT_EQ(mergekdf(c, claims, ui), 0);
    EXPECT_EQ(errors.lastCode(), 39);
    c.iMaxId = 10;
    EXPECT_EQ(mergekdf(c, claims, ui), 0);
    EXPECT_EQ(errors.lastCode(), 39);

    // A damaged third record: the first two stay merged.
    std::string p = second([](fixture::File& f) { f.persons[2].husband = 7; });
    EXPECT_EQ(mergekdf(c, p, ui), 0);
    EXPECT_EQ(errors.lastCode(), 39);
    EXPECT_EQ(errors.reports.back().file, "");
    EXPECT_EQ(c.iMaxId, 13);
    EXPECT_TRUE(c.entry(13).deleted());
    EXPECT_FALSE(c.entry(12).deleted());
    EXPECT_EQ(ui.list.size(), 2u);
}

// Found by fuzzing: a merged person linked to a number of the second file
// that has no record (or was not reached) once gave a saved file that could
// not be opened again, its link lying beyond iMaxId.
TEST_F(Merging, LinksToNumbersWithoutARecordStayWithinTheFamily) {
    std::string gap = second([](fixture::File& f) {
        f.maxId = 4;
        f.persons[0].father = 4;  // id 4 has no record
    });
    std::string damaged = second([](fixture::File& f) { f.persons[2].husband = 7; });
    for (const std::string& p : {gap, damaged}) {
        SCOPED_TRACE(p);
        initkdf(c, false);
        Merging::SetUp();
        // The result is not checked, because a merge that stops midway returns 0 and still leaves
        // a family that must be savable.
        mergekdf(c, p, ui);
        int16_t maxId = c.iMaxId;
        EXPECT_GE(maxId, 13);
        std::string out = (dir.path / "merged.kdf").string();
        ASSERT_EQ(savekdf(c, out, st, false), 1);
        ASSERT_EQ(load(out), 1) << errors.lastCode();
        // iMaxId must survive the save even though its highest number is a deleted entry; if it
        // shrank, links to that number would fall outside the range and the file would be refused.
        EXPECT_EQ(c.iMaxId, maxId);
        EXPECT_TRUE(c.entry(c.iMaxId).deleted());
    }
}

TEST_F(Merging, EveryFailedReadIsAnError) {
    std::string p = second();
    // Unlike in the loop over loads, the store is not emptied between attempts, so persons merged
    // before a failing read can stay and the next attempt numbers its own after them.
    for (int k = 1;; ++k) {
        files.failRead = k;
        files.reads = 0;
        errors.reports.clear();
        int16_t ok = mergekdf(c, p, ui);
        files.failRead = 0;
        if (ok) break;
        EXPECT_TRUE(errors.lastCode() == 92 || errors.lastCode() == 39) << k;
        ASSERT_LT(k, 50);
    }
}

}  // namespace
