/*
 * Feeds small GEDCOM texts through the whole import and checks what is left in the stored records,
 * in the entries of c, on the status panes and in the message boxes. Individuals are numbered 1,
 * 2, 3 in the order of their INDI records, so expected links are found by counting in the text;
 * record 0 takes the notes made from the header. import() and impged() return 1 for a file taken
 * in and 0 for one refused. Boxes and error reports pile up in the fixture, so tests that import
 * several times clear them before counting again.
 */
#include <chrono>

#include "interchange/ged_support.h"

using namespace kh;

namespace {

using Import = test::GedFixture;

TEST_F(Import, NameSplitterExamples) {
    struct Case {
        const char* value;
        const char *fore, *middle, *sur;
    } cases[] = {
        {"John William /Smith/", "John", "William", "Smith"},
        {"John /Smith/", "John", "?m", "Smith"},
        {"/Smith/", "?", "?m", "Smith"},
        {"John Smith", "John", "Smith", "?"},
        {"John  /Smith/", "John", "?m", "Smith"},  // an empty middle name
        {"Ann /  de la Mare  /", "Ann", "?m", "de la Mare"},
    };
    for (const Case& k : cases) {
        RecordBuffer b;
        PersonRecord r(b);
        // The markers show which fields impname writes: after "John /Smith/" the middle name is
        // still "?m", so a missing part leaves its field as it was. Without slashes there is no
        // surname, and the second word of "John Smith" goes to the middle name.
        r.setForename("?");
        r.setSurname("?");
        r.setMiddle("?m");
        EXPECT_EQ(impname(k.value, r), 1);
        EXPECT_EQ(r.forename(), k.fore) << k.value;
        EXPECT_EQ(r.middle(), k.middle) << k.value;
        EXPECT_EQ(r.surname(), k.sur) << k.value;
    }
    RecordBuffer b;
    PersonRecord r(b);
    // An empty value returns 0, while a name that has only some of its parts still returns 1.
    EXPECT_EQ(impname("", r), 0);
}

TEST_F(Import, HeaderNotesAndCreationStamp) {
    ASSERT_EQ(import(ged({"0 HEAD", "1 SOUR PAF", "2 VERS 2.2", "2 CORP Acme", "1 DATE 1 JAN 1990", "0 @S1@ SUBM",
                          "1 NAME A. Writer", "1 ADDR 1 Road", "2 CONT Town", "1 PHON 123", "1 COMM First",
                          "2 CONT more", "0 TRLR"})),
              1);
    // 123456 is also the first value in the options of the trailer test below: the stamp comes
    // from the caller and not from the header's DATE line.
    EXPECT_EQ(c.lCreated, 123456);
    auto b = record(0);
    // The header's VERS and DATE lines leave no text here. A CONT under ADDR is joined with a
    // space ("1 Road Town"), unlike the CONT under COMM, and an empty line separates the blocks.
    EXPECT_EQ(FamilyRecord(*b).notes(),
              "Source: PAF\r\n\r\nVendor: Acme\r\n\r\nSubmitted by:  A. Writer 1 Road Town\r\n\r\n"
              "Telephone: 123\r\n\r\nFirst\r\nmore");  // CONT: a new line of the note
    // The length is a fixed part of 148 plus the characters of the notes, with nothing added for a
    // terminator. Person records follow the same rule with a fixed part of 464.
    EXPECT_EQ(FamilyRecord(*b).iLength(), 148 + int(FamilyRecord(*b).notes().size()));
}

TEST_F(Import, IndividualTagRows) {
    // One individual carries nearly all the tags, so that the split between fields and notes can
    // be checked in one place. Two more individuals and two other level 0 records follow, to show
    // that their lines do not run into a neighbour's record.
    ASSERT_EQ(import(ged({"0 HEAD",
                          "0 @I1@ INDI",
                          "1 NAME John /Smith/",
                          "1 TITL Sir",
                          "1 SEX M",
                          "1 BIRT",
                          "2 DATE 12 Mar 1890",
                          "2 DATE 1 JAN 1891",
                          "2 PLAC Leeds, Yorkshire, England, UK",
                          "2 SOUR Parish register",
                          "1 CHR",
                          "2 DATE ABT 1890",
                          "1 DEAT",
                          "2 DATE 1950",
                          "2 AGE 59y",
                          "1 BURI",
                          "2 PLAC Kirkstall",
                          "2 CEME St Mary",
                          "1 OCCU Weaver",
                          "1 NATI English",
                          "1 RESI",
                          "2 ADDR 1 Mill Lane",
                          "1 NOTE Kind man",
                          "2 CONT and wise",
                          "1 AGE 12",
                          "1 FAMS @F1@",
                          "1 FAMC @F2@",
                          "1 _UID 123",
                          "2 DATE 1 JAN 2000",
                          "1 EVEN Emigrated",
                          "2 DATE 1920",
                          "2 PLAC Canada",
                          "1 FATH @I2@",
                          "1 MOTH @I9@",
                          "0 @I2@ INDI",
                          "1 SEX female",
                          "0 @I3@ INDI",
                          "1 SEX U",
                          "1 NAME /Brown/",
                          "0 NOTE stray",
                          "1 CONT text",
                          "0 @S1@ SOUR",
                          "1 TITL Book",
                          "0 TRLR"})),
              1);
    // Only INDI records take a number: the stray NOTE and the SOUR record at level 0 do not raise
    // the highest id.
    EXPECT_EQ(c.iMaxId, 3);
    auto b = record(1);
    PersonRecord r(*b);
    EXPECT_EQ(r.iId(), 1);
    EXPECT_EQ(r.wFlags(), 0x17);
    EXPECT_EQ(r.forename(), "John");  // the title does not replace it
    EXPECT_EQ(r.surname(), "Smith");
    EXPECT_EQ(r.cSex(), 'M');
    EXPECT_EQ(r.date(Event::Birth), makeDate(1890, 3, 12));  // the first DATE stays
    // The place field takes 25 characters: "Leeds, Yorkshire, England" is exactly that long, and
    // ", UK" is cut off. The notes below keep the full place.
    EXPECT_EQ(r.place(Event::Birth), "Leeds, Yorkshire, England");

    EXPECT_EQ(r.source(Event::Birth), "Parish register");
    // An approximate date has no day, so DateCirca stands in the day's position, with month 0. The
    // plain year of the death has 0 for both.
    EXPECT_EQ(r.date(Event::Baptism), makeDate(1890, 0, DateCirca));
    EXPECT_EQ(r.date(Event::Death), makeDate(1950, 0, 0));
    // The number is taken from "59y" and the unit dropped. The later "1 AGE 12" stands outside the
    // death event, so it does not replace the age and goes to the notes instead.
    EXPECT_EQ(r.wAge(), 59);
    EXPECT_EQ(r.place(Event::Burial), "Kirkstall");
    EXPECT_EQ(r.occupation(), "Weaver");
    // @I2@ is declared further down than the FATH line that names it, so pointers must resolve
    // forwards as well as backwards.
    EXPECT_EQ(r.iFather(), 2);
    EXPECT_EQ(r.iMother(), 0);  // undeclared identifier
    // The notes hold what no field holds: the name, the baptism, the death
    // and the occupation are in their fields whole; the birth has a second
    // date and a place cut to its field, the burial a cemetery.
    EXPECT_EQ(r.notes(),
              "Sir\r\n\r\nBorn: 12 MAR 18901 JAN 1891 Leeds, Yorkshire, England, UK"
              "\r\n\r\nSource: Parish register\r\n\r\nBuried:  Kirkstall\r\n\r\nCemetery: St Mary"
              "\r\n\r\nNationality: English\r\n\r\nResidence:  1 Mill Lane\r\n\r\nKind man\r\nand wise"
              "\r\n\r\nAGE 12\r\n\r\n_UID 123 1 JAN 2000\r\n\r\nEmigrated 1920 at Canada");
    EXPECT_EQ(r.iLength(), 464 + int(r.notes().size()));
    auto b2 = record(2);
    // A whole word in lower case is understood as well as the single letter, while the "U" of the
    // third individual gives '?'.
    EXPECT_EQ(PersonRecord(*b2).cSex(), 'F');
    // This individual has no NAME line, and the forename reads "?". The third one has a NAME with
    // a surname only and ends up with the same forename.
    EXPECT_EQ(PersonRecord(*b2).forename(), "?");
    auto b3 = record(3);
    EXPECT_EQ(PersonRecord(*b3).cSex(), '?');
    EXPECT_EQ(PersonRecord(*b3).surname(), "Brown");
    EXPECT_EQ(PersonRecord(*b3).forename(), "?");
    EXPECT_EQ(PersonRecord(*b3).notes(), "");  // the name is in its fields; the records after it add nothing
    // The father is held twice, in the stored record and in the entry of c. Both must agree, so
    // both are checked.
    EXPECT_EQ(c.entry(1).iFather, 2);
    EXPECT_EQ(ui.panes[1], "3");
}

TEST_F(Import, NotesAreCutAtTheRecordCapacityAndTheLastIndividualIsStoredWithoutTrailer) {
    std::string text = ged({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/"});
    // 400 notes of 100 characters make 40,000 characters before any separators, more than the
    // notes of one record can hold. The size must then be exactly the limit, and the import still
    // succeeds.
    for (int i = 0; i < 400; ++i) text += "1 NOTE " + std::string(100, char('a' + i % 26)) + "\r\n";
    ASSERT_EQ(import(text), 1);
    EXPECT_EQ(notes(1).size(), kMaxNotesLength);
}

// A file cut short, without its trailer: what was read is imported, and
// the import says that the file may be incomplete and how much was read.
TEST_F(Import, AFileWithoutItsTrailerImportsWithAWarning) {
    const std::string whole = ged({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "0 @I2@ INDI", "1 NAME C /B/", "0 @F1@ FAM",
                                   "1 HUSB @I1@", "1 WIFE @I2@", "0 @I3@ INDI", "1 NAME D /E/", "0 TRLR"});
    bool incomplete = false;
    // The second option points to a flag of the caller's, which the import sets when the trailer
    // is missing. The whole file runs first and must leave the flag false and show no box.
    GedcomImportOptions options{123456, &incomplete};
    ASSERT_EQ(impged(c, write("whole.ged", whole), ui, dates, strings, options), 1);
    EXPECT_FALSE(incomplete);
    EXPECT_TRUE(ui.boxes.empty());
    // Cut in the middle of the third individual's record.
    const std::string cut = whole.substr(0, whole.find("1 NAME D") + 4);
    initkdf(c, false);
    ASSERT_EQ(impged(c, write("cut.ged", cut), ui, dates, strings, options), 1);
    EXPECT_TRUE(incomplete);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The counts take in the record that was cut: three individuals and the one family. The
    // wording does not change with the number, hence "1 families".
    EXPECT_EQ(ui.boxes[0].text,
              "The file ends before its trailer record: it may be incomplete. 3 individuals and 1 families were read.");
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(c.iPersons, 3);
}

TEST_F(Import, Families) {
    // The order of the lines matters in this text: families are worked through as they come, so F1
    // claims the first wife before F3 and F5 name her again, and a CHIL line sees only the HUSB
    // and WIFE lines above it in its family.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @H@ INDI", "1 SEX M", "0 @W1@ INDI", "1 NAME Mary /Brown/", "1 SEX F",
                          "0 @W2@ INDI", "1 NAME Ann /Grey/", "0 @C1@ INDI", "0 @C2@ INDI", "0 @H2@ INDI",
                          "1 NAME Tom /Hill/", "0 @C3@ INDI",
                          // a first family with a full marriage and a divorce source
                          "0 @F1@ FAM", "1 CHIL @C1@", "1 HUSB @H@", "1 WIFE @W1@", "1 MARR", "2 DATE 12 MAR 1890",
                          "2 PLAC Leeds Parish Church of St Peter", "2 SOUR Register of marriages", "1 DIV",
                          "2 SOUR Court", "1 ENGA", "2 DATE 1889", "1 CHIL @C2@", "1 CHIL @NOBODY@",
                          // the man's second wife
                          "0 @F2@ FAM", "1 HUSB @H@", "1 WIFE @W2@",
                          // the first wife's second husband: sentences only
                          "0 @F3@ FAM", "1 HUSB @H2@", "1 WIFE @W1@", "1 MARR", "2 DATE 5 JUN 1900", "2 PLAC York",
                          // only a husband: children get the father and mother 0
                          "0 @F4@ FAM", "1 HUSB @H2@", "1 CHIL @C3@",
                          // the second husband again, no date, place or source
                          "0 @F5@ FAM", "1 HUSB @W2@", "1 WIFE @W1@", "0 TRLR"})),
              1);
    // These are the person numbers, in the order of the INDI lines above: H is 1 and C3 is 7.
    enum { H = 1, W1, W2, C1, C2, H2, C3 };
    auto w1 = record(W1);
    PersonRecord w(*w1);
    // A marriage is stored with the wife: her record names the husband and holds the date, place
    // and source. She has room for one husband, so later marriages of hers can only become
    // sentences in the notes.
    EXPECT_EQ(w.iHusband(), H);
    EXPECT_EQ(w.iWifeSlot(), 1);
    EXPECT_EQ(w.date(Event::Marriage), makeDate(1890, 3, 12));
    // The fields cut what they are given: the place to 25 characters, the source to 15, so
    // "Register of marriages" ends at "mar".
    EXPECT_EQ(w.place(Event::Marriage), "Leeds Parish Church of St");
    EXPECT_EQ(w.source(Event::Marriage), "Register of mar");
    EXPECT_EQ(w.source(Event::Divorce), "Court");
    EXPECT_EQ(w.place(Event::Divorce), "");
    // The marriage's place and source did not fit: the family's text is hers.
    EXPECT_EQ(w.notes(),
              "Married: 12 MAR 1890 Leeds Parish Church of St Peter Source: Register of marriages\r\n\r\n"
              "ENGA DATE 1889\r\n\r\nMarriage to (6) Tom Hill on Jun 5, 1900 at York.");
    // The entry of c repeats the husband and the marriage date of the record.
    EXPECT_EQ(c.entry(W1).dtMarriage, makeDate(1890, 3, 12));
    EXPECT_EQ(c.entry(W1).iHusband, H);
    auto w2 = record(W2);
    // A wife's slot is her place among the husband's wives, so Ann, from the second family, gets
    // 2.
    EXPECT_EQ(PersonRecord(*w2).iWifeSlot(), 2);
    EXPECT_EQ(c.entry(W2).iWifeSlot, 2);
    // For a man the same field is the number of wives linked to him, here Mary and Ann.
    EXPECT_EQ(c.entry(H).iWifeSlot, 2);
    auto h = record(H);
    EXPECT_EQ(PersonRecord(*h).iWifeSlot(), 2);
    auto h2 = record(H2);
    // Tom's marriage lives only in the notes, so he has no linked wife and his slot stays 0. His
    // record gets the same sentence as hers, naming the other partner by number.
    EXPECT_EQ(PersonRecord(*h2).iWifeSlot(), 0);
    EXPECT_EQ(PersonRecord(*h2).notes(), "Marriage to (2) Mary Brown on Jun 5, 1900 at York.");
    // C1 came before HUSB and WIFE: linked to nobody; C2 to both.
    EXPECT_EQ(c.entry(C1).iFather, 0);
    EXPECT_EQ(c.entry(C1).iMother, 0);
    // F1 names its second child after both parents, so the links reach the child's entry and, as
    // checked below, the stored record too.
    EXPECT_EQ(c.entry(C2).iFather, H);
    EXPECT_EQ(c.entry(C2).iMother, W1);
    auto c2 = record(C2);
    EXPECT_EQ(PersonRecord(*c2).iFather(), H);
    EXPECT_EQ(PersonRecord(*c2).iMother(), W1);
    EXPECT_EQ(c.entry(C3).iFather, H2);
    EXPECT_EQ(c.entry(C3).iMother, 0);
    // The text has five FAM records and this pane counts four of them. The test of real files
    // calls the same number "linked".
    EXPECT_EQ(ui.panes[2], "4");
}

TEST_F(Import, FamilyBeforeAnIndividualAndWithoutTrailerIsStillFinished) {
    // Each family is ended by a different kind of record: F1 by an individual, F2 by a source. The
    // HUSB and DATE lines under the source must not reach F2, which would otherwise get husband 1
    // or a marriage date of 1900.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @A@ INDI", "0 @B@ INDI", "0 @F1@ FAM", "1 HUSB @A@", "1 WIFE @B@", "0 @C@ INDI",
                          "0 @D@ INDI", "0 @F2@ FAM", "1 HUSB @C@", "1 WIFE @D@", "1 MARR", "2 PLAC York",
                          "0 @S1@ SOUR", "1 HUSB @A@", "2 DATE 1900"})),
              1);
    EXPECT_EQ(c.entry(2).iHusband, 1);
    EXPECT_EQ(c.entry(1).iWifeSlot, 1);
    EXPECT_EQ(c.entry(4).iHusband, 3);
    // The marriage has a place but no date, and the 1900 under the source is not taken for one, so
    // the date stays 0.
    EXPECT_EQ(c.entry(4).dtMarriage, 0u);
    EXPECT_EQ(c.entry(3).iWifeSlot, 1);
}

TEST_F(Import, IdentifiersOfUpTo255Characters) {
    const std::string id255(255, 'X'), id256(256, 'Y');
    const std::string indi255 = "0 @" + id255 + "@ INDI", fath255 = "1 FATH @" + id255 + "@";
    // The first two identifiers differ only in their last digit, so a comparison that stopped
    // early would take one for the other. The one of 255 characters is the longest allowed.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @I232413791316@ INDI", "0 @I232413791317@ INDI", "1 FATH @I232413791316@",
                          indi255.c_str(), "0 @ABCDEFGH@ INDI", fath255.c_str(), "0 @F1@ FAM", "1 HUSB @I232413791317@",
                          "1 WIFE @"
                          "ABCDEFGH@",
                          "1 CHIL @I232413791316@", "0 TRLR"})),
              1);
    EXPECT_EQ(c.entry(2).iFather, 1);
    EXPECT_EQ(c.entry(4).iFather, 3);
    EXPECT_EQ(c.entry(4).iHusband, 2);
    // The family makes person 2 the father of person 1, who is already the father of person 2. The
    // import stores such a loop as the file gives it; the test is about identifiers only.
    EXPECT_EQ(c.entry(1).iFather, 2);
    EXPECT_EQ(c.entry(1).iMother, 4);
    // Identifiers are compared whole: a longer one that shares the first
    // characters is another identifier.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @ABCDEFGH@ INDI", "0 @X@ INDI", "1 FATH @ABCDEFGHI@", "0 TRLR"})), 1);
    EXPECT_EQ(c.entry(2).iFather, 0);
    // A duplicate identifier names the first record that declares it.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @A@ INDI", "0 @A@ INDI", "0 @X@ INDI", "1 FATH @A@", "0 TRLR"})), 1);
    EXPECT_EQ(c.entry(3).iFather, 1);
    const std::string indi256 = "0 @" + id256 + "@ INDI";
    // One character over the limit refuses the whole file, not just the record, with error 97
    // reported from impindi.
    ASSERT_EQ(import(ged({"0 HEAD", indi256.c_str(), "0 TRLR"})), 0);
    EXPECT_EQ(errors.lastCode(), 97);
    EXPECT_EQ(errors.reports.back().file, "impindi");
    // The text of the error must tell the user the limit itself.
    EXPECT_NE(strings.get(97).find("255"), std::string::npos);
}

// A GEDCOM 7 file: UTF-8 without a CHAR line, with or without a byte-order
// mark; @VOID@ pointers and a record without an identifier name nobody.
TEST_F(Import, Gedcom7) {
    // The VERS 5.5.1 under SOUR is the version of the writing program, and only the 7.0 under GEDC
    // is that of the format. Taking the first one found would miss that the file is UTF-8.
    const std::string body = ged({"0 HEAD",
                                  "1 SOUR X",
                                  "2 VERS 5.5.1",
                                  "1 GEDC",
                                  "2 VERS 7.0",
                                  "0 @I1@ INDI",
                                  "1 NAME Ren\xC3\xA9 /M\xC3\xBCller/",
                                  "1 SEX M",
                                  "1 FAMS @F1@",
                                  "1 FAMC @VOID@",
                                  "0 INDI",
                                  "1 NAME Zo\xC3\xAB /Nobody/",
                                  "0 @I2@ INDI",
                                  "1 NAME J\xC3\xB3zef /\xC5\xA0koda/",
                                  "1 BIRT",
                                  "2 DATE JULIAN 5 MAR 1650",
                                  "0 @I3@ INDI",
                                  "1 NAME Kid /M\xC3\xBCller/",
                                  "0 @F1@ FAM",
                                  "1 HUSB @I1@",
                                  "1 WIFE @VOID@",
                                  "1 CHIL @I3@",
                                  "1 CHIL @VOID@",
                                  "0 @F2@ FAM",
                                  "1 HUSB @VOID@",
                                  "1 WIFE @I2@",
                                  "0 TRLR"});
    for (const std::string& bytes : {body, "\xEF\xBB\xBF" + body}) {
        errors.reports.clear();
        ASSERT_EQ(import(bytes), 1);
        EXPECT_TRUE(errors.reports.empty());
        // The INDI without an identifier still takes number 2, so I2 becomes 3 and I3 becomes 4.
        ASSERT_EQ(c.iMaxId, 4);
        // Names are stored in Windows-1252: the two bytes C3 A9 become the single byte E9.
        EXPECT_EQ(fieldText(c.entry(1).szForename), "Ren\xE9");
        EXPECT_EQ(fieldText(c.entry(1).szSurname), "M\xFCller");
        EXPECT_EQ(fieldText(c.entry(2).szForename), "Zo\xEB");  // imported, though nothing can point to it
        EXPECT_EQ(fieldText(c.entry(3).szForename), "J\xF3zef");
        EXPECT_EQ(fieldText(c.entry(3).szSurname), "\x8Akoda");
        // The word JULIAN is skipped and the date kept as written, without conversion to another
        // calendar.
        EXPECT_EQ(c.entry(3).dtBirth, makeDate(1650, 3, 5));
        // The child gets the father from F1, but @VOID@ in the place of the wife leaves the mother
        // 0.
        EXPECT_EQ(c.entry(4).iFather, 1);
        EXPECT_EQ(c.entry(4).iMother, 0);
        // In both families one partner is @VOID@, so no marriage may be recorded for anybody.
        for (int id = 1; id <= 3; ++id) EXPECT_EQ(c.entry(id).iHusband, 0) << id;
    }
}

TEST_F(Import, RefusedFiles) {
    EXPECT_EQ(import(ged({"0 @I1@ INDI", "0 TRLR"})), 0);  // no header
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kNoHeaderMessage);
    ui.boxes.clear();
    EXPECT_EQ(import(""), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Import file length error");
    EXPECT_EQ(ui.boxes[0].caption, "Kinhaven");
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Stop);
    EXPECT_EQ(impged(c, path("missing.ged"), ui, dates, strings), 0);
    EXPECT_EQ(ui.boxes.back().text, path("missing.ged") + "\n\nCannot open GEDCOM file");

    // More individuals than 16-bit person numbers: refused before anything is stored.
    std::string big = "0 HEAD\r\n";
    // One individual more than kMaxPersonId, so that the limit is passed by the smallest possible
    // step.
    for (int i = 1; i <= kMaxPersonId + 1; ++i) big += "0 @" + std::to_string(i) + "@ INDI\r\n";
    ui.boxes.clear();
    // A marker value: if it is still 7 after the refusal, the import had not begun to write to c.
    c.lCreated = 7;
    EXPECT_EQ(import(big), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("32767"), std::string::npos);
    EXPECT_EQ(c.lCreated, 7);
}

// Given a place for the reason, a refused file is said once, by the caller:
// the reason, and no box of the import's own.
TEST_F(Import, ARefusedFileGivesItsReason) {
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } kRefused[] = {
        {"a letter", "Dear Ann,\r\nthe photographs are in the post.\r\n",
         "The file does not begin with a GEDCOM header (0 HEAD): line 1 reads \"Dear Ann,\"."},
        {"records after blank lines", "\r\n\r\n  \n\r0 @I1@ INDI\r\n0 TRLR\r\n",
         "The file does not begin with a GEDCOM header (0 HEAD): line 5 reads \"0 @I1@ INDI\"."},
        {"a long binary line", std::string("\x01\x02\x1F") + std::string(60, 'x'),
         "The file does not begin with a GEDCOM header (0 HEAD): line 1 reads "
         "\"???xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"."},
        {"empty", "", "The file is empty."},
        {"an identifier too long", "0 HEAD\r\n0 @" + std::string(256, 'I') + "@ INDI\r\n0 TRLR\r\n",
         "A GEDCOM identifier is longer than 255 characters. The file cannot be imported."},
    };
    for (const auto& k : kRefused) {
        SCOPED_TRACE(k.what);
        ui.boxes.clear();
        errors.reports.clear();
        std::string why;
        GedcomImportOptions options;
        // Setting pWhy moves the whole report to the caller. Even the identifier that is too long,
        // which is reported as error 97 without it, leaves errors.reports empty here.
        options.pWhy = &why;
        EXPECT_EQ(impged(c, write("refused.ged", k.bytes), ui, dates, strings, options), 0);
        EXPECT_EQ(why, k.why);
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_TRUE(errors.reports.empty());
    }
    std::string why;
    GedcomImportOptions options;
    options.pWhy = &why;
    EXPECT_EQ(impged(c, path("missing.ged"), ui, dates, strings, options), 0);
    EXPECT_EQ(why, "The file cannot be opened.");
    std::string text = ged({"0 HEAD", "0 @I1@ INDI"});
    // 3000 lines of 40 bytes make 120,000 bytes, enough for the file to need more than one block.
    for (int i = 0; i < 3000; ++i) text += "1 NOTE some text to make the file long\r\n";
    const std::string p = write("long.ged", text + "0 TRLR\r\n");
    files.failRead = 3;
    EXPECT_EQ(impged(c, p, ui, dates, strings, options), 0);
    // why still held the reason of the missing file, so this also shows that a new call replaces
    // the old text.
    EXPECT_EQ(why, "The file cannot be read.");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Import, AReadErrorFailsTheImport) {
    std::string text = ged({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/"});
    for (int i = 0; i < 3000; ++i) text += "1 NOTE some text to make the file long\r\n";
    std::string p = write("long.ged", text + "0 TRLR\r\n");
    // The file is read once, in blocks: a failure in its second block.
    files.failRead = 3;
    // Without options the failure is shown in a box of the import's own.
    EXPECT_EQ(impged(c, p, ui, dates, strings), 0);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Cannot read GEDCOM file");
    EXPECT_EQ(c.iMaxId, 0);  // nothing was stored
}

TEST_F(Import, CharacterSetsOfTheHeader) {
    // The cases spell the same name, René Brontë, in different encodings, so one expected result
    // serves them all. With neither a CHAR line nor a mark, the bytes are read as IBMPC, where 82
    // is é and 89 is ë.
    struct Case {
        std::string bytes;
        const char* name;
    } cases[] = {
        {ged({"0 HEAD", "1 CHAR UTF-8", "0 @I@ INDI", "1 NAME Ren\xC3\xA9 /Bront\xC3\xAB/"}), "UTF-8"},
        {"\xEF\xBB\xBF" + ged({"0 HEAD", "0 @I@ INDI", "1 NAME Ren\xC3\xA9 /Bront\xC3\xAB/"}), "UTF-8 mark"},
        {ged({"0 HEAD", "1 CHAR ANSI", "0 @I@ INDI", "1 NAME Ren\xE9 /Bront\xEB/"}), "ANSI"},
        {ged({"0 HEAD", "1 CHAR ANSEL", "0 @I@ INDI",
              "1 NAME Ren\xE2"
              "e /Bront\xE8"
              "e/"}),
         "ANSEL"},
        {ged({"0 HEAD", "1 CHAR IBMPC", "0 @I@ INDI", "1 NAME Ren\x82 /Bront\x89/"}), "IBMPC"},
        {ged({"0 HEAD", "0 @I@ INDI", "1 NAME Ren\x82 /Bront\x89/"}), "none"},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(import(k.bytes), 1) << k.name;
        auto b = record(1);
        EXPECT_EQ(PersonRecord(*b).forename(), "Ren\xE9") << k.name;
        EXPECT_EQ(PersonRecord(*b).surname(), "Bront\xEB") << k.name;
    }
    std::string be = "\xFE\xFF";
    for (char16_t u :
         std::u16string(u"0 HEAD\r\n1 CHAR UNICODE\r\n0 @I@ INDI\r\n1 NAME Ren\u00e9 /\u0141\u00f3d\u017a/\r\n"))
        be += {char(u >> 8), char(u & 0xFF)};
    ASSERT_EQ(import(be), 1);
    auto b = record(1);
    EXPECT_EQ(PersonRecord(*b).forename(), "Ren\xE9");
    // Only ó has a 1252 form and keeps its accent. The literal is split because d is a hexadecimal
    // digit and would otherwise be read as part of the escape.
    EXPECT_EQ(PersonRecord(*b).surname(),
              "L\xF3"
              "dz");  // base letters for what 1252 lacks
}

#ifdef KH_TEST_DATA
TEST_F(Import, RealFilesFromOtherPrograms) {
    struct Case {
        const char* file;
        int persons;
        int linked;
        int id;
        const char* forename;
        const char* surname;
    } cases[] = {
        {"bronte.ged", 14, 4, 1, "Patrick", "Bront\xEB"},
        {"kennedy.ged", 208, 71, 1, "Joseph", "Kennedy"},
        {"royal92.ged", 3010, 1138, 1, "Victoria", "Hanover"},
    };
    for (const Case& k : cases) {
        std::string p = std::string(KH_TEST_DATA) + "/gedcom/" + k.file;
        // Skipping leaves the whole test, so files later in the table are not tried either.
        if (!std::filesystem::exists(p))
            GTEST_SKIP() << p << " is missing: the sample GEDCOM files of tests/data/gedcom";
        // The counter adds up over imports, and the limit below is for one file.
        ui.infoCalls = 0;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(impged(c, p, ui, dates, strings), 1) << k.file;
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(c.iMaxId, k.persons) << k.file;
        // The counts end complete, shown at most twice every 50 ms on the way.
        EXPECT_EQ(ui.panes[1], std::to_string(k.persons)) << k.file;
        EXPECT_EQ(ui.panes[2], std::to_string(k.linked)) << k.file;
        // An import of 120 ms may make 12 calls: 120 / 50 is 2 in whole numbers, plus 1 is 3,
        // times 2 is 6, plus 6 for calls outside the timed updates.
        EXPECT_LE(ui.infoCalls, 2 * (took.count() / 50 + 1) + 6) << k.file;
        EXPECT_EQ(fieldText(c.entry(k.id).szForename), k.forename) << k.file;
        EXPECT_EQ(fieldText(c.entry(k.id).szSurname), k.surname) << k.file;
        // Emptied so that the next file cannot pass on a count left by this one.
        ui.panes[2].clear();
    }
}
#endif

}  // namespace
