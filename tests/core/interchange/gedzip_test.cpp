// GEDZIP archives in and out, with archives made here by libzip itself.
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "core/interchange/gedzip.h"
#include "interchange/ged_support.h"
#include "platform/zip/libzip_archives.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// A 24-bit Windows bitmap of w x h pixels of one colour.
std::string bitmap(int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::string px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) px += {char(blue), char(green), char(red)};
        px += std::string(size_t(row - w * 3), '\0');
    }
    std::string b = "BM";
    auto u16 = [&](uint32_t v) { b += {char(v & 255), char(v >> 8)}; };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(uint32_t(54 + px.size())), u32(0), u32(54);
    u32(40), u32(uint32_t(w)), u32(uint32_t(h)), u16(1), u16(24), u32(0), u32(uint32_t(px.size()));
    u32(2835), u32(2835), u32(0), u32(0);
    return b + px;
}

struct Entry {
    std::string name, bytes;
    bool symlink = false;
};

// Writes a ZIP archive with libzip, deflating every entry.
void makeZip(const std::string& path, const std::vector<Entry>& entries) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr) << err;
    for (const Entry& e : entries) {
        zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t i = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name << ": " << zip_strerror(za);
        if (e.symlink) zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Every file under a folder with its bytes, but for the archives.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(dir))
        if (f.is_regular_file() && f.path().extension() != ".gdz")
            out[fs::relative(f.path(), dir).generic_string()] = test::GedFixture::read(f.path().string());
    return out;
}

const std::string kAnne = bitmap(4, 3, 0, 0, 255), kBran = bitmap(2, 2, 0, 255, 0), kEmily = bitmap(3, 1, 255, 0, 0);

// Three persons: Anne and Branwell with a bitmap each, Emily with a JPEG.
std::string familyText() {
    return test::GedFixture::ged({"0 HEAD",
                                  "1 GEDC",
                                  "2 VERS 7.0",
                                  "0 @I1@ INDI",
                                  "1 NAME Anne /Bront\xC3\xAB/",
                                  "1 OBJE @M1@",
                                  "0 @I2@ INDI",
                                  "1 NAME Branwell /Bront\xC3\xAB/",
                                  "1 OBJE @M2@",
                                  "0 @I3@ INDI",
                                  "1 NAME Emily /Bront\xC3\xAB/",
                                  "1 OBJE @M3@",
                                  "0 @M1@ OBJE",
                                  "1 FILE media/Anne%20Bront%C3%AB%20by%20Branwell.bmp",
                                  "2 FORM image/bmp",
                                  "0 @M2@ OBJE",
                                  "1 FILE media/branwell.bmp",
                                  "2 FORM image/bmp",
                                  "0 @M3@ OBJE",
                                  "1 FILE media/emily.jpg",
                                  "2 FORM image/jpeg",
                                  "0 TRLR"});
}

std::vector<Entry> familyEntries() {
    return {{"gedcom.ged", familyText()},
            {"media/Anne Brontë by Branwell.bmp", kAnne},
            {"media/branwell.bmp", kBran},
            {"media/emily.jpg", "\xFF\xD8\xFF\xE0 not a bitmap"}};
}

struct Gedzip : test::GedFixture {
    LibzipArchives zip;
    GedzipImported result;
    fs::path family;  // where the data file goes

    void SetUp() override {
        test::GedFixture::SetUp();
        family = dir / "family";
        fs::create_directories(family);
    }
    int16_t importArchive(const std::string& archive, const GedzipLimits& limits = {}) {
        return impgdz(c, zip, archive, family.string() + "/", ui, dates, strings, GedcomImportOptions{123456}, result,
                      limits);
    }
    std::string picture(int id) { return PersonRecord(*record(id)).picture(); }
};

TEST_F(Gedzip, TheBitmapsAreLinkedBesideTheDataFileAndTheJpegIsListed) {
    const std::string archive = path("family.gdz");
    makeZip(archive, familyEntries());
    ASSERT_EQ(importArchive(archive), 1);
    EXPECT_EQ(c.iPersons, 3);
    // A name that fits the picture field (13 characters) in letters every
    // file system takes.
    EXPECT_EQ(picture(1), "Anne_Bron.bmp");
    EXPECT_EQ(picture(2), "branwell.bmp");
    EXPECT_EQ(picture(3), "");
    EXPECT_EQ(tree(family), (std::map<std::string, std::string>{{"Anne_Bron.bmp", kAnne}, {"branwell.bmp", kBran}}));
    ASSERT_EQ(result.notImported.size(), 1u);
    EXPECT_NE(result.notImported[0].find("media/emily.jpg: not a Windows bitmap"), std::string::npos);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("1 picture was not imported:\r\nmedia/emily.jpg"), std::string::npos);
    // The OBJE that became the picture is not in the notes too; the
    // JPEG's stays there, as any structure the import has no field for.
    EXPECT_EQ(notes(1), "");
    EXPECT_NE(notes(3).find("OBJE"), std::string::npos);
}

// A name beside the data file that holds another picture is not replaced:
// the new one takes the next free name; an identical picture is used as
// it is. Two entries that come to the same name are kept apart too.
TEST_F(Gedzip, NamesThatClashGetNewNamesAndIdenticalFilesAreShared) {
    const std::string other = bitmap(1, 1, 9, 9, 9);
    std::ofstream(family / "branwell.bmp", std::ios::binary) << other;
    std::ofstream(family / "Anne_Bron.bmp", std::ios::binary) << kAnne;
    std::vector<Entry> entries = familyEntries();
    entries[0].bytes = ged({"0 HEAD", "1 GEDC", "2 VERS 7.0", "0 @I1@ INDI", "1 OBJE @M1@", "0 @I2@ INDI",
                            "1 OBJE @M2@", "0 @I3@ INDI", "1 OBJE @M3@", "0 @I4@ INDI", "1 OBJE @M2@", "0 @M1@ OBJE",
                            "1 FILE media/Anne%20Bront%C3%AB%20by%20Branwell.bmp", "0 @M2@ OBJE",
                            "1 FILE media/branwell.bmp", "0 @M3@ OBJE", "1 FILE media/old/branwell.bmp", "0 TRLR"});
    entries.push_back({"media/old/branwell.bmp", kEmily});
    const std::string archive = path("clash.gdz");
    makeZip(archive, entries);
    ASSERT_EQ(importArchive(archive), 1);
    EXPECT_EQ(picture(1), "Anne_Bron.bmp");
    EXPECT_EQ(picture(2), "branwel~1.bmp");
    EXPECT_EQ(picture(3), "branwel~2.bmp");
    EXPECT_EQ(picture(4), "branwel~1.bmp");
    EXPECT_EQ(
        tree(family),
        (std::map<std::string, std::string>{
            {"Anne_Bron.bmp", kAnne}, {"branwell.bmp", other}, {"branwel~1.bmp", kBran}, {"branwel~2.bmp", kEmily}}));
    EXPECT_TRUE(result.notImported.empty());
}

// Every refusal says why, stores no person and writes nothing anywhere.
TEST_F(Gedzip, HostileAndDamagedArchivesAreRefusedAndWriteNothing) {
    std::vector<Entry> good = familyEntries();
    auto with = [&](Entry e) {
        std::vector<Entry> v = good;
        v.push_back(e);
        return v;
    };
    // Bitmaps far larger than they pack: one of 2 MB, two of 0.9 MB.
    std::vector<Entry> bomb = good, bombs = good;
    bomb[2].bytes = bitmap(1024, 683, 1, 2, 3);
    bombs[1].bytes = bombs[2].bytes = bitmap(640, 480, 1, 2, 3);
    std::vector<Entry> noData(good.begin() + 1, good.end());
    const struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* message;
    } cases[] = {
        {"parent step", with({"media/../../evil.bmp", kAnne}), "has a \"..\" step out of its folder"},
        {"absolute", with({"/tmp/evil.bmp", kAnne}), "has an absolute path"},
        {"drive letter", with({"C:evil.bmp", kAnne}), "has a drive letter or colon"},
        {"backslash", with({"media\\..\\evil.bmp", kAnne}), "has a backslash"},
        {"symbolic link", with({"media/link.bmp", "/etc/passwd", true}), "is a symbolic link"},
        // Renamed below, as libzip makes no archive with a name twice.
        {"twice", with({"media/branwelX.bmp", kEmily}), "is not a sound ZIP archive (it names an entry twice)"},
        {"no gedcom.ged", noData, "holds no gedcom.ged"},
        {"large entry", bomb, "\"media/branwell.bmp\" unpacks to more than 1 MB"},
        {"large archive", bombs, "the archive unpacks to more than 1536 KB"},
    };
    const GedzipLimits small{1 << 20, 1536 << 10};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string archive = path("hostile.gdz");
        makeZip(archive, k.entries);
        if (std::string(k.what) == "twice") {
            std::string bytes = read(archive);
            for (size_t at = bytes.find("branwelX"); at != std::string::npos; at = bytes.find("branwelX"))
                bytes[at + 7] = 'l';
            write("hostile.gdz", bytes);
        }
        const auto before = tree(dir);
        ui.boxes.clear();
        EXPECT_EQ(importArchive(archive, small), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_NE(ui.boxes[0].text.find(k.message), std::string::npos) << ui.boxes[0].text;
        EXPECT_NE(ui.boxes[0].text.find("nothing was imported"), std::string::npos) << ui.boxes[0].text;
        EXPECT_EQ(c.iPersons, 0);
        EXPECT_EQ(tree(dir), before);
    }
}

TEST_F(Gedzip, DamagedArchivesAreRefused) {
    const std::string archive = path("family.gdz");
    makeZip(archive, familyEntries());
    const std::string sound = read(archive);
    // A byte of the bitmap's packed data changed (its checksum no longer
    // agrees), the archive cut short, and a file that is no archive.
    std::string flipped = sound;
    size_t at = flipped.find("media/branwell.bmp") + std::strlen("media/branwell.bmp") + 4;
    flipped[at] = char(flipped[at] ^ 0x55);
    const struct {
        const char* what;
        std::string bytes, message;
    } cases[] = {
        {"checksum", flipped, "is damaged: \"media/branwell.bmp\" cannot be read"},
        {"cut short", sound.substr(0, sound.size() - 30), "is not a sound ZIP archive"},
        {"not a zip", familyText(), "is not a sound ZIP archive"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string p = write("damaged.gdz", k.bytes);
        const auto before = tree(dir);
        ui.boxes.clear();
        EXPECT_EQ(importArchive(p), 0);
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_NE(ui.boxes[0].text.find(k.message), std::string::npos) << ui.boxes[0].text;
        EXPECT_EQ(c.iPersons, 0);
        EXPECT_EQ(tree(dir), before);
    }
    // Asked for the reason, the import gives it for the caller's message
    // instead of a box of its own.
    std::string why;
    GedcomImportOptions asked;
    asked.pWhy = &why;
    ui.boxes.clear();
    EXPECT_EQ(impgdz(c, zip, write("damaged.gdz", familyText()), family.string(), ui, dates, strings, asked, result),
              0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_NE(why.find("is not a sound ZIP archive"), std::string::npos) << why;
}

TEST_F(Gedzip, FileValuesThatAreNoFileInTheArchive) {
    const struct {
        const char* url;
        std::string entry;
    } cases[] = {
        {"media/a%20b.bmp", "media/a b.bmp"},
        {"media/Bront%C3%AB.bmp", "media/Bront\xC3\xAB.bmp"},
        {"https://example.org/a.bmp", ""},
        {"file:///C:/a.bmp", ""},
        {"/media/a.bmp", ""},
        {"media/../a.bmp", ""},
        {"media/%2E%2E/a.bmp", ""},
        {"media\\a.bmp", ""},
        {"media/%5Ca.bmp", ""},
        {"media/a.bmp?x=1", ""},
        {"media/a%zz.bmp", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(gedzipEntryOfUrl(k.url), k.entry) << k.url;
    EXPECT_EQ(gedzipUrlOfEntry("media/Bront\xC3\xAB & sons#1.bmp"), "media/Bront%C3%AB%20&%20sons%231.bmp");
}

// Export, then import into another folder: the same family (its 7.0 export
// the same bytes), the pictures the same files; a picture that is missing
// is told and left out.
TEST_F(Gedzip, ExportThenImportGivesTheFamilyAndItsPictures) {
    const std::string archive = path("family.gdz");
    makeZip(archive, familyEntries());
    ASSERT_EQ(importArchive(archive), 1);
    // Emily gets a picture that exists nowhere.
    auto emily = record(3);
    PersonRecord(*emily).setPicture("nowhere.bmp");
    ASSERT_EQ(writekdf(c, *emily, 3), 1);
    GedcomExportSettings settings;
    settings.today = {2026, 12, 25};
    const std::string first = path("first.ged");
    ASSERT_EQ(expged(
                  c, first, ports(),
                  [&] {
        GedcomExportSettings s = settings;
        s.gedcom7 = true;
        return s;
                  }()),
              1);
    std::vector<std::string> missing;
    ui.boxes.clear();
    const std::string out = path("out.gdz");
    ASSERT_EQ(expgdz(c, zip, out, {family.string(), dir.string()}, ports(), settings, &missing), 1);
    EXPECT_EQ(missing, std::vector<std::string>{"nowhere.bmp"});
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("nowhere.bmp"), std::string::npos);

    // The archive: gedcom.ged and the two pictures under media/.
    int err = 0;
    zip_t* za = zip_open(out.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    std::set<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.insert(zip_get_name(za, zip_uint64_t(i), 0));
    zip_close(za);
    EXPECT_EQ(names, (std::set<std::string>{"gedcom.ged", "media/Anne_Bron.bmp", "media/branwell.bmp"}));

    Collection c2{files, errors};
    ASSERT_EQ(initkdf(c2, true), 1);
    const fs::path other = dir / "other";
    fs::create_directories(other);
    GedzipImported again;
    ui.boxes.clear();
    ASSERT_EQ(impgdz(c2, zip, out, other.string(), ui, dates, strings, GedcomImportOptions{123456}, again), 1);
    EXPECT_TRUE(again.notImported.empty());
    EXPECT_EQ(tree(other), (std::map<std::string, std::string>{{"Anne_Bron.bmp", kAnne}, {"branwell.bmp", kBran}}));
    // The same family: the 7.0 export of both is the same text, but for
    // the picture that was not packed.
    auto e = newRecordBuffer();
    ASSERT_EQ(readkdf(c2, *e, 3), 1);
    EXPECT_EQ(PersonRecord(*e).picture(), "");
    PersonRecord(*e).setPicture("nowhere.bmp");
    ASSERT_EQ(writekdf(c2, *e, 3), 1);
    settings.gedcom7 = true;
    const std::string second = path("second.ged");
    ASSERT_EQ(expged(c2, second, ports(), settings), 1);
    EXPECT_EQ(read(second), read(first));
    for (int id = 1; id <= 2; ++id) {
        auto b = newRecordBuffer();
        ASSERT_EQ(readkdf(c2, *b, id), 1);
        EXPECT_EQ(PersonRecord(*b).picture(), picture(id));
    }
}

}  // namespace
}  // namespace kh
