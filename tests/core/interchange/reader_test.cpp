/*
 * Checks the steps below the import one at a time: cutting a file into lines, parsing one line,
 * looking up its tag, and converting character sets. The reader delivers lines one by one, parsged
 * splits each into level, tag and value, and gedTagCode supplies the tag's number. The character
 * set tests call the converters directly, without a file.
 */
#include "core/interchange/charset.h"
#include "core/interchange/gedcom_reader.h"
#include "core/interchange/tag_table.h"
#include "interchange/ged_support.h"

using namespace kh;

namespace {

struct Reader : test::GedFixture {
    std::vector<std::string> readAll(const std::string& bytes) {
        std::string p = write("r.ged", bytes);
        auto f = files.openRead(p);
        GedcomReader r(*f, f->size(), ui);
        std::vector<std::string> out;
        // The first call takes true and the later ones false, until one returns false. Each line
        // is copied, as r.line changes with the next call.
        for (bool more = r.readged(true); more; more = r.readged(false)) out.push_back(r.line);
        // Checked so that a list cut short by a read error is not taken for the end of the file.
        EXPECT_FALSE(r.readError);
        return out;
    }
};

TEST_F(Reader, LineEndsOfEveryKindGiveTheSameLines) {
    const std::vector<std::string> want = {"0 HEAD", "1 SOUR X", "0 TRLR"};
    EXPECT_EQ(readAll("0 HEAD\r\n1 SOUR X\r\n0 TRLR\r\n"), want);
    EXPECT_EQ(readAll("0 HEAD\n1 SOUR X\n0 TRLR\n"), want);
    EXPECT_EQ(readAll("0 HEAD\r1 SOUR X\r0 TRLR\r"), want);
    // The last line without a line end is complete, with nothing appended.
    EXPECT_EQ(readAll("0 HEAD\r\n1 SOUR X\r\n0 TRLR"), want);
    // Runs of line ends are skipped as one.
    EXPECT_EQ(readAll("0 HEAD\r\n\r\n\n1 SOUR X\n\r0 TRLR"), want);
}

TEST_F(Reader, NulBytesVanishFromTheLine) {
    // The length is given because the literal contains NUL bytes, at which a plain string would
    // end: 11 characters of text, 3 NULs, CR and LF make 16.
    EXPECT_EQ(readAll(std::string("1 NA\0ME J\0o\0hn\r\n", 16)), std::vector<std::string>{"1 NAME John"});
}

TEST_F(Reader, LongLinesComeInPiecesOf511) {
    std::string l(600, 'x');
    auto got = readAll(l + "\r\n0 TRLR\r\n");
    ASSERT_EQ(got.size(), 3u);
    // 600 characters come as 511 and 89. Nothing in the pieces marks the second as a continuation.
    EXPECT_EQ(got[0].size(), 511u);
    EXPECT_EQ(got[1].size(), 89u);
    EXPECT_EQ(got[2], "0 TRLR");
    // 511 characters, then CR in the window and LF beyond it: an empty line
    // between, which the parser rejects.
    got = readAll(std::string(511, 'y') + "\r\n0 TRLR\r\n");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::string(511, 'y'));
    EXPECT_EQ(got[1], "");
    GedLine gl;
    EXPECT_EQ(parsged(got[1], gl), 0);
    EXPECT_EQ(got[2], "0 TRLR");
}

TEST_F(Reader, Utf8ByteOrderMarkIsSkippedAndUtf16IsTranscoded) {
    auto got = readAll(
        "\xEF\xBB\xBF"
        "0 HEAD\r\n0 TRLR\r\n");
    EXPECT_EQ(got, (std::vector<std::string>{"0 HEAD", "0 TRLR"}));
    std::string le = "\xFF\xFE";
    // "0 HEAD", "1 NAME é" in UTF-16LE with a mark.
    for (uint16_t u : std::u16string(u"0 HEAD\r\n1 NAME \u00e9\r\n")) {
        le.push_back(char(u & 0xFF));
        le.push_back(char(u >> 8));
    }
    got = readAll(le);
    // UTF-16 input leaves the reader as UTF-8: é is now the two bytes C3 A9.
    EXPECT_EQ(got, (std::vector<std::string>{"0 HEAD", "1 NAME \xC3\xA9"}));
}

TEST_F(Reader, ParserExamples) {
    // An identifier before INDI or FAM becomes the value, and the word after it the tag. Before
    // NOTE it does not: "0 @N1@ NOTE" gives the unknown tag N1 with the value NOTE. A level that
    // is not a number counts as 0.
    struct Case {
        const char* line;
        int16_t level;
        const char* tagText;
        int16_t tag;
        bool hasValue;
        const char* value;
    } cases[] = {
        {"0 @I1@ INDI", 0, "INDI", GedINDI, true, "I1"},
        {"0 HEAD", 0, "HEAD", GedHEAD, false, ""},
        {"1 NAME    John /Smith/   ", 1, "NAME", GedNAME, true, "John /Smith/"},
        {"0 @N1@ NOTE", 0, "N1", 0, true, "NOTE"},
        {"1 FAMS @F3@", 1, "FAMS", GedFAMS, true, "F3"},
        {"1 name x", 1, "name", 0, true, "x"},
        {"1 CHRI", 1, "CHRI", GedCHR, false, ""},
        {"0 @F2@ FAMI", 0, "FAMI", GedFAM, true, "F2"},
        {"2 PLAC \xC9vian", 2, "PLAC", GedPLAC, true, "\xC9vian"},
        {"1 NAME  ", 1, "NAME", GedNAME, true, ""},
        {"x TRLR", 0, "TRLR", GedTRLR, false, ""},
        {"1 NOTE @@", 1, "NOTE", GedNOTE, true, "@"},  // a doubled at-sign is one
        {"1 NOTE @", 1, "NOTE", GedNOTE, true, ""},
    };
    for (const Case& k : cases) {
        GedLine l;
        ASSERT_EQ(parsged(k.line, l), 1) << k.line;
        EXPECT_EQ(l.level, k.level) << k.line;
        EXPECT_EQ(l.tagText, k.tagText) << k.line;
        EXPECT_EQ(l.tag, k.tag) << k.line;
        EXPECT_EQ(l.hasValue, k.hasValue) << k.line;
        // For a line without a value only hasValue is promised; what value then holds is left
        // open.
        if (k.hasValue) {
            EXPECT_EQ(l.value, k.value) << k.line;
        }
    }
    GedLine l;
    EXPECT_EQ(parsged("", l), 0);
    EXPECT_EQ(parsged("   ", l), 0);
    // A level alone, or one followed by a bare at-sign, has no tag, and the line is rejected.
    EXPECT_EQ(parsged("2", l), 0);
    EXPECT_EQ(parsged("2 @", l), 0);
}

TEST(TagTable, EveryTagAndOnlyThese) {
    EXPECT_EQ(gedTagCode("ABOD"), 1);
    EXPECT_EQ(gedTagCode("WILL"), 67);
    // Two spellings share one code, so code that switches on the tag needs one case for both.
    EXPECT_EQ(gedTagCode("CHR"), gedTagCode("CHRI"));
    EXPECT_EQ(gedTagCode("FAM"), gedTagCode("FAMI"));
    EXPECT_EQ(gedTagCode("TRLR"), 62);
    EXPECT_EQ(gedTagCode("FAMS"), 27);
    // 0 means a tag that is not in the table. The lookup respects case, so "Name" is unknown too.
    EXPECT_EQ(gedTagCode("GIVN"), 0);
    EXPECT_EQ(gedTagCode("Name"), 0);
    EXPECT_EQ(gedTagCode(""), 0);
}

TEST(Charset, CodePage437AndWindows1252) {
    std::string s = "\x82\x89\x99\xA4\xE1";  // é ë Ö ñ ß in 437
    oemToAnsi(s);
    EXPECT_EQ(s, "\xE9\xEB\xD6\xF1\xDF");
    // Both functions change the string in place, so this call starts from the converted text and
    // completes the round trip.
    ansiToOem(s);
    EXPECT_EQ(s, "\x82\x89\x99\xA4\xE1");
    // Box drawing has no 1252 form; 1252 letters 437 lacks lose their accent.
    s = "\xC4\xB3";
    oemToAnsi(s);
    EXPECT_EQ(s, "??");
    s = "\xC0\xD5\x8A plain";
    ansiToOem(s);
    EXPECT_EQ(s, "AOS plain");
}

TEST(Charset, AnselDiacriticsComeBeforeTheLetter) {
    EXPECT_EQ(anselToAnsi("Bront\xE8"
                          "e"),
              "Bront\xEB");
    // Three pairs of accent and letter give É, à and ç. The literals are split because E, a and c
    // would be read as more digits of the escapes before them.
    EXPECT_EQ(anselToAnsi("\xE2"
                          "E\xE1"
                          "a\xF0"
                          "c"),
              "\xC9\xE0\xE7");
    EXPECT_EQ(anselToAnsi("\xE5"
                          "a"),
              "a");                                       // macron: no 1252 letter, the bare one
    EXPECT_EQ(anselToAnsi("\xA1\xB2\xCF"), "L\xF8\xDF");  // L with stroke, o with stroke, sharp s
}

TEST(Charset, Utf8IntoWindows1252) {
    EXPECT_EQ(utf8ToAnsi("Bront\xC3\xAB \xE2\x82\xAC"), "Bront\xEB \x80");
    EXPECT_EQ(utf8ToAnsi("e\xCC\x81"), "\xE9");      // combining acute after the letter
    EXPECT_EQ(utf8ToAnsi("\xE4\xB8\xAD x"), "? x");  // no 1252 form
    EXPECT_EQ(utf8ToAnsi("\xC3"), "?");              // cut sequence
    // Each byte of the overlong pair gives its own question mark, whereas a valid character
    // without a 1252 form gives just one.
    EXPECT_EQ(utf8ToAnsi("\xC0\xAF"), "??");         // overlong
}

}  // namespace
