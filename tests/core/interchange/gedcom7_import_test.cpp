// What the import reads of GEDCOM 7.0 beyond GEDCOM 5, each rule on the
// smallest file that shows it.
#include <functional>

#include "interchange/ged_support.h"

using namespace kh;

namespace {

// Checks the GEDCOM 7.0 import by wrapping a few lines in a complete file and comparing the
// records it leaves. importVersion() puts the header, shared notes and sources before the given
// lines and hands the text to import(); person() adds one individual, read back as record 1. Most
// tests walk a table with an import per row, and record 0 supplies the family's notes. The HTML
// and age conversions are also called directly, without a file. Giving 5.5.1 as the version shows
// how the same lines read under GEDCOM 5.
struct Import7 : test::GedFixture {
    // A file of the given version: the header, two shared notes and two
    // sources (before the individuals, where the header pass reads), then
    // the lines.
    int16_t importVersion(const char* version, const std::vector<std::string>& body) {
        std::string text =
            ged({"0 HEAD", "1 GEDC"}) + "2 VERS " + version + "\r\n" +
            ged({"1 SCHMA", "2 TAG _MILT https://example.org/milt", "0 @N1@ SNOTE Shared text", "1 CONT second line",
                 "1 LANG en", "0 @N2@ SNOTE <p>One &amp; two</p><p>three</p>", "1 MIME text/html", "0 @S1@ SOUR",
                 "1 TITL Parish register of St Peter, Leeds", "1 ABBR Leeds PR", "0 @S2@ SOUR", "1 TITL Census 1851"});
        // The body lines come without line ends; they follow the header and shared records, so a
        // body cannot add anything under HEAD.
        for (const std::string& l : body) text += l + "\r\n";
        return import(text + "0 TRLR\r\n");
    }
    // One person, Ann Lee, with the given lines.
    int16_t person(const char* version, std::initializer_list<const char*> lines) {
        std::vector<std::string> body = {"0 @I1@ INDI", "1 NAME Ann /Lee/"};
        body.insert(body.end(), lines.begin(), lines.end());
        return importVersion(version, body);
    }
};

TEST_F(Import7, TheRulesForAPerson) {
    using Check = std::function<void(const PersonRecord&)>;
    // For rows where the notes are the whole result.
    const Check none = [](const PersonRecord&) {};
    struct Case {
        // An initializer_list does not own its strings: the rows are good only while the cases
        // array is in scope.
        std::initializer_list<const char*> lines;
        // Compared as a whole, so a row must give everything the import leaves in the notes, and
        // "" states that nothing is left over.
        std::string notes;
        Check check;
    } cases[] =
        {
            {{"1 SNOTE @N1@"}, "Shared text\r\nsecond line", none},
            {{"1 SNOTE @N2@"}, "One & two\r\nthree", none},
            // @VOID@ points to nobody and to no note.
            {{"1 SNOTE @VOID@", "1 FAMC @VOID@", "1 FAMS @VOID@"},
             "",
             [](const PersonRecord& r) {
        // 0 is the number for no parent.
        EXPECT_EQ(r.iFather(), 0);
        EXPECT_EQ(r.iMother(), 0);
             }},
            {{"1 NOTE <b>Bold</b> &lt;tag&gt; &quot;q&quot; &#233;t&#xE9;<br>next", "2 CONT <p>para</p>",
              "2 MIME text/html"},
             "Bold <tag> \"q\" \xE9t\xE9\r\nnext\r\npara",
             none},
            {{"1 NOTE <b>kept</b> &amp;", "2 MIME text/plain"}, "<b>kept</b> &amp;", none},
            {{"1 BIRT", "2 DATE 5 MAR 1850", "3 PHRASE The fifth of March"},
             "Born: 5 MAR 1850 (The fifth of March)",
             [](const PersonRecord& r) { EXPECT_EQ(r.date(Event::Birth), makeDate(1850, 3, 5)); }},
            {{"1 DEAT", "2 DATE", "3 PHRASE During the war", "2 PLAC Ypres"},
             "Died: (During the war) Ypres",
             [](const PersonRecord& r) {
        // A phrase without a date stores no date, yet the place under the same event still reaches
        // its own field.
        EXPECT_EQ(r.date(Event::Death), 0u);
        EXPECT_EQ(r.place(Event::Death), "Ypres");
             }},
      {{"1 UID 0ea1-77", "1 EXID 4567", "2 TYPE https://example.org/ids"},
       "Unique ID: 0ea1-77\r\n\r\nExternal ID: 4567 (https://example.org/ids)",
       none},
      {{"1 SEX X"}, "Sex: X", [](const PersonRecord& r) { EXPECT_EQ(r.cSex(), '?'); }},
      {{"1 SEX U"}, "", [](const PersonRecord& r) { EXPECT_EQ(r.cSex(), '?'); }},
      {{"1 DEAT", "2 AGE > 25y 3m"}, "Died:  aged > 25y 3m", [](const PersonRecord& r) { EXPECT_EQ(r.wAge(), 25); }},
      {{"1 DEAT", "2 AGE 0y 6m 2w 3d"},
       "Died:  aged 0y 6m 2w 3d",
       [](const PersonRecord& r) { EXPECT_EQ(r.wAge(), 6 | ('m' << 8)); }},
      // A citation gives the source's short title, else its title.
        {{"1 BIRT", "2 DATE 1850", "2 SOUR @S1@", "3 PAGE p. 12", "1 BURI", "2 SOUR @S2@"},
         "Born: 1850\r\n\r\nSource: Leeds PR PAGE p. 12",
         [](const PersonRecord& r) {
        // @S1@ has an ABBR and so gives "Leeds PR"; @S2@ has only a TITL. The burial adds nothing
        // to the notes, while the birth's PAGE text is kept there with its event.
        EXPECT_EQ(r.source(Event::Birth), "Leeds PR");
        EXPECT_EQ(r.source(Event::Burial), "Census 1851");
         }},
        // Our own export's form reads whole.
        {{"1 DEAT", "2 AGE 45y"}, "", [](const PersonRecord& r) { EXPECT_EQ(r.wAge(), 45); }},
        };
    for (const Case& k : cases) {
        // Not only a failure message: the check of the shared note below searches this printed
        // form for the pointer.
        const std::string what = ::testing::PrintToString(std::vector<std::string>(k.lines.begin(), k.lines.end()));
        ASSERT_EQ(person("7.0", k.lines), 1) << what;
        auto b = record(1);
        PersonRecord r(*b);
        EXPECT_EQ(r.notes(), k.notes) << what;
        // The name must come through unchanged whatever lines follow it.
        EXPECT_EQ(r.forename() + " " + r.surname(), "Ann Lee") << what;
        k.check(r);
        // A shared note is in the notes of those who point to it, else in the family's.
        const bool pointed = what.find("SNOTE @N1@") != std::string::npos;
        // "second line" occurs only in @N1@, so it marks where that note went. A row pointing to
        // @N2@ or @VOID@ still leaves @N1@ with the family.
        EXPECT_EQ(FamilyRecord(*record(0)).notes().find("second line") != std::string::npos, !pointed) << what;
    }
}

// Blanks between block tags do not add lines, so "</p>\r\n<p>" gives one break, while two br tags
// in a row keep an empty line. What is not a complete tag or a known entity stays as written:
// "c<d", "&amp" without its semicolon, and "&EACUTE;", since entity names are case sensitive.
TEST(HtmlToText, TagsEntitiesAndLineBreaks) {
    struct Case {
        const char *html, *text;
    } cases[] = {
        {"<p>One</p>\r\n<p>Two</p>", "One\r\nTwo"},
        {"a<br>b<br/><br />c", "a\r\nb\r\n\r\nc"},
        {"  lots   of\r\n  blanks  ", "lots of blanks"},
        {"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;", "&<>\"'ABC"},
        {"&unknown; & &#; &amp", "&unknown; & &#; &amp"},
        {"a < b and c<d", "a < b and c<d"},
        {"<div>x</div><ul><li>one</li><li>two</li></ul>", "x\r\none\r\ntwo"},
        {"<!-- a comment -->kept<script>var x = '<p>';</script><style>p {}</style>", "kept"},
        {"<a href=\"https://example.org/?a=1&amp;b=2\">link</a> text", "link text"},
        {"&#8364; &#x41F;", "\x80 ?"},  // the euro sign is in Windows-1252, a Cyrillic letter is not
        {"caf\xE9 &eacute; &Eacute;&szlig;&yuml;&mdash;&hellip;&copy;&nbsp;x",
         "caf\xE9 \xE9 \xC9\xDF\xFF\x97\x85\xA9 x"},
        {"&Eacute &EACUTE; &eacute", "&Eacute &EACUTE; &eacute"},
    };
    for (const Case& k : cases) EXPECT_EQ(htmlToText(k.html), k.text) << k.html;
    // The optional second argument counts characters that Windows-1252 lacks. The Cyrillic letter
    // has no substitute, becomes "?" and counts as missing.
    Replacements count;
    htmlToText("&#x41F;&#x0107;", &count);
    EXPECT_EQ(count.missing, 1u);
    EXPECT_EQ(count.base, 1u);  // c with acute becomes c
}

// An age packs its number in the low byte and a unit letter in the high byte, with no letter for
// years. "1y 6m" is 12 + 6 = 18 months and "2w 3d" is 14 + 3 = 17 days. A number above 255 needs a
// coarser unit: 25 * 12 + 3 = 303 months falls back to 25 years, and 300 days to 300 / 7 = 42
// whole weeks. A zero month part, as in "2y 0m", leaves plain years.
TEST(AgeParts, TheFinestUnitThatHoldsTheAge) {
    struct Case {
        const char* text;
        int age;  // 0: none
    } cases[] = {
        {"< 8y", 8},
        {"> 25y 3m", 25},  // 303 months do not fit: the years
        {"1y 6m", 18 | ('m' << 8)},
        {"2y 0m", 2},
        {"0y 6m 2w 3d", 6 | ('m' << 8)},
        {"2w 3d", 17 | ('d' << 8)},
        {"3w", 3 | ('w' << 8)},
        {"300d", 42 | ('w' << 8)},
        {"0y", 0},
        {"0d", 0},
        {"", 0},
        {">", 0},
        {"25", 0},
        {"25 y", 0},
        {"5q", 0},
        {"CHILD", 0},
    };
    for (const Case& k : cases) {
        uint16_t age = 0;
        // The return value tells whether an age was found. Zero ages, a bare number, a blank
        // before the unit and words are all refused.
        EXPECT_EQ(readAgeParts(k.text, age), k.age != 0) << k.text;
        if (k.age) {
            EXPECT_EQ(age, k.age) << k.text;
        }
    }
}

// The calendar words read as the GEDCOM 5 escapes: a GEDCOM 7 file gives
// the same date as the escape in a GEDCOM 5 file; BCE gives no date, as BC.
TEST_F(Import7, DatesReadAsTheirGedcom5Forms) {
    struct Case {
        const char *seven, *five;
        // 0 where the import stores no date; a month of 0 with DateCirca stands for an approximate
        // year.
        DateValue date;
        bool julian;
    } cases[] = {
        {"JULIAN 5 MAR 1650", "@#DJULIAN@ 5 MAR 1650", makeDate(1650, 3, 5), true},
        {"ABT JULIAN 1650", "ABT @#DJULIAN@ 1650", makeDate(1650, 0, DateCirca), true},
        {"GREGORIAN 12 JUN 1850", "@#DGREGORIAN@ 12 JUN 1850", makeDate(1850, 6, 12), false},
        {"FRENCH_R 1 VEND 12", "@#DFRENCH R@ 1 VEND 12", 0, false},
        {"HEBREW 1 TSH 5600", "@#DHEBREW@ 1 TSH 5600", 0, false},
        {"44 BCE", "44 BC", 0, false},
        {"15 MAR 44 BCE", "15 MAR 44 B.C.", 0, false},
        {"ABT 100 BCE", "ABT 100 BC", 0, false},
        {"BET 10 BCE AND 5", "BET 10 BC AND 5", 0, false},
        {"JULIAN 44 BCE", "@#DJULIAN@ 44 BC", 0, false},
    };
    for (const Case& k : cases) {
        for (const char* version : {"7.0", "5.5.1"}) {
            const bool seven = version[0] == '7';
            const std::string value = seven ? k.seven : k.five;
            // The joined string is a temporary that lives to the end of this statement; person()
            // copies the lines before it returns, so the pointer is not used later.
            ASSERT_EQ(person(version, {"1 BIRT", ("2 DATE " + value).c_str()}), 1) << value;
            auto b = record(1);
            PersonRecord r(*b);
            EXPECT_EQ(r.date(Event::Birth), k.date) << value;
            EXPECT_EQ(r.julian(Event::Birth), k.julian) << value;
            // A date not stored keeps its text in the notes.
            if (!k.date) {
                // A value that begins with "@" is searched for without that first character:
                // "@#DJULIAN@ 44 BC" is looked up as "#DJULIAN@ 44 BC".
                EXPECT_NE(r.notes().find(value.substr(value[0] == '@' ? 1 : 0)), std::string::npos) << value;
            }
            // A 7.0 date that is stored must leave no text behind; the notes of the GEDCOM 5 form
            // are not compared here.
            if (k.date && seven) {
                EXPECT_EQ(r.notes(), "") << value;
            }
        }
    }
}

// Record numbers follow the order of the individuals: Tom 1, Ann 2, Kid 3, May 4. The first family
// has Ann with Kid and no husband, the second Tom with May.
TEST_F(Import7, TheRulesForAFamily) {
    ASSERT_EQ(
        importVersion(
            "7.0", {"0 @I1@ INDI", "1 NAME Tom /Lee/", "1 SEX M", "0 @I2@ INDI", "1 NAME Ann /Ray/", "1 SEX F",
                    "0 @I3@ INDI", "1 NAME Kid /Ray/", "0 @I4@ INDI", "1 NAME May /Fox/", "1 SEX F",
                    // No husband, a child of nobody.
                    "0 @F1@ FAM", "1 HUSB @VOID@", "1 WIFE @I2@", "1 CHIL @I3@", "1 CHIL @VOID@", "1 SNOTE @N1@",
                    "0 @F2@ FAM", "1 HUSB @I1@", "1 WIFE @I4@", "1 MARR", "2 DATE 5 MAR 1850", "3 PHRASE In the spring",
                    "2 SOUR @S2@", "1 DIV", "2 DATE", "3 PHRASE After the war", "1 NOTE <i>Happy</i> &amp; well",
                    "2 MIME text/html", "1 UID f-2", "1 EXID 99", "2 TYPE https://example.org", "1 SNOTE @VOID@"}),
        1);
    EXPECT_EQ(c.entry(3).iMother, 2);
    // A husband of @VOID@ leaves 0 both as the child's father and as the wife's husband.
    EXPECT_EQ(c.entry(3).iFather, 0);
    EXPECT_EQ(c.entry(2).iHusband, 0);
    // The family's shared note goes to the wife's record.
    EXPECT_EQ(notes(2), "Shared text\r\nsecond line");
    EXPECT_EQ(c.entry(4).iHusband, 1);
    // With both partners present, the marriage, the divorce and the family's notes are still read
    // from the wife's record.
    auto b = record(4);
    EXPECT_EQ(PersonRecord(*b).date(Event::Marriage), makeDate(1850, 3, 5));
    EXPECT_EQ(PersonRecord(*b).date(Event::Divorce), 0u);
    EXPECT_EQ(PersonRecord(*b).source(Event::Marriage), "Census 1851");
    // The marriage's date and source are repeated here although both have fields, because the
    // phrase keeps the whole event in the notes. Entries are separated by an empty line.
    EXPECT_EQ(
        PersonRecord(*b).notes(),
        "Married: 5 MAR 1850 (In the spring) Source: Census 1851\r\n\r\nDivorced: (After the war)\r\n\r\nHappy & well\r\n\r\n"
        "Unique ID: f-2\r\n\r\nExternal ID: 99 (https://example.org)");
    // The husband's record gets no second copy.
    EXPECT_EQ(notes(1), "");
}

TEST_F(Import7, TheHeaderNotes) {
    ASSERT_EQ(importVersion("7.0", {"0 @S1@ SUBM", "1 NAME A. Writer", "0 @I1@ INDI", "1 NAME Ann /Lee/"}), 1);
    // Shared notes that nobody points to are the family's.
    EXPECT_EQ(FamilyRecord(*record(0)).notes(),
              "Submitted by:  A. Writer\r\n\r\nShared text\r\nsecond line\r\n\r\nOne & two\r\nthree");
    // Written out in full because these notes belong under HEAD, which importVersion() has already
    // closed before its body begins.
    const std::string text =
        ged({"0 HEAD", "1 GEDC", "2 VERS 7.0", "1 NOTE <p>File &amp; notes</p>", "2 CONT <p>more</p>",
             "2 MIME text/html", "1 SNOTE @N1@", "1 SCHMA", "2 TAG _MILT https://example.org/milt",
             "0 @N1@ SNOTE Shared text", "1 CONT second line", "0 @I1@ INDI", "1 NAME Ann /Lee/", "0 TRLR"});
    ASSERT_EQ(import(text), 1);
    // The header points to @N1@, and its text appears once: it is not added again as a note that
    // nobody points to.
    EXPECT_EQ(FamilyRecord(*record(0)).notes(), "File & notes\r\nmore\r\n\r\nShared text\r\nsecond line");
}

// Extension tags go to the notes as in GEDCOM 5, and a GEDCOM 5 file reads
// none of GEDCOM 7's structures.
TEST_F(Import7, WhatAGedcom5FileReadsAsBefore) {
    const std::initializer_list<const char*> lines = {"1 _MILT Served", "2 DATE 1916", "2 _UNIT Third", "1 _UID 1234"};
    ASSERT_EQ(person("7.0", lines), 1);
    // Kept as a string because the next import puts its own person in record 1.
    const std::string seven = notes(1);
    ASSERT_EQ(person("5.5.1", lines), 1);
    EXPECT_EQ(notes(1), seven);
    // Lines below an extension tag are joined to it with blanks. DATE gives only its value, while
    // _UNIT keeps its tag.
    EXPECT_EQ(seven, "_MILT Served 1916 _UNIT Third\r\n\r\n_UID 1234");

    // Under 5.5.1 SEX X adds no note, UID keeps its raw tag in place of "Unique ID:", and the HTML
    // is left as written with MIME as plain text.
    ASSERT_EQ(person("5.5.1", {"1 SEX X", "1 UID 0ea1", "1 DEAT", "2 AGE < 8y", "1 NOTE <b>x</b>", "2 MIME text/html"}),
              1);
    auto b = record(1);
    // As a 7.0 age "< 8y" would give 8; here no age is stored and the text stays in the notes.
    EXPECT_EQ(PersonRecord(*b).wAge(), 0);
    EXPECT_EQ(PersonRecord(*b).notes(), "UID 0ea1\r\n\r\nDied:  aged < 8y\r\n\r\n<b>x</b> MIME text/html");
}

}  // namespace
