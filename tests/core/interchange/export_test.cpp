/*
 * Builds small families in a test fixture, exports them as GEDCOM or CSV through a file system
 * that can be made to fail, and compares the written text with what is expected. Persons get their
 * numbers in the order in which they are added, and the expected lines and many parent and husband
 * links rely on those numbers. An import replaces the family held by the fixture, so data to be
 * compared is copied first, and loops over such cases call SetUp again. The CSV tests share the
 * fixture but have no import to read with, so some of their rows go through a small parser defined
 * here.
 */
#include <algorithm>

#include "interchange/ged_support.h"

using namespace kh;

namespace {

// Record 0 has to be on disk before a test adds persons or exports, so SetUp writes one without
// notes. Tests that loop over cases call SetUp themselves to begin again with number 1.
struct Export : test::GedFixture {
    GedcomExportSettings settings;
    void SetUp() override {
        test::GedFixture::SetUp();
        // A fixed day keeps the header line "1 DATE 5 Jan 1995" the same on whatever day the tests
        // run.
        settings.today = {1995, 1, 5};
        settings.szSubmitter = "A. Writer";
        auto b = newRecordBuffer();
        FamilyRecord(*b).setLengthFromNotes(147);
        ASSERT_EQ(writekdf(c, *b, 0), 1);
    }
    // The arguments of add, with defaults so that a test names just the fields it cares about.
    // Designated initializers have to follow the order of declaration, which is why .place comes
    // after .age and .marPlace last. The pointers are borrowed and must stay valid until add
    // returns.
    struct P {
        const char *fore = "", *middle = "", *sur = "";
        char sex = 'M';
        int mother = 0, father = 0, husband = 0, slot = 0;
        // A value of 0 means no date, and the export then writes no DATE line for the event.
        DateValue birth = 0, marriage = 0, death = 0;
        // The low byte is the number and the high byte the letter of its unit, or 0 for a plain
        // number: 45 is written as "45", and 'm' << 8 | 3 as "3m".
        uint16_t age = 0;
        const char *place = "", *source = "", *occupation = "", *notes = "", *marPlace = "";
    };
    // Takes the next free number, writes the person's record under it and then fills the table
    // entry from the same buffer, so that record and table agree. The checks are EXPECT and not
    // ASSERT because a fatal assertion needs a function that returns void; after a failure the
    // number is still returned.
    int add(const P& p) {
        int id = newtabid(c);
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setWFlags(PF_PLACED);
        r.setForename(p.fore);
        r.setMiddle(p.middle);
        r.setSurname(p.sur);
        r.setCSex(p.sex);
        r.setIMother(int16_t(p.mother));
        r.setIFather(int16_t(p.father));
        r.setIHusband(int16_t(p.husband));
        r.setIWifeSlot(int16_t(p.slot));
        r.setDate(Event::Birth, p.birth);
        r.setPlace(Event::Birth, p.place);
        r.setSource(Event::Birth, p.source);
        r.setDate(Event::Marriage, p.marriage);
        r.setPlace(Event::Marriage, p.marPlace);
        r.setDate(Event::Death, p.death);
        r.setWAge(p.age);
        r.setOccupation(p.occupation);
        r.setNotes(p.notes);
        // The length follows from the notes, so this comes after setNotes and before the record is
        // written.
        r.setLengthFromNotes(464);
        EXPECT_EQ(writekdf(c, *b, id), 1);
        EXPECT_EQ(settabid(c, *b, id, true), 1);
        return id;
    }
    // Writes to out.ged each time, replacing the previous export. Tests rely on the name: they
    // import path("out.ged") afterwards to read back what was just written.
    std::vector<std::string> exportLines() {
        std::string p = path("out.ged");
        EXPECT_EQ(expged(c, p, ports(), settings), 1);
        return lines(read(p));
    }
    // Gives the record that begins with exactly this level 0 line, that line included, up to the
    // next level 0 line. The result is empty when no such record exists, which is how tests check
    // that a person or family was left out.
    static std::vector<std::string> section(const std::vector<std::string>& all, const std::string& first) {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& l : all) {
            // Each level 0 line decides anew whether the lines from here on belong to the wanted
            // record, so a following record switches the copying off again.
            if (l.rfind("0 ", 0) == 0) in = l == first;
            if (in) out.push_back(l);
        }
        return out;
    }
};

TEST_F(Export, EmptyCollectionGivesHeaderAndTrailerOnly) {
    // The file is compared as one string and not by lines, so that the CRLF endings and the
    // absence of any further line are checked too.
    std::string p = path("out.ged");
    ASSERT_EQ(expged(c, p, ports(), settings), 1);
    std::string text = read(p);
    EXPECT_EQ(text, "0 HEAD\r\n1 SOUR Kinhaven\r\n2 VERS v1.4\r\n2 CORP Quillbrook\r\n3 ADDR " +
                        settings.szMakerAddress +
                        "\r\n1 CHAR IBMPC\r\n1 DEST PAF\r\n1 DATE 5 Jan 1995\r\n1 LANG ENGLISH\r\n0 @S1@ SUBM\r\n"
                        "1 NAME A. Writer\r\n0 TRLR\r\n");
}

// Each line of the notes is a NOTE or CONT line; a long line goes on in CONC
// lines cut inside a word, and the import gives the notes back exactly.
TEST_F(Export, NotesAreWrittenLineByLineAndReadBackExactly) {
    // Gives "word0 word1 ... word14 end", 98 characters, which is more than one line holds and so
    // has to be continued at least once.
    std::string words;
    for (int i = 0; i < 15; ++i) words += "word" + std::to_string(i) + " ";
    words += "end";
    // A line may have 78 characters. "1 NOTE " takes 7 of them and leaves 71 for text, so 71
    // letters fit on one line while 72 leave a single z for a CONC line. The word of 75 letters
    // cannot fit whole on any line and has to be cut inside.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;  // the note lines, when given
    } cases[] = {
        {"a tail of exactly 72 characters", std::string(61, 'a') + " 20:32:4", {}},
        {"72 characters, one word", std::string(72, 'z'), {"1 NOTE " + std::string(71, 'z'), "2 CONC z"}},
        {"71 characters", std::string(71, 'y'), {"1 NOTE " + std::string(71, 'y')}},
        {"paragraphs",
         "First line.\r\n\r\nSecond paragraph.\r\nThird line.",
         {"1 NOTE First line.", "2 CONT", "2 CONT Second paragraph.", "2 CONT Third line."}},
        {"words", words, {}},
        {"at-signs", "Mail ann@example.org or @home", {"1 NOTE Mail ann@@example.org or @@home"}},
        {"a word of 75 characters", "x " + std::string(75, 'q') + " end", {}},
    };
    for (const Case& k : cases) {
        // The import at the end of the previous case left its person in the family. Without a
        // fresh start the new person would become I2, and the section of I1 would show old data.
        SetUp();
        add({.fore = "A", .sur = "B", .notes = k.text.c_str()});
        auto indi = section(exportLines(), "0 @I1@ INDI");
        std::vector<std::string> note;
        // Keeps the note lines in file order, so that the vector can be compared with the expected
        // one and each line checked for its form.
        for (const std::string& l : indi)
            if (l.rfind("1 NOTE", 0) == 0 || l.rfind("2 CONT", 0) == 0 || l.rfind("2 CONC", 0) == 0) note.push_back(l);
        if (!k.lines.empty()) {
            EXPECT_EQ(note, k.lines) << k.what;
        }
        // These rules hold for each case, also for those without expected lines. A cut may leave
        // no blank at the end of a line or at the start of the next, where a reader that trims
        // blanks would join two words.
        for (const std::string& l : note) {
            EXPECT_LE(l.size(), 78u) << k.what << ": " << l;
            if (l.rfind("2 CONC", 0) == 0) {
                // The tag and its blank, "2 CONC ", fill positions 0 to 6, so position 7 is the
                // first character of the continued text.
                EXPECT_NE(l[7], ' ') << k.what << ": " << l;
            }
            // An empty note line is written as "2 CONT" without a blank after the tag, so it
            // passes as well.
            EXPECT_NE(l.back(), ' ') << k.what << ": " << l;
        }
        // The import undoes the doubled at-signs and joins the CONC lines, so the notes must equal
        // the original text and not the exported form.
        ASSERT_EQ(impged(c, path("out.ged"), ui, dates, strings), 1);
        EXPECT_EQ(notes(1), k.text) << k.what;
    }
}

TEST_F(Export, IndividualsAndFamilies) {
    // John becomes 1, Mary 2, Kid 3, Eve 4, U1 5, S1 6, U2 7, Gone 8 and O 9. The families follow
    // from the links: F1 is the married couple 1 and 2, F2 the unmarried parents 1 and 4, and F3
    // Eve alone with S1.
    int h = add(
        {.fore = "John", .sur = "Smith", .slot = 1, .death = makeDate(1900, 3, 5), .age = 45, .occupation = "Weaver"});
    int w = add({.fore = "Mary",
                 .middle = "Ann",
                 .sur = "Brown",
                 .sex = 'F',
                 .husband = 1,
                 .slot = 1,
                 .marriage = makeDate(1850, 6, 12),
                 .marPlace = "Leeds"});
    // A year with month 0 and day 0 is written as the bare year, here "2 DATE 1851".
    int k1 = add({.fore = "Kid",
                  .sur = "Smith",
                  .mother = 2,
                  .father = 1,
                  .death = makeDate(1851, 0, 0),
                  .age = uint16_t('m' << 8 | 3)});
    int lone = add({.fore = "Eve", .sur = "Free", .sex = 'F'});
    int u1 = add({.fore = "U1", .sur = "Free", .mother = lone, .father = h});
    int s1 = add({.fore = "S1", .sur = "Free", .mother = lone});
    int u2 = add({.fore = "U2", .sur = "Free", .mother = lone, .father = h});
    int gone = add({.fore = "Gone", .sur = "X", .mother = 2, .father = 1});
    // The flag is set in the table entry and the record on disk stays as it was, so the export has
    // to take deletion from the table. Number 8 then stays unused in the file.
    c.entry(gone).wFlags |= PF_DELETED;
    // His father is the deleted person. The section expected below therefore has neither a FATH
    // nor a FAMC line, since such a pointer would lead to a record that is not in the file.
    int orphan = add({.fore = "O",
                      .sur = "X",
                      .father = gone,
                      .birth = makeDate(1850, 0, DateCirca),
                      .place = "Ely",
                      .source = "Reg"});
    auto all = exportLines();
    EXPECT_EQ(section(all, "0 @I1@ INDI"),
              (std::vector<std::string>{"0 @I1@ INDI", "1 NAME John /Smith/", "1 SEX M", "1 DEAT", "2 DATE 5 Mar 1900",
                                        "2 AGE 45", "1 FAMS @F1@", "1 FAMS @F2@", "1 OCCU Weaver"}));
    EXPECT_EQ(section(all, "0 @I3@ INDI"),
              (std::vector<std::string>{"0 @I3@ INDI", "1 NAME Kid /Smith/", "1 SEX M", "1 DEAT", "2 DATE 1851",
                                        "2 AGE 3m", "1 MOTH @I2@", "1 FATH @I1@", "1 FAMC @F1@"}));
    // Back links name the same families as the FAM records.
    EXPECT_EQ(section(all, "0 @I4@ INDI"),
              (std::vector<std::string>{"0 @I4@ INDI", "1 NAME Eve /Free/", "1 SEX F", "1 FAMS @F2@", "1 FAMS @F3@"}));
    // The father of U1 and U2 is given, that of S1 is not, so children of the same mother point to
    // different families: 5 and 7 to F2, 6 to F3.
    EXPECT_EQ(section(all, "0 @I7@ INDI").back(), "1 FAMC @F2@");
    EXPECT_EQ(section(all, "0 @I6@ INDI").back(), "1 FAMC @F3@");
    EXPECT_EQ(section(all, "0 @I9@ INDI"), (std::vector<std::string>{"0 @I9@ INDI", "1 NAME O /X/", "1 SEX M", "1 BIRT",
                                                                     "2 DATE ABT 1850", "2 PLAC Ely", "2 SOUR Reg"}));
    EXPECT_TRUE(section(all, "0 @I8@ INDI").empty());  // deleted
    EXPECT_EQ(section(all, "0 @F1@ FAM"),
              (std::vector<std::string>{"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I3@", "1 MARR",
                                        "2 DATE 12 Jun 1850", "2 PLAC Leeds"}));
    // The unmarried couple's two children once; the single mother without HUSB.
    EXPECT_EQ(section(all, "0 @F2@ FAM"),
              (std::vector<std::string>{"0 @F2@ FAM", "1 HUSB @I1@", "1 WIFE @I4@", "1 CHIL @I5@", "1 CHIL @I7@"}));
    EXPECT_EQ(section(all, "0 @F3@ FAM"), (std::vector<std::string>{"0 @F3@ FAM", "1 WIFE @I4@", "1 CHIL @I6@"}));
    EXPECT_TRUE(section(all, "0 @F4@ FAM").empty());  // the orphan's only parent is deleted
    EXPECT_EQ(all.back(), "0 TRLR");
    (void)w, (void)k1, (void)u1, (void)s1, (void)u2, (void)orphan;
}

// A marriage link alone is enough for a FAM record, even with no child and no marriage date. The
// same family then serves for exports that fail at chosen writes.
TEST_F(Export, WifeWithoutChildrenAndWriteFailures) {
    add({.fore = "H", .sur = "A", .slot = 1});
    add({.fore = "W", .sur = "B", .sex = 'F', .husband = 1, .slot = 1, .notes = "Some notes"});
    auto all = exportLines();
    EXPECT_EQ(section(all, "0 @F1@ FAM"), (std::vector<std::string>{"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@"}));
    const int lineCount = int(all.size());
    // Covers the first write, two in between and one as late as the number of lines in the file.
    // Each must make the whole export return 0.
    for (int k : {1, 5, 14, lineCount}) {
        // The counter is set back so that k counts the writes of this export and not those of
        // earlier ones.
        files.writes = 0;
        files.failWrite = k;
        EXPECT_EQ(expged(c, path("fail.ged"), ports(), settings), 0) << k;
    }
    // Write failures are switched off first, so that the export below can fail for no other reason
    // than the file that cannot be created.
    files.failWrite = 0;
    files.failCreate = 1;
    files.creates = 0;
    EXPECT_EQ(expged(c, path("x.ged"), ports(), settings), 0);
    EXPECT_EQ(ui.boxes.back().text, "Cannot open GEDCOM file");
}

TEST_F(Export, FileNotesAndOemText) {
    // Replaces the record 0 that SetUp wrote with one that has notes. These are the notes of the
    // file as a whole, which the export puts under the submitter.
    auto b = newRecordBuffer();
    FamilyRecord(*b).setNotes("Family notes");
    FamilyRecord(*b).setLengthFromNotes(147);
    ASSERT_EQ(writekdf(c, *b, 0), 1);
    // The family keeps its text in Windows-1252, and the default export is in code page 437: byte
    // E9 becomes 82 and EB becomes 89, as the last check shows.
    add({.fore = "Ren\xE9", .sur = "Bront\xEB"});
    auto all = exportLines();
    EXPECT_EQ(section(all, "0 @S1@ SUBM"),
              (std::vector<std::string>{"0 @S1@ SUBM", "1 NAME A. Writer", "1 NOTE Family notes"}));
    // Our import reads them back after the submitter, as from a note record.
    ASSERT_EQ(impged(c, path("out.ged"), ui, dates, strings), 1);
    auto back = record(0);
    const std::string imported = FamilyRecord(*back).notes();
    // Our own header adds nothing: a round trip leaves the notes as they were.
    EXPECT_EQ(imported, "Family notes");
    // The lines were taken before the import, so this still looks at the exported text. Index 0 is
    // the INDI line and index 1 the NAME line.
    EXPECT_EQ(section(all, "0 @I1@ INDI")[1], "1 NAME Ren\x82 /Bront\x89/");
}

// Export, then import: the data comes back.
TEST_F(Export, RoundTrip) {
    // The numbers are used below: John is 1, Mary 2, Ann 3, Kid 4, Lone 5, Who 6, Ealdred 7 and
    // Aelfgifu 8. Kid and Lone name their parents by these numbers.
    int h = add({.fore = "John",
                 .middle = "Henry",
                 .sur = "Smith",
                 .slot = 2,
                 .death = makeDate(1900, 3, 5),
                 .age = 45,
                 .place = "Leeds",
                 .source = "Reg A",
                 .occupation = "Weaver"});
    // A marriage is stored with the wife, so its date and place are set here and not on John.
    add({.fore = "Mary",
         .sur = "Brown",
         .sex = 'F',
         .husband = h,
         .slot = 1,
         .marriage = makeDate(1850, 6, 12),
         .marPlace = "Leeds"});
    add({.fore = "Ann", .sur = "Grey", .sex = 'F', .husband = h, .slot = 2, .marriage = makeDate(1860, 0, DateCirca)});
    add({.fore = "Kid",
         .sur = "Smith",
         .mother = 2,
         .father = 1,
         .birth = makeDate(1852, 4, 1),
         .death = makeDate(1853, 0, 0),
         .age = uint16_t('w' << 8 | 3),
         .place = "York"});
    add({.fore = "Lone",
         .sur = "Grey",
         .sex = 'F',
         .mother = 3,
         .birth = makeDate(1870, 0, DateBefore),
         .notes = "A note."});
    // A sex of "?" is written as "1 SEX U" and has to come back as "?".
    add({.fore = "Who", .sur = "Knows", .sex = '?'});
    // Medieval and quarter dates, for a person and for a marriage.
    int old =
        add({.fore = "Ealdred", .sur = "York", .slot = 1, .birth = makeDate(850, 3, 5), .death = makeDate(901, 0, 0)});
    add({.fore = "Aelfgifu",
         .sur = "Wessex",
         .sex = 'F',
         .husband = old,
         .slot = 1,
         .birth = makeDate(855, 0, DateAfter),
         .marriage = makeDate(880, 2, DateQuarter)});
    std::string p = path("rt.ged");
    ASSERT_EQ(expged(c, p, ports(), settings), 1);
    // Copied by value because the import overwrites the table. The range includes entry 0, so an
    // entry's index is the person's number.
    std::vector<PersonTableEntry> before(c.table.begin(), c.table.begin() + c.iMaxId + 1);
    // Places, the birth source and ages are read from the records before the import. These vectors
    // start with person 1, so person id is at id - 1, unlike in the copied table.
    std::vector<std::string> places, sources;
    std::vector<uint16_t> ages;
    for (int id = 1; id <= c.iMaxId; ++id) {
        auto b = record(id);
        PersonRecord r(*b);
        places.push_back(r.place(Event::Birth) + "|" + r.place(Event::Marriage) + "|" + r.place(Event::Death));
        sources.push_back(r.source(Event::Birth));
        ages.push_back(r.wAge());
    }
    ASSERT_EQ(impged(c, p, ui, dates, strings), 1);
    // Fatal because the loop below uses the new numbers as indexes into the copies; with more
    // persons than before it would read past their end.
    ASSERT_EQ(c.iMaxId, int16_t(before.size() - 1));
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry &a = before[size_t(id)], &e = c.entry(id);
        EXPECT_EQ(fieldText(e.szForename), fieldText(a.szForename)) << id;
        EXPECT_EQ(fieldText(e.szMiddle), fieldText(a.szMiddle)) << id;
        EXPECT_EQ(fieldText(e.szSurname), fieldText(a.szSurname)) << id;
        EXPECT_EQ(e.cSex, a.cSex) << id;
        EXPECT_EQ(fieldText(e.szOccupation), fieldText(a.szOccupation)) << id;
        for (int ev = 0; ev < kEventCount; ++ev) EXPECT_EQ(e.date(Event(ev)), a.date(Event(ev))) << id << " " << ev;
        EXPECT_EQ(e.iMother, a.iMother) << id;
        EXPECT_EQ(e.iFather, a.iFather) << id;
        EXPECT_EQ(e.iHusband, a.iHusband) << id;
        EXPECT_EQ(e.iWifeSlot, a.iWifeSlot) << id;
        auto b = record(id);
        PersonRecord r(*b);
        EXPECT_EQ(r.place(Event::Birth) + "|" + r.place(Event::Marriage) + "|" + r.place(Event::Death),
                  places[size_t(id - 1)]);
        EXPECT_EQ(r.source(Event::Birth), sources[size_t(id - 1)]);
        EXPECT_EQ(r.wAge(), ages[size_t(id - 1)]) << id;  // with its unit
    }
    // What the fields hold is not repeated in the notes.
    EXPECT_EQ(notes(5), "A note.");
    EXPECT_EQ(c.entry(8).dtMarriage, makeDate(880, 2, DateQuarter));
    EXPECT_NE(read(p).find("0 @I6@ INDI\r\n1 NAME Who /Knows/\r\n1 SEX U\r\n"), std::string::npos);
}

// The back links change nothing in our own import: the same file without
// them gives the same records, byte for byte.
TEST_F(Export, BackLinksLeaveTheRoundTripUnchanged) {
    // John is married to Mary in F1 and to Ann in F2. Lone has a mother and no father, which makes
    // F3, so the file holds both FAMS and FAMC lines for the test to remove.
    int h = add({.fore = "John", .sur = "Smith", .slot = 2, .notes = "Notes of John."});
    add({.fore = "Mary", .sur = "Brown", .sex = 'F', .husband = h, .slot = 1, .marriage = makeDate(1850, 6, 12)});
    add({.fore = "Ann", .sur = "Grey", .sex = 'F', .husband = h, .slot = 2});
    add({.fore = "Kid", .sur = "Smith", .mother = 2, .father = 1});
    add({.fore = "Lone", .sur = "Grey", .sex = 'F', .mother = 3});
    // The comma operator runs the export for its effect, drops its lines and then gives the path
    // to read.
    std::string with = read((exportLines(), path("out.ged")));
    ASSERT_NE(with.find("1 FAMS @F1@\r\n"), std::string::npos);
    ASSERT_NE(with.find("1 FAMC @F3@\r\n"), std::string::npos);
    // Rebuilds the file line by line without the back links. The CRLF is added again because the
    // split lines no longer have it, so the two texts differ in nothing but the removed lines.
    std::string without;
    for (const std::string& l : lines(with))
        if (l.rfind("1 FAMS ", 0) != 0 && l.rfind("1 FAMC ", 0) != 0) without += l + "\r\n";
    // Imports a text in place of the current family and returns the bytes of each record, from
    // record 0 on. The bytes are copied because the next import replaces the records.
    auto snapshot = [&](const std::string& text) {
        EXPECT_EQ(import(text), 1);
        std::vector<std::vector<uint8_t>> recs;
        for (int id = 0; id <= c.iMaxId; ++id) {
            auto b = record(id);
            // Takes as many bytes as the index gives for the record, so that what lies behind it
            // in the buffer plays no part in the comparison.
            recs.emplace_back(b->bytes.begin(), b->bytes.begin() + c.index[size_t(id)].iLength);
        }
        return recs;
    };
    auto a = snapshot(with), b = snapshot(without);
    // Record 0 and five persons. Without this check two equally incomplete imports would count as
    // equal.
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a, b);
}

// The three character sets of the export, each read back by our import.
TEST_F(Export, CharacterSets) {
    // The three expected lines for one character set, as raw bytes. The person is the same in each
    // case, so the lines show what the conversion alone does.
    struct Case {
        GedCharset cs;
        const char *charLine, *name, *place;
    } cases[] = {
        {GedCharset::Cp437, "1 CHAR IBMPC", "1 NAME Ren\x82 /Skoda/", "2 PLAC Z\x81rich \"Old\""},
        {GedCharset::Windows1252, "1 CHAR ANSI", "1 NAME Ren\xE9 /\x8Akoda/", "2 PLAC Z\xFCrich \x93Old\x94"},
        {GedCharset::Utf8, "1 CHAR UTF-8", "1 NAME Ren\xC3\xA9 /\xC5\xA0koda/",
         "2 PLAC Z\xC3\xBCrich \xE2\x80\x9COld\xE2\x80\x9D"},
    };
    for (const Case& k : cases) {
        SetUp();  // a fresh family: the previous case's import replaced it
        add({.fore = "Ren\xE9", .sur = "\x8Akoda", .place = "Z\xFCrich \x93Old\x94"});
        settings.charset = k.cs;
        auto all = exportLines();
        EXPECT_NE(std::find(all.begin(), all.end(), k.charLine), all.end()) << k.charLine;
        auto indi = section(all, "0 @I1@ INDI");
        // The lines are INDI, NAME, SEX, BIRT and PLAC, as the birth has no date, so the place is
        // at index 4.
        ASSERT_GE(indi.size(), 5u);
        EXPECT_EQ(indi[1], k.name);
        EXPECT_EQ(indi[4], k.place);
        ASSERT_EQ(impged(c, path("out.ged"), ui, dates, strings), 1) << k.charLine;
        auto b = record(1);
        PersonRecord r(*b);
        EXPECT_EQ(r.forename(), "Ren\xE9") << k.charLine;
        if (k.cs != GedCharset::Cp437) {  // code page 437 has no S with caron and no typographic quotes
            EXPECT_EQ(r.surname(), "\x8Akoda") << k.charLine;
            EXPECT_EQ(r.place(Event::Birth), "Z\xFCrich \x93Old\x94") << k.charLine;
        }
    }
}

}  // namespace

namespace {

struct Csv : Export {
    // Kept as a member so that a test can change the name form, the labels or the character set
    // between two calls of rows.
    CsvSettings csv;
    // The first line is the header and the second is empty, so person n is in row n + 1 as long as
    // no one before him is deleted.
    std::vector<std::string> rows() {
        std::string p = path("out.csv");
        EXPECT_EQ(savecsv(c, p, ports(), csv), 1);
        return lines(read(p));
    }
};

TEST_F(Csv, HeaderRowsAndEdgeCases) {
    // John has two slots. Mary in slot 1 has a place and no date, Ann in slot 2 a date and no
    // place, so each joined column has one empty side and shows that the separator is still
    // written.
    int h = add({.fore = "John", .sur = "Smith", .slot = 2});
    add({.fore = "Mary", .sur = "Brown", .sex = 'F', .husband = h, .slot = 1, .marPlace = "St \"Old\" Kirk"});
    add({.fore = "Ann",
         .sur = "Gr\xE9y",
         .sex = 'F',
         .husband = h,
         .slot = 2,
         .marriage = makeDate(1860, 3, 5),
         .death = makeDate(1900, 0, 0),
         .age = uint16_t('d' << 8 | 4)});
    add({.fore = "Who", .sur = "Knows", .sex = '?'});
    int gone = add({.fore = "Gone", .sur = "X"});
    c.entry(gone).wFlags |= PF_DELETED;
    add({.fore = "Last", .sur = "One", .sex = 'F', .mother = 3});
    auto r = rows();
    // Header, empty line and five persons; the sixth, Gone, is deleted.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0],
              "\"ID\",\"Name\",\"Sex\",\"M\",\"F\",\"Occupation\",\"Birth\",\"Place\",\"Source\",\"Baptism\","
              "\"Place\",\"Source\",\"Marriage\",\"To\",\"Place\",\"Source\",\"Divorce\",\"Place\",\"Source\","
              "\"Death\",\"Aged\",\"Place\",\"Source\",\"Bur/Cre\",\"Place\",\"Source\",\"User1\",\"User2\"");
    EXPECT_EQ(r[1], "");
    // A man with two wives, only the second with a date: fields start with " / ".
    EXPECT_EQ(r[2],
              "1,\"John Smith\",\"M\",,,,,,,,,,\" / 5 Mar 1860\",\"2 / 3\",\"St \"\"Old\"\" Kirk / \","
              "\" / \",\" / \",\" / \",\" / \",,,,,,,,,");
    // A woman: her husband's number unquoted; an age in days; OEM text.
    EXPECT_EQ(r[4], "3,\"Ann Gr\x82y\",\"F\",,,,,,,,,,\"5 Mar 1860\",1,,,,,,\"1900\",4d,,,,,,,");
    // Sex "?": seven empty marriage fields, still 28 columns.
    EXPECT_EQ(r[5], "4,\"Who Knows\",\"?\",,,,,,,,,,,,,,,,,,,,,,,,,");
    // Counting commas gives the number of columns because none of this row's quoted fields
    // contains one: 27 commas separate 28 fields.
    EXPECT_EQ(std::count(r[5].begin(), r[5].end(), ','), 27);
    EXPECT_EQ(r[6].substr(0, 4), "6,\"L");  // the deleted person leaves a gap
}

// The fields of one CSV record as a spreadsheet reads them (RFC 4180: a
// field in quotes may hold commas, and "" inside it is one quote).
std::vector<std::string> csvRecord(const std::string& row, bool& wellFormed) {
    // Begins with one empty field, since even an empty row has one. For the row a,"x ""y""" the
    // result is the two fields a and x "y".
    std::vector<std::string> fields(1);
    wellFormed = true;
    size_t i = 0;
    // True just at the beginning of a field, the one place where a quote opens a quoted field.
    bool start = true;
    while (i < row.size()) {
        char ch = row[i];
        if (start && ch == '"') {
            ++i;
            for (;;) {
                // The row ended inside the quotes. What was read so far is returned, marked as not
                // well formed.
                if (i >= row.size()) {
                    wellFormed = false;
                    return fields;
                }
                if (row[i] == '"') {
                    // Two quotes stand for one and the field goes on. A single quote ends it.
                    if (i + 1 < row.size() && row[i + 1] == '"') {
                        fields.back() += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                fields.back() += row[i++];
            }
            if (i < row.size() && row[i] != ',') wellFormed = false;  // text after the closing quote
            start = false;
            // The index is already past the closing quote, so the increment at the end of the loop
            // has to be skipped; otherwise the comma would be lost and two fields joined.
            continue;
        }
        if (ch == ',') {
            // A new field is opened at the comma and not at the next character, so a comma at the
            // end of a row gives a last, empty field.
            fields.emplace_back();
            start = true;
        } else {
            if (ch == '"') wellFormed = false;  // a quote inside an unquoted field
            fields.back() += ch;
            start = false;
        }
        ++i;
    }
    return fields;
}

// A man's marriage columns take his wives slot by slot (two in one slot one
// after the other, a wife beyond his slots left out), up to each column's
// length, also when he has many more slots than wives.
TEST_F(Csv, AMansWivesInAnyOrderAndManySlots) {
    // John has three slots. B and C share slot 1, slot 2 is empty, A is in slot 3, and D in slot 5
    // is beyond his slots. The column of numbers is therefore "34 /  / 2", with nothing of number
    // 5.
    int h = add({.fore = "John", .sur = "Smith", .slot = 3});
    add({.fore = "A", .sur = "W", .sex = 'F', .husband = h, .slot = 3, .marPlace = "Leeds"});
    add({.fore = "B", .sur = "W", .sex = 'F', .husband = h, .slot = 1, .marPlace = "York"});
    add({.fore = "C", .sur = "W", .sex = 'F', .husband = h, .slot = 1, .marPlace = "Hull"});
    add({.fore = "D", .sur = "W", .sex = 'F', .husband = h, .slot = 5, .marPlace = "Ripon"});
    // Tom has 30000 slots and one wife, in slot 2. His columns would be far too long with a
    // separator for each slot, so they stop at their length, which is 255 characters for the
    // place.
    int many = add({.fore = "Tom", .sur = "Hill", .slot = 30000});
    add({.fore = "E", .sur = "W", .sex = 'F', .husband = many, .slot = 2, .marPlace = "Selby"});
    auto r = rows();
    ASSERT_EQ(r.size(), 9u);
    bool ok = false;
    auto john = csvRecord(r[2], ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(john[13], "34 /  / 2");
    EXPECT_EQ(john[14], "YorkHull /  / Leeds");
    auto tom = csvRecord(r[7], ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(tom[13], " / 7 /  /  /  /  /  /  /  /  / ");
    EXPECT_EQ(tom[14].substr(0, 14), " / Selby /  / ");
    EXPECT_EQ(tom[14].size(), 255u);
}

// Quotes are doubled after the conversion to code page 437, which turns the
// typographic quotes of Windows-1252 into plain ones.
TEST_F(Csv, QuotesReadBackAfterTheConversion) {
    // Holds a caron letter, a dash and typographic quotes in Windows-1252. If quotes were doubled
    // before the conversion, the typographic ones would end up as single plain quotes and close
    // their field too early.
    add({.fore = "Jan",
         .sur = "Nov\xE1k",
         .place = "\x8Akola \x96 \x93q\x94",
         .source = "\x84low\x93 \"x\"",
         .occupation = "a, b"});
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    bool ok = false;
    std::vector<std::string> f = csvRecord(r[2], ok);
    EXPECT_TRUE(ok) << r[2];
    ASSERT_EQ(f.size(), 28u) << r[2];
    EXPECT_EQ(f[1], "Jan Nov\xA0k");
    EXPECT_EQ(f[5], "a, b");
    EXPECT_EQ(f[7], "Skola - \"q\"");
    EXPECT_EQ(f[8], "\"low\" \"x\"");
}

TEST_F(Csv, UserFieldsNeedTheirLabelsAndNamesFollowTheSettings) {
    int id = add({.fore = "John", .middle = "Henry", .sur = "Smith"});
    {
        // The two fields are changed in the stored record and the table is left alone, so the
        // export has to read them from the record.
        auto b = record(id);
        PersonRecord r(*b);
        r.setUser1("X");
        r.setUser2("Blue eyes");
        ASSERT_EQ(writekdf(c, *b, id), 1);
    }
    auto r = rows();
    EXPECT_EQ(r[2], "1,\"John Smith\",\"M\",,,,,,,,,,,,,,,,,,,,,,,,,");
    // Turns the name to surname first with a middle initial, "Smith, John H.", and labels the
    // second user field, which now appears.
    csv = {true, MiddleInitial, "", "Eyes"};
    r = rows();
    EXPECT_EQ(r[2], "1,\"Smith, John H.\",\"M\",,,,,,,,,,,,,,,,,,,,,,,,,\"Blue eyes\"");
    csv.szUser1Label = "Code";
    r = rows();
    // The last 16 characters are the two user fields with the comma before them.
    EXPECT_EQ(r[2].substr(r[2].size() - 16), ",\"X\",\"Blue eyes\"");
}

TEST_F(Csv, FailuresEndTheExport) {
    add({.fore = "A", .sur = "B"});
    add({.fore = "C", .sur = "D"});
    // With two persons the file has four lines: header, empty line and two rows. A failure at any
    // of the first four writes must end the export.
    for (int k : {1, 2, 3, 4}) {
        files.writes = 0;
        files.failWrite = k;
        EXPECT_EQ(savecsv(c, path("f.csv"), ports(), csv), 0) << k;
    }
    files.failWrite = 0;
    files.failCreate = 1;
    files.creates = 0;
    EXPECT_EQ(savecsv(c, path("g.csv"), ports(), csv), 0);
    EXPECT_EQ(ui.boxes.back().text, "Cannot open CSV file");
}

}  // namespace

namespace {

// A failed export leaves the previous file of that name exactly as it was
// and nothing beside it: the new one is written beside it and renamed.
TEST_F(Csv, AFailedExportLeavesThePreviousFileAsItWas) {
    add({.fore = "A", .sur = "B", .notes = "Some notes"});
    add({.fore = "C", .sur = "D"});
    for (bool gedcom : {true, false}) {
        const std::string target = path(gedcom ? "keep.ged" : "keep.csv");
        const std::string previous = "the previous export\r\n";
        // Both exports are run through one function, so that the failure loop below is the same
        // for GEDCOM and CSV.
        auto run = [&] { return gedcom ? expged(c, target, ports(), settings) : savecsv(c, target, ports(), csv); };
        // A pointer to a member chooses which operation is to fail: writing, syncing or renaming.
        for (int test::FailingFileSystem::*fail :
             {&test::FailingFileSystem::failWrite, &test::FailingFileSystem::failSync,
              &test::FailingFileSystem::failRename}) {
            // Fails the first such operation, then the second, and so on, until k is beyond the
            // number the export makes and it succeeds. With a single rename, for instance, k = 1
            // fails and k = 2 gets through.
            for (int k = 1;; ++k) {
                SCOPED_TRACE((gedcom ? "GEDCOM, failure " : "CSV, failure ") + std::to_string(k));
                // Written anew for each round, so that the comparison does not depend on what the
                // round before left.
                write(gedcom ? "keep.ged" : "keep.csv", previous);
                files.writes = files.syncs = files.renames = 0;
                files.*fail = k;
                int16_t ok = run();
                // Switched off before the files are looked at, so that the rest of the round runs
                // without failures.
                files.*fail = 0;
                if (ok) {
                    EXPECT_NE(read(target), previous);
                    break;
                }
                EXPECT_EQ(read(target), previous);
                // The directory may hold the old file and nothing else, so a half-written new file
                // has to be gone as well.
                EXPECT_EQ(
                    std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
                    << "nothing left beside the file";
                // Ends the test should the export go on failing however large k becomes.
                ASSERT_LT(k, 50);
            }
        }
        // Without this, the GEDCOM file would still be there in the CSV rounds and the count of
        // one file would be wrong.
        std::filesystem::remove(target);
    }
}

// Letters a code page lacks become their base letters, precomposed or not,
// and the export and the import say how many once.
TEST_F(Export, LettersACodePageLacksBecomeTheirBaseLetters) {
    // The literals with a "d" after an escape are split in two because a hexadecimal escape takes
    // in each hex digit that follows, and d is one.
    struct Case {
        const char* utf8;  // a name in a UTF-8 file
        const char* ansi;  // as the family keeps it
        const char* oem;   // in an IBMPC export
    } cases[] = {
        {"Pozna\xC5\x84", "Poznan", "Poznan"},   // precomposed n with acute
        {"Poznan\xCC\x81", "Poznan", "Poznan"},  // n and a combining acute
        {"\xC3\x9Eora", "\xDEora", "Thora"},     // thorn: 1252 has it, 437 not
        {"\xC3\x98stergaard", "\xD8stergaard", "Ostergaard"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "L\xF3"
         "dz",
         "L\xA2"
         "dz"},
        {"\xE1\xBB\x87", "e", "e"},  // Vietnamese e with circumflex and dot
    };
    for (const Case& k : cases) {
        SetUp();
        std::string text = ged({"0 HEAD", "1 CHAR UTF-8", "0 @I1@ INDI"}) + "1 NAME A /" + k.utf8 + "/\r\n0 TRLR\r\n";
        ui.boxes.clear();
        ASSERT_EQ(impged(c, write("in.ged", text), ui, dates, strings), 1) << k.ansi;
        EXPECT_EQ(fieldText(c.entry(1).szSurname), k.ansi);
        // Windows-1252 has the capital thorn and the O with stroke, so those two names come in
        // without loss and without a message.
        const bool lossIn = std::string(k.ansi) != "\xDEora" && std::string(k.ansi) != "\xD8stergaard";
        ASSERT_EQ(ui.boxes.size(), lossIn ? 1u : 0u) << k.ansi;
        if (lossIn) {
            EXPECT_NE(ui.boxes[0].text.find("replaced by"), std::string::npos) << ui.boxes[0].text;
            EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Information);
        }
        ui.boxes.clear();
        auto indi = section(exportLines(), "0 @I1@ INDI");
        ASSERT_GE(indi.size(), 2u);
        EXPECT_EQ(indi[1], "1 NAME A /" + std::string(k.oem) + "/");
        // Text that differs between the two code pages is mostly a loss, but the o with acute
        // exists in both with different bytes, F3 and A2, so that row is excluded.
        const bool lossOut = std::string(k.ansi) != std::string(k.oem) && std::string(k.oem) !=
                                                                              "L\xA2"
                                                                              "dz";
        ASSERT_EQ(ui.boxes.size(), lossOut ? 1u : 0u) << k.oem;
    }
    // The count, once for the whole file.
    SetUp();
    // The letters without a form in code page 437 are two thorns and one O with stroke, spread
    // over three fields, which gives one message with the number 3.
    add({.fore = "\xDEora", .sur = "\xD8stergaard", .place = "\xDEingvellir"});
    ui.boxes.clear();
    exportLines();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "3 letters had no form in the file's code page and were replaced by their base letters.");
}

TEST_F(Csv, TheCharacterSetOfTheFile) {
    // Added once for all cases: savecsv leaves the family unchanged and nothing is imported in
    // between.
    add({.fore = "Ren\xE9", .sur = "\xDEora", .place = "Z\xFCrich \x93Old\x94"});
    struct Case {
        GedCharset cs;
        const char* bytes;  // the start of the file
        const char* name;   // the name field
    } cases[] = {
        {GedCharset::Cp437, "\"ID\"", "\"Ren\x82 Thora\""},
        {GedCharset::Windows1252, "\"ID\"", "\"Ren\xE9 \xDEora\""},
        {GedCharset::Utf8, "\xEF\xBB\xBF\"ID\"", "\"Ren\xC3\xA9 \xC3\x9Eora\""},
    };
    for (const Case& k : cases) {
        csv.charset = k.cs;
        auto r = rows();
        ASSERT_GE(r.size(), 3u);
        // The file in UTF-8 begins with the byte order mark EF BB BF, the other two directly with
        // the header's first quote.
        EXPECT_EQ(r[0].rfind(k.bytes, 0), 0u) << k.name;
        EXPECT_NE(r[2].find(k.name), std::string::npos) << r[2];
    }
    // A character set the CSV export does not take is refused with a stop message, though GEDCOM
    // settings use the same type.
    csv.charset = GedCharset::Ansel;
    EXPECT_EQ(savecsv(c, path("x.csv"), ports(), csv), 0);
    EXPECT_EQ(ui.boxes.back().icon, MsgIcon::Stop);
}

}  // namespace
