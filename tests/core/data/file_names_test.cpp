// Names as users have them: accented letters (Windows-1252 bytes, which are
// not UTF-8), ampersands, blanks and long paths, in folders and file names
// and in the temporary folder. Every call of the file system takes a path
// as it stands; nothing throws, and the previous file survives every save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/data/data_file.h"
#include "core/editing/picture.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/port/std_files.h"
#include "data/kdf_fixtures.h"

#ifdef _WIN32
#include <direct.h>
#endif

using namespace kh;
using fixture::Bytes;

namespace {

#ifdef _WIN32
constexpr char kSep = '\\';
// False also when the folder already exists: SetUp counts that as a failure, while in() drops the
// result.
bool makeDir(const std::string& p) { return _mkdir(p.c_str()) == 0; }
void setTemp(const std::string& dir) {
    _putenv_s("TMP", dir.c_str());
    _putenv_s("TEMP", dir.c_str());
}
#else
constexpr char kSep = '/';
bool makeDir(const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }
void setTemp(const std::string& dir) { setenv("TMPDIR", dir.c_str(), 1); }
#endif

// An empty saved value stands for a variable that was not set. setTemp alone would leave TMPDIR
// present but empty on POSIX, so it is removed afterwards.
void restoreTemp(const std::string& saved) {
    setTemp(saved);
    if (saved.empty()) {
#ifdef _WIN32
        _putenv_s("TMP", "");
#else
        unsetenv("TMPDIR");
#endif
    }
}

// A file that cannot be opened gives an empty result, so a comparison with expected bytes fails
// instead of crashing.
Bytes readBytes(const std::string& p) {
    Bytes b;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
        // An int, because byte 0xFF has to arrive as 255 and stay distinct from EOF; in a char the
        // loop could stop early.
        int ch;
        while ((ch = std::fgetc(f)) != EOF) b.push_back(uint8_t(ch));
        std::fclose(f);
    }
    return b;
}
bool writeBytes(const std::string& p, const Bytes& b) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose stands first so that the file is closed even after a short write, and because
    // buffered bytes may fail only when they are flushed here.
    return std::fclose(f) == 0 && ok;
}

struct FileNames : ::testing::Test {
    std::filesystem::path root;  // ASCII; the names below are made inside it
    std::string base;
    StdFileSystem files;
    RecordingErrors errors;
    // Members are built in the order of declaration, so files and errors must stay above c, whose
    // initializer uses both.
    Collection c{files, errors};
    DataFileState st;
    NullUi ui;
    FixedDateSettings dates{1, "/"};
    BuiltinStrings strings;

    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("khnames_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
        base = root.string();
        // Doubles as a probe for accented names. The skip leaves SetUp before initkdf, but
        // TearDown still runs.
        if (!makeDir(base + kSep + "caf\xE9"))
            GTEST_SKIP() << "this system cannot name a folder with accents (Wine under a locale without "
                            "UTF-8); run it with LANG=C.UTF-8";
        ASSERT_EQ(initkdf(c, true), 1);
    }
    void TearDown() override {
        // Also reached after a skipped SetUp, and after a test that has closed c itself, so
        // closekdf has to accept both states.
        closekdf(c);
        // With an error code remove_all reports a failed deletion here instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // A folder (made) and a file name inside it.
    std::string in(const std::string& folder, const std::string& name) {
        std::string dir = base + kSep + folder;
        // The result is ignored because the folder mostly exists from an earlier call with the
        // same name; a real failure shows when the file inside is opened.
        makeDir(dir);
        return dir + kSep + name;
    }
};

// Folder, file name: é, ü, ß, &, blanks, and a path of 200 characters.
const struct {
    // Some literals below are cut in two because a hex escape takes in every hex digit that
    // follows: without the cut, the e after \xDF would become part of the number.
    const char* folder;
    const char* file;
} kNames[] = {
    {"My Fam\xEDlia", "M\xFCller.kdf"},
    {"Stra\xDF"
     "e & Co",
     "Jos\xE9 & Ren\xE9"
     "e.kdf"},
    {"caf\xE9", "a b c.kdf"},
};

TEST_F(FileNames, SaveBackupMergeExportAndImportUnderEveryName) {
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto& n : kNames) cases.emplace_back(n.folder, n.file);
    // Padded to exactly 200 characters with an accented folder name.
    std::string longFile = "l\xE9ngthy.kdf";
    std::string longFolder = "d\xE9p\xF4t";
    // The 2 counts the separators around the folder. With a base of 40 characters, 200 - (40 + 2 +
    // 5 + 11) gives 142 fillers. The base may have at most 182 characters, as the unsigned
    // difference would wrap beyond that.
    longFolder += std::string(200 - (base.size() + 2 + longFolder.size() + longFile.size()), 'x');
    cases.emplace_back(longFolder, longFile);

    const Bytes original = fixture::dataFile(fixture::smallFamily(140));
    for (const auto& [folder, name] : cases) {
        SCOPED_TRACE(folder + " / " + name);
        const std::string path = in(folder, name);
        if (name == longFile) {
            ASSERT_EQ(path.size(), 200u);
        }
        ASSERT_TRUE(writeBytes(path, original));
        ASSERT_TRUE(files.exists(path));

        initkdf(c, false);
        ASSERT_EQ(loadkdf(c, path, st), 1);
        const int persons = c.iPersons;
        // Save with a backup: temporary files, the rename to .BAK, the move into place.
        ASSERT_EQ(savekdf(c, path, st, true), 1);
        EXPECT_EQ(readBytes(backupName(path)), original) << "the previous file is the backup, unchanged";
        initkdf(c, false);
        ASSERT_EQ(loadkdf(c, path, st), 1);
        EXPECT_EQ(c.iPersons, persons);

        // A second family beside it, merged in.
        const std::string other = in(folder, "\xC6rger & s\xF6hne.kdf");
        // The same bytes as the family already loaded, so every id occurs twice; the count doubles
        // only if the merge keeps both sets as separate persons.
        ASSERT_TRUE(writeBytes(other, original));
        ASSERT_EQ(mergekdf(c, other, ui), 1);
        EXPECT_EQ(c.iPersons, 2 * persons);

        const std::string ged = in(folder, "expo\xDF.ged"), csv = in(folder, "expo\xDF.csv");
        ASSERT_EQ(expged(c, ged, ExportPorts{ui, dates, strings}), 1);
        ASSERT_EQ(savecsv(c, csv, ExportPorts{ui, dates, strings}), 1);
        EXPECT_FALSE(readBytes(csv).empty());
        // There is no initkdf before this call, and c still holds the merged persons. The
        // unchanged count shows that the import replaces the collection and does not add to it.
        ASSERT_EQ(impged(c, ged, ui, dates, strings), 1);
        EXPECT_EQ(c.iPersons, 2 * persons);

        // A picture of 2 x 2 pixels, 24 bits.
        Bytes bmp(70, 0);
        // Pairs of offset and value. Two pixels of 3 bytes are padded to a row of 8, so 54 + 2 * 8
        // makes the 70 bytes. put32 writes four bytes each time: the pair at 26 also clears 28 and
        // 29 and must come before the pair at 28.
        for (auto [at, v] : {std::pair{2, 70}, {10, 54}, {14, 40}, {18, 2}, {22, 2}, {26, 1}, {28, 24}, {34, 16}})
            fixture::put32(bmp, size_t(at), uint32_t(v));
        bmp[0] = 'B', bmp[1] = 'M';
        bmp[28] = 24, bmp[29] = 0, bmp[30] = 0, bmp[31] = 0;  // bits, then no compression
        const std::string picture = in(folder, "Bild \xFC & \xDF.bmp");
        ASSERT_TRUE(writeBytes(picture, bmp));
        auto f = files.openRead(picture);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(readPicture(*f).has_value());

        // The port's own calls on such a name.
        const std::string moved = in(folder,
                                     "\xFC"
                                     "bertragen & fertig.kdf");
        ASSERT_TRUE(files.rename(other, moved));
        EXPECT_FALSE(files.exists(other));
        EXPECT_TRUE(files.exists(moved));
        // Read before the rename, since path is gone afterwards; the comparison then shows that
        // moved holds this file and no longer the merged one.
        const Bytes saved = readBytes(path);
        ASSERT_TRUE(files.rename(path, moved)) << "the target is replaced";
        EXPECT_FALSE(files.exists(path));
        EXPECT_EQ(readBytes(moved), saved);
        EXPECT_TRUE(files.remove(moved));
        EXPECT_FALSE(files.exists(moved));
        // The recorder lives as long as the fixture, so a report from any earlier name would show
        // here too.
        EXPECT_TRUE(errors.reports.empty());
    }
}

// A temporary folder that is gone: the work file goes to the system's own.
TEST(TemporaryFiles, AFolderThatIsGoneFallsBackToTheSystemsOwn) {
    const char* var =
#ifdef _WIN32
        "TMP";
#else
        "TMPDIR";
#endif
    const char* before = std::getenv(var);
    // Copied at once, because changing the environment may invalidate the pointer from getenv.
    // Null becomes the empty string that restoreTemp understands.
    const std::string saved = before ? before : "";
    const std::string gone = (std::filesystem::temp_directory_path() / "khgone_missing").string() + kSep;
    std::filesystem::remove_all(gone);
    setTemp(gone);
    StdFileSystem files;
    RecordingErrors errors;
    Collection c{files, errors};
    EXPECT_EQ(initkdf(c, true), 1);
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_FALSE(c.workFileName.empty());
    // rfind with start 0 can match at position 0 only, so this tests for a prefix: any result but
    // 0 means the work file lies elsewhere.
    EXPECT_NE(c.workFileName.rfind(gone, 0), 0u) << c.workFileName;
    closekdf(c);
    restoreTemp(saved);
}

TEST_F(FileNames, TemporaryFolderWithAccentsHoldsTheWorkFileAndTheSaveFiles) {
    const char* var =
#ifdef _WIN32
        "TMP";
#else
        "TMPDIR";
#endif
    const char* before = std::getenv(var);
    const std::string saved = before ? before : "";
    const std::string temp = base + kSep + "Jos\xE9 M\xFCller" + kSep;
    // temp keeps its closing separator for the prefix tests, so that a folder whose name merely
    // starts alike does not match; makeDir gets the path without it.
    ASSERT_TRUE(makeDir(temp.substr(0, temp.size() - 1)));
    setTemp(temp);

    // files was built before setTemp, so this passes only if the folder is looked up at the call
    // and not in the constructor.
    std::string work = files.createTempFile("qbw");
    EXPECT_EQ(work.rfind(temp, 0), 0u) << work;
    EXPECT_TRUE(files.exists(work));
    EXPECT_TRUE(files.remove(work));

    // SetUp has already run this under the earlier temporary folder; the repeat must choose a new
    // work file, as the next check expects it in the accented folder.
    ASSERT_EQ(initkdf(c, true), 1);
    EXPECT_EQ(c.workFileName.rfind(temp, 0), 0u);
    const std::string path = in("Ren\xE9",
                                "Stra\xDF"
                                "e.kdf");
    const Bytes original = fixture::dataFile(fixture::smallFamily(140));
    ASSERT_TRUE(writeBytes(path, original));
    ASSERT_EQ(loadkdf(c, path, st), 1);
    EXPECT_EQ(savekdf(c, path, st, true), 1);
    EXPECT_EQ(readBytes(backupName(path)), original);
    initkdf(c, false);  // truncates the work file in the accented folder
    EXPECT_EQ(loadkdf(c, path, st), 1);
    closekdf(c);
    EXPECT_TRUE(errors.reports.empty());

    restoreTemp(saved);
}

}  // namespace
