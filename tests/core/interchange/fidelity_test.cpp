// Files of other programs land in the fields their authors meant.
#include "interchange/ged_support.h"

using namespace kh;

namespace {

// Each call of person imports a whole file of its own, so the cases of a loop do not affect one
// another. The family stays loaded afterwards, and tests go on to look at its table entry or
// export it.
struct Fidelity : test::GedFixture {
    // One individual, I1, with these lines after its INDI line.
    std::unique_ptr<RecordBuffer> person(std::initializer_list<const char*> body) {
        std::string text = ged({"0 HEAD", "0 @I1@ INDI"});
        for (const char* l : body) text += std::string(l) + "\r\n";
        EXPECT_EQ(import(text + "0 TRLR\r\n"), 1);
        return record(1);
    }
};

// What the fields of one person hold after the import.
struct Want {
    // A date of 0 and an empty place mean that the event must have none, so a row can also check
    // that nothing slipped in from another event.
    Event event;
    DateValue date;
    const char* place;
};

// Two rules are checked. The next level 1 line ends an event, whatever its tag: without that, the
// death in the first case would get the coronation's date and Reims. And the first record of an
// event gives its fields as a unit, so a place missing there is not filled from a second record.
TEST_F(Fidelity, EventFieldsComeFromTheFirstRecordOfTheEventAndEndWithIt) {
    struct Case {
        const char* what;
        // Baptism and burial each have one slot for two kinds of record, CHR with BAPM and BURI
        // with CREM. The first in the file takes the slot, whichever of the two it is.
        std::initializer_list<const char*> body;
        Want want;
    } cases[] = {
        {"an EVEN without a value ends the death",
         {"1 DEAT", "2 DATE @#DFRENCH R@ 23 FLOR 1643", "2 PLAC Saint-Germain", "1 EVEN", "2 TYPE Coronation",
          "2 DATE 17 OCT 1610", "2 PLAC Reims"},
         {Event::Death, 0, "Saint-Germain"}},
        {"a bare TITL ends the birth",
         {"1 BIRT", "2 DATE 27 SEP 1601", "1 TITL", "2 PLAC Reims", "2 DATE 1 JAN 1600"},
         {Event::Birth, makeDate(1601, 9, 27), ""}},
        {"a DATE at level 1 ends the burial", {"1 BURI", "1 DATE 1650", "2 PLAC Reims"}, {Event::Burial, 0, ""}},
        {"the first birth gives date and place",
         {"1 BIRT", "2 DATE 1 JAN 1800", "2 PLAC Leeds", "1 BIRT", "2 DATE 2 FEB 1801", "2 PLAC York"},
         {Event::Birth, makeDate(1800, 1, 1), "Leeds"}},
        {"a first birth without a place keeps none",
         {"1 BIRT", "2 DATE 1 JAN 1800", "1 BIRT", "2 DATE 2 FEB 1801", "2 PLAC York"},
         {Event::Birth, makeDate(1800, 1, 1), ""}},
        {"a first death without a date keeps none",
         {"1 DEAT", "2 PLAC Leeds", "1 DEAT", "2 DATE 2 FEB 1801", "2 PLAC York"},
         {Event::Death, 0, "Leeds"}},
        {"BAPM is a baptism",
         {"1 BAPM", "2 DATE 3 MAR 1800", "2 PLAC Haworth"},
         {Event::Baptism, makeDate(1800, 3, 3), "Haworth"}},
        {"CHR then BAPM: the first baptism",
         {"1 CHR", "2 PLAC Haworth", "1 BAPM", "2 DATE 3 MAR 1800", "2 PLAC Leeds"},
         {Event::Baptism, 0, "Haworth"}},
        {"CREM is the burial slot",
         {"1 CREM", "2 DATE 1 APR 1900", "2 PLAC Golders Green"},
         {Event::Burial, makeDate(1900, 4, 1), "Golders Green"}},
        {"BURI then CREM: the first",
         {"1 BURI", "2 PLAC Haworth", "1 CREM", "2 DATE 1 APR 1900", "2 PLAC Golders Green"},
         {Event::Burial, 0, "Haworth"}},
    };
    for (const Case& k : cases) {
        auto b = person(k.body);
        PersonRecord r(*b);
        EXPECT_EQ(r.date(k.want.event), k.want.date) << k.what;
        EXPECT_EQ(r.place(k.want.event), k.want.place) << k.what;
    }
}

// A person counts as buried by default, even with no burial at all, and a cremation clears the
// flag. It does so only when it comes first, since the first of BURI and CREM fills the slot and
// the later one must not change its meaning.
TEST_F(Fidelity, CremationClearsTheBuriedFlag) {
    struct Case {
        std::initializer_list<const char*> body;
        bool buried;
    } cases[] = {
        {{"1 CREM", "2 DATE 1900"}, false},
        {{"1 BURI", "2 DATE 1900"}, true},
        {{"1 BURI", "2 DATE 1900", "1 CREM", "2 DATE 1901"}, true},
        {{"1 CREM", "2 DATE 1900", "1 BURI", "2 DATE 1901"}, false},
        {{"1 NAME A /B/"}, true},
    };
    for (const Case& k : cases) {
        auto b = person(k.body);
        // The flag is kept in the record and in the table entry, and both must agree.
        EXPECT_EQ((PersonRecord(*b).wFlags() & PF_BURIED) != 0, k.buried) << *k.body.begin();
        EXPECT_EQ((c.entry(1).wFlags & PF_BURIED) != 0, k.buried) << *k.body.begin();
    }
}

TEST_F(Fidelity, TheFirstNameIsThePersonsName) {
    // The GIVN line belongs to the third name. If it were applied to the person, the forename
    // would become Jo instead of Joseph.
    auto b = person({"1 NAME Joseph /Allen/", "1 NAME Immigrant Name /Doe/", "1 NAME /Smith/", "2 GIVN Jo"});
    PersonRecord r(*b);
    EXPECT_EQ(r.forename(), "Joseph");
    EXPECT_EQ(r.middle(), "");
    EXPECT_EQ(r.surname(), "Allen");
    // The later names are kept in the notes.
    EXPECT_NE(r.notes().find("Immigrant Name /Doe/"), std::string::npos);
    EXPECT_NE(r.notes().find("/Smith/"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Fidelity, TheFirstMarriageOfAFamilyWins) {
    // The couple marries, divorces and marries again. The second MARR comes after the DIV, so its
    // date and place could overwrite the first marriage if the import took the last one found.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @H@ INDI", "1 NAME Tom /Hill/", "0 @W@ INDI", "1 NAME Ann /Grey/", "0 @F1@ FAM",
                          "1 HUSB @H@", "1 WIFE @W@", "1 MARR", "2 DATE 1910", "2 PLAC Leeds", "1 DIV", "2 DATE 1912",
                          "1 MARR", "2 DATE 1914", "2 PLAC York", "0 TRLR"})),
              1);
    // Record 2 is the wife, who holds the marriage and divorce fields of the couple.
    auto b = record(2);
    PersonRecord w(*b);
    EXPECT_EQ(w.date(Event::Marriage), makeDate(1910, 0, 0));
    EXPECT_EQ(w.place(Event::Marriage), "Leeds");
    EXPECT_EQ(w.date(Event::Divorce), makeDate(1912, 0, 0));
    EXPECT_EQ(c.entry(2).dtMarriage, makeDate(1910, 0, 0));
    // The later marriage is kept in both spouses' notes.
    EXPECT_NE(w.notes().find("Marriage to (1) Tom Hill on 1914 at York."), std::string::npos) << w.notes();
    // Each note names the other spouse with his or her number, so the husband's text differs from
    // the wife's.
    EXPECT_NE(notes(1).find("Marriage to (2) Ann Grey on 1914 at York."), std::string::npos) << notes(1);
}

// The order of choice is: a family marked as birth in any case of letters, or one without PEDI;
// otherwise the first FAMC; and with no usable FAMC the first family that lists the child. F9 does
// not exist, so its pointer has no effect.
TEST_F(Fidelity, AChildInTwoFamiliesTakesItsParentsFromItsBirthFamily) {
    struct Case {
        const char* what;
        std::vector<const char*> famc;  // the child's FAMC structure
        // The persons are numbered H1, W1, H2, W2, C from 1 to 5, so 1 means the family F1 and 3
        // means F2. The mother is the number after the father.
        int father;
    } cases[] = {
        {"the birth family is named second", {"1 FAMC @F2@", "2 PEDI adopted", "1 FAMC @F1@", "2 PEDI birth"}, 1},
        {"the birth family is listed second", {"1 FAMC @F1@", "2 PEDI adopted", "1 FAMC @F2@", "2 PEDI Birth"}, 3},
        {"a FAMC without PEDI is the birth family", {"1 FAMC @F2@", "2 PEDI foster", "1 FAMC @F1@"}, 1},
        {"no birth family: the first FAMC", {"1 FAMC @F1@", "2 PEDI adopted", "1 FAMC @F2@", "2 PEDI foster"}, 1},
        {"no FAMC: the first family that lists the child", {}, 1},
        {"a FAMC of a family that does not list the child", {"1 FAMC @F9@"}, 1},
    };
    for (const Case& k : cases) {
        std::string text = ged({"0 HEAD", "0 @H1@ INDI", "0 @W1@ INDI", "0 @H2@ INDI", "0 @W2@ INDI", "0 @C@ INDI"});
        // The FAMC lines have to follow the child's INDI line directly, which is why the child is
        // the last person in the text before them.
        for (const char* l : k.famc) text += std::string(l) + "\r\n";
        text += ged({"0 @F1@ FAM", "1 HUSB @H1@", "1 WIFE @W1@", "1 CHIL @C@", "0 @F2@ FAM", "1 HUSB @H2@",
                     "1 WIFE @W2@", "1 CHIL @C@", "0 TRLR"});
        ASSERT_EQ(import(text), 1) << k.what;
        // The table entry and the record are checked separately, since both hold the parents.
        EXPECT_EQ(c.entry(5).iFather, k.father) << k.what;
        EXPECT_EQ(c.entry(5).iMother, k.father + 1) << k.what;
        auto b = record(5);
        EXPECT_EQ(PersonRecord(*b).iFather(), k.father) << k.what;
    }
}

}  // namespace

namespace {

// Calls impname directly, without a file. Names may have the surname in front, blanks or tabs
// between words, or a slash inside brackets that does not begin the surname. Text behind the
// surname becomes the forename when none stood before it, as with Vejayarani, but "Jr." after John
// is not taken into a field.
TEST_F(Fidelity, NamesOfEveryShape) {
    // Far longer than the middle name's field, so the expected value is the part that fits.
    const std::string longMiddle(130, 'x');
    struct Case {
        std::string value;
        const char *fore, *middle, *sur;
    } cases[] = {
        {"/Ramalingam/ Vejayarani", "Vejayarani", "", "Ramalingam"},
        {"/Ramalingam/ Vejayarani Devi", "Vejayarani", "Devi", "Ramalingam"},
        {"A " + longMiddle + " /Smith/", "A", "xxxxxxxxxxxxxxxxxxxxxxxxx", "Smith"},
        {"William (1st/2nd Earl) /KEITH/", "William", "(1st/2nd Earl)", "KEITH"},
        {"John\tPaul /Smith/", "John", "Paul", "Smith"},
        {"John William /Smith/", "John", "William", "Smith"},  // no blank kept after the middle name
        {"John  William  /Smith/", "John", "William", "Smith"},
        {"John /Smith/ Jr.", "John", "", "Smith"},
        {"//", "?", "", "?"},
        {"John //", "John", "", "?"},
    };
    for (const Case& k : cases) {
        RecordBuffer b;
        PersonRecord r(b);
        // Marks the fields beforehand. The rows "//" and "John //" expect the mark to be still
        // there, so an empty part of the name must not clear its field.
        r.setForename("?");
        r.setSurname("?");
        EXPECT_EQ(impname(k.value, r), 1) << k.value;
        EXPECT_EQ(r.forename(), k.fore) << k.value;
        EXPECT_EQ(r.middle(), k.middle) << k.value;
        EXPECT_EQ(r.surname(), k.sur) << k.value;
    }
}

}  // namespace

namespace {

TEST_F(Fidelity, BlankLinesAndAByteOrderMarkBeforeTheHeaderAreSkipped) {
    // The accented letter in the name shows whether the character set was recognised in spite of
    // the lines before the header: read as UTF-8, its two bytes become the single byte E9.
    const std::string body = ged({"0 HEAD", "1 CHAR UTF-8", "0 @I1@ INDI", "1 NAME Ren\xC3\xA9 /Smith/", "0 TRLR"});
    // The byte order mark is tried both before and after an empty line, so skipping one must not
    // stop the search for the other.
    const std::string cases[] = {"\r\n" + body, "\r\n  \r\n" + body, "\xEF\xBB\xBF\r\n" + body,
                                 "\r\n\xEF\xBB\xBF" + body};
    for (const std::string& text : cases) {
        ui.boxes.clear();
        ASSERT_EQ(import(text), 1) << text.substr(0, 6);
        EXPECT_EQ(fieldText(c.entry(1).szForename), "Ren\xE9");
        // Skipping the lines is no reason for a message.
        EXPECT_TRUE(ui.boxes.empty());
    }
    // The same text with a zero byte after each character, which is little-endian UTF-16 without a
    // byte order mark. It begins with an empty line, so the encoding has to be found without the
    // mark and without the header in front.
    std::string le;
    // Added as a list of two characters, because a string literal would end at the zero byte.
    for (char ch : "\r\n" + body) le += {ch, '\0'};
    ASSERT_EQ(import(le), 1);
    // The surname is checked and not the forename, as the two bytes of the accented letter were
    // widened one by one here and no longer form that letter.
    EXPECT_EQ(fieldText(c.entry(1).szSurname), "Smith");

    // A file that is still refused says why.
    ui.boxes.clear();
    // The empty line is skipped here too, but what follows is no header, so the import returns 0
    // with one message.
    EXPECT_EQ(import(ged({"\r\nHello", "0 @I1@ INDI", "0 TRLR"})), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kNoHeaderMessage);
}

}  // namespace

namespace {

// A value in single at-signs is a pointer and loses both, so "@F1@" gives F1. A doubled sign is
// text and becomes one, so "@@home" must not be taken for a pointer. In a DATE the calendar escape
// loses just its first sign, and a lone sign inside a word stays.
TEST_F(Fidelity, ADoubledAtSignIsOneAtSign) {
    struct Case {
        const char *line, *value;
    } cases[] = {
        {"1 NOTE @@home", "@home"},    {"1 EMAIL ann@@example.org", "ann@example.org"},
        {"1 OCCU @@work@@", "@work@"}, {"1 NOTE @@@@", "@@"},
        {"1 FAMS @F1@", "F1"},         {"2 DATE @#DJULIAN@ 1 JAN 1700", "#DJULIAN@ 1 JAN 1700"},
        {"1 NOTE a@b", "a@b"},
    };
    for (const Case& k : cases) {
        GedLine l;
        ASSERT_EQ(parsged(k.line, l), 1) << k.line;
        EXPECT_EQ(l.value, k.value) << k.line;
    }
    // The same has to hold for text that reaches the notes through a CONT line.
    auto b = person({"1 NOTE @@home", "2 CONT mail ann@@example.org"});
    EXPECT_NE(PersonRecord(*b).notes().find("@home"), std::string::npos) << PersonRecord(*b).notes();
    EXPECT_NE(PersonRecord(*b).notes().find("ann@example.org"), std::string::npos);
}

}  // namespace

namespace {

// Export, import, export, import, export: the second and third exports are
// the same bytes and the second and third imports the same records; the
// fields of the first import come back from the first export.
struct RoundTrip : test::GedFixture {
    // Read by capture for each export. A test sets it before it calls check, and the same file is
    // then tested in both forms.
    bool gedcom7 = false;  // the exports are GEDCOM 7.0
    struct State {
        std::vector<std::vector<uint8_t>> records;  // record 0 first
        std::string exported;
    };
    // Takes a copy of the records and then exports the family to the given file, so that a State
    // describes one moment. The next import replaces the family, and the copy is what remains for
    // the comparison.
    State capture(const std::string& out) {
        State s;
        for (int id = 0; id <= c.iMaxId; ++id) {
            auto b = newRecordBuffer();
            // Record 0 has no person entry to ask, so the test for deletion starts at 1. A deleted
            // person adds nothing, so positions match numbers as long as no one is deleted.
            if (id > 0 && c.entry(id).deleted()) continue;
            EXPECT_EQ(readkdf(c, *b, id), 1);
            // Record 0 has its own layout and so its own way to the length. A negative length is
            // taken as 0, as it would give a range that ends before it begins.
            int len = id == 0 ? FamilyRecord(*b).iLength() : PersonRecord(*b).iLength();
            s.records.emplace_back(b->bytes.begin(), b->bytes.begin() + std::max(len, 0));
        }
        GedcomExportSettings settings;
        // A fixed day keeps the header the same in each export; otherwise a run across midnight
        // could make two exports differ.
        settings.today = {2026, 12, 25};
        settings.gedcom7 = gedcom7;
        EXPECT_EQ(expged(c, out, ports(), settings), 1);
        s.exported = read(out);
        return s;
    }
    // The first byte offsets where two records differ, and their names.
    static std::string describe(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        // The bytes are copied into a buffer of full size because PersonRecord works on one, and
        // the saved vector has just the record's own length.
        RecordBuffer ba;
        std::copy(a.begin(), a.end(), ba.bytes.begin());
        std::string s = PersonRecord(ba).forename() + " /" + PersonRecord(ba).surname() + "/ at";
        // Lists at most four offsets. Where one record is longer, the bytes beyond the end of the
        // other count as different.
        for (size_t i = 0, n = 0; i < std::max(a.size(), b.size()) && n < 4; ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i]) s += " " + std::to_string(i), ++n;
        return s;
    }
    // Starts from a foreign file, so the first import may still rearrange it. What it stored must
    // then survive the export unchanged. The fatal checks leave this function and not the test,
    // which goes on with its next file.
    void check(const std::string& what, const std::string& file) {
        ASSERT_EQ(impged(c, file, ui, dates, strings), 1) << what;
        State r1 = capture(path("e1.ged"));
        // The version line must be there exactly when GEDCOM 7.0 was asked for, which also shows
        // that the setting reached the export.
        EXPECT_EQ(r1.exported.find("\r\n2 VERS 7.0\r\n") != std::string::npos, gedcom7) << what;
        ASSERT_EQ(impged(c, path("e1.ged"), ui, dates, strings), 1) << what;
        State r2 = capture(path("e2.ged"));
        ASSERT_EQ(impged(c, path("e2.ged"), ui, dates, strings), 1) << what;
        State r3 = capture(path("e3.ged"));
        EXPECT_EQ(r2.exported, r3.exported) << what;
        // Stricter than the comparison of the second and third export: already the first one must
        // be in its final form.
        EXPECT_EQ(r1.exported, r2.exported) << what;
        // Fatal, because the numbers of records have to agree before the records are compared one
        // by one.
        ASSERT_EQ(r2.records.size(), r3.records.size()) << what;
        EXPECT_TRUE(r2.records == r3.records) << what;
        // Person records of the first import come back whole (record 0 too).
        ASSERT_EQ(r1.records.size(), r2.records.size()) << what;
        int differ = 0;
        for (size_t i = 0; i < r1.records.size(); ++i)
            if (r1.records[i] != r2.records[i] && ++differ <= 3)
                ADD_FAILURE() << what << ": record " << i << " changed: " << describe(r1.records[i], r2.records[i]);
    }
};

TEST_F(RoundTrip, ATableOfFamilies) {
    // Puts into one file what is likely to change on the way: a double-dated year, a Julian date,
    // an approximate date, a date range, repeated births and marriages, ages with units, a child
    // in two families, unknown tags, persons without names and a date with a blank for its month.
    const std::string text =
        ged({"0 HEAD", "1 SOUR GRAMPS", "2 VERS 5.1", "1 CHAR UTF-8", "1 NOTE File notes", "2 CONT second line",
             "0 @S1@ SUBM", "1 NAME A. Writer",
             // A man whose second wife by number is his first by marriage.
             "0 @I1@ INDI", "1 NAME John William /Smith/", "2 GIVN John William", "2 SURN Smith", "1 SEX M", "1 BIRT",
             "2 DATE 16 JAN 1725/26", "2 PLAC Leeds", "1 CHR", "2 DATE @#DJULIAN@ 20 JAN 1725", "1 DEAT",
             "2 DATE ABT 1790", "2 AGE 64y", "1 CREM", "2 PLAC Golders Green Crematorium, London",
             "1 OCCU Weaver and merchant of the city of Leeds",
             "1 NOTE A long note that runs well past the end "
             "of one GEDCOM line, so that it is continued,",
             "2 CONC  and a second line:", "2 CONT @@home", "1 _UID 1234", "1 FAMS @F2@", "1 FAMS @F1@", "0 @I2@ INDI",
             "1 NAME Mary /Brown/", "1 SEX F", "1 FAMS @F1@", "0 @I3@ INDI", "1 NAME Ann /Grey/", "1 SEX F",
             "1 FAMS @F2@", "1 FAMS @F3@", "0 @I4@ INDI", "1 NAME Kid /Smith/", "1 SEX M", "1 BIRT",
             "2 DATE BET JAN 1750 AND MAR 1750", "1 DEAT", "2 DATE 1751", "2 AGE 3m", "1 FAMC @F2@", "2 PEDI birth",
             "1 FAMC @F3@", "2 PEDI adopted", "0 @I5@ INDI", "1 NAME /Nobody/", "0 @I6@ INDI", "1 SEX U", "0 @I7@ INDI",
             "1 NAME Tom /Hill/", "1 SEX M", "1 BIRT", "2 DATE 5 MAR 1701", "2 DATE 1702", "1 BIRT", "2 PLAC York",
             "0 @I8@ INDI", "1 NAME Who /Knows/ Jr.", "1 BURI", "2 DATE 5 ___ 1850", "2 SOUR Parish register of Leeds",
             "0 @F2@ FAM", "1 HUSB @I1@", "1 WIFE @I3@", "1 CHIL @I4@", "1 MARR", "2 DATE 1749",
             "2 PLAC St Peter's Church, Leeds, Yorkshire", "1 DIV", "2 DATE 1755", "1 MARR", "2 DATE 1750",
             "1 _STAT Married", "0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 MARR", "2 DATE 1760", "2 PLAC Leeds",
             "0 @F3@ FAM", "1 HUSB @I7@", "1 WIFE @I3@", "1 CHIL @I4@", "1 MARR", "2 DATE 1756", "0 TRLR"});
    // The plain form comes last, so the checks after the loop look at the family of that pass,
    // after its third import.
    for (bool seven : {true, false}) {
        gedcom7 = seven;
        check(seven ? "table through GEDCOM 7" : "table", write("table.ged", text));
    }
    // The wives come back in their slots: Ann first, Mary second.
    EXPECT_EQ(c.entry(3).iWifeSlot, 1);
    EXPECT_EQ(c.entry(2).iWifeSlot, 2);
    // Kid is a birth child in F2 and adopted in F3, so his father is John and not Tom.
    EXPECT_EQ(c.entry(4).iFather, 1);
    auto b = record(1);
    EXPECT_TRUE(PersonRecord(*b).julian(Event::Baptism));
    // "16 JAN 1725/26" carries two years, and the later one, 1726, is stored.
    EXPECT_EQ(PersonRecord(*b).date(Event::Birth), makeDate(1726, 1, 16));
    EXPECT_EQ(PersonRecord(*b).wFlags() & PF_BURIED, 0);
}

// Runs whole files through the same check in both forms. They are looked up below the directory
// that the build gives as KH_TEST_DATA.
TEST_F(RoundTrip, TheSampleFiles) {
    for (bool seven : {false, true}) {
        gedcom7 = seven;
        for (const char* name : {"bronte.ged", "kennedy.ged", "royal92.ged"}) {
            std::string p = std::string(KH_TEST_DATA) + "/gedcom/" + name;
            // Skipping returns from the test, so one missing file also leaves out those after it.
            if (!std::filesystem::exists(p))
                GTEST_SKIP() << p << " is missing: the sample GEDCOM files of tests/data/gedcom";
            check(std::string(name) + (seven ? " through GEDCOM 7" : ""), p);
        }
    }
}

}  // namespace

namespace {

// What the export writes, as other programs read GEDCOM 5.5.
TEST_F(Fidelity, TheExportWritesTheStandardForms) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> body;
        std::vector<std::string> lines;  // expected among the person's lines
    } cases[] = {
        {"a baptism is CHR", {"1 NAME A /B/", "1 CHRI", "2 DATE 1 JAN 1800"}, {"1 CHR", "2 DATE 1 Jan 1800"}},
        {"BAPM too", {"1 NAME A /B/", "1 BAPM", "2 PLAC Leeds"}, {"1 CHR", "2 PLAC Leeds"}},
        {"no name", {"1 SEX M"}, {"1 NAME //"}},
        {"a surname only", {"1 NAME /Brown/"}, {"1 NAME /Brown/"}},
        {"a forename only", {"1 NAME Ann"}, {"1 NAME Ann //"}},
        {"a middle name", {"1 NAME Ann Mary /Brown/"}, {"1 NAME Ann Mary /Brown/"}},
        {"a cremation is CREM", {"1 CREM", "2 DATE 1950"}, {"1 CREM", "2 DATE 1950"}},
        {"a Julian date keeps its calendar",
         {"1 BIRT", "2 DATE @#DJULIAN@ 1 JAN 1700"},
         {"1 BIRT", "2 DATE @#DJULIAN@ 1 Jan 1700"}},
        {"a Julian date after a qualifier",
         {"1 DEAT", "2 DATE ABT @#DJULIAN@ 1650"},
         {"1 DEAT", "2 DATE ABT @#DJULIAN@ 1650"}},
        {"a GEDCOM 7 calendar", {"1 DEAT", "2 DATE JULIAN 5 MAR 1650"}, {"1 DEAT", "2 DATE @#DJULIAN@ 5 Mar 1650"}},
        {"a Gregorian date has no escape",
         {"1 DEAT", "2 DATE @#DGREGORIAN@ 5 MAR 1650"},
         {"1 DEAT", "2 DATE 5 Mar 1650"}},
        {"an at-sign", {"1 OCCU Mail @@ home"}, {"1 OCCU Mail @@ home"}},
    };
    // The export uses default settings, since the day and the submitter play no part in the lines
    // that are looked for.
    for (const Case& k : cases) {
        person(k.body);
        ASSERT_EQ(expged(c, path("out.ged"), ports()), 1);
        std::vector<std::string> all = lines(read(path("out.ged")));
        auto at = std::find(all.begin(), all.end(), "0 @I1@ INDI");
        ASSERT_NE(at, all.end());
        // Searches from the person's first line for the whole sequence. Finding the lines singly
        // would not show that they belong together.
        auto from = std::search(at, all.end(), k.lines.begin(), k.lines.end());
        EXPECT_NE(from, all.end()) << k.what << ": " << k.lines.front();
        // The same again from the file.
        ASSERT_EQ(impged(c, path("out.ged"), ui, dates, strings), 1);
        // Empty notes after the second import mean that the fields took up everything the export
        // had written, with no remainder.
        EXPECT_EQ(notes(1), "") << k.what;
    }
    // A Julian marriage.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @H@ INDI", "0 @W@ INDI", "0 @F@ FAM", "1 HUSB @H@", "1 WIFE @W@", "1 MARR",
                          "2 DATE @#DJULIAN@ 12 JUN 1690", "0 TRLR"})),
              1);
    // The wife, person 2, carries the marriage and with it the mark that its date is Julian.
    auto b = record(2);
    EXPECT_TRUE(PersonRecord(*b).julian(Event::Marriage));
    EXPECT_EQ(PersonRecord(*b).date(Event::Marriage), makeDate(1690, 6, 12));
    ASSERT_EQ(expged(c, path("out.ged"), ports()), 1);
    EXPECT_NE(read(path("out.ged")).find("1 MARR\r\n2 DATE @#DJULIAN@ 12 Jun 1690\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Fidelity, ANoteThatPointsToANoteRecordBringsItsText) {
    // The note records stand behind the persons and the family that point to them, so the import
    // must be able to find them later in the file. N2 has no text on its first line and gets it
    // from CONC alone.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "1 NOTE @N1@", "1 NOTE Own text", "0 @I2@ INDI",
                          "0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 NOTE @N2@", "0 @N1@ NOTE First li",
                          "1 CONC ne goes on", "1 CONT Second line", "0 @N2@ NOTE", "1 CONC Family note", "0 TRLR"})),
              1);
    // CONC joins without a blank, so "First li" and "ne goes on" give "First line goes on". CONT
    // begins a new line, and an empty line separates the two notes.
    EXPECT_EQ(notes(1), "First line goes on\r\nSecond line\r\n\r\nOwn text");
    // The family's note ends up with the wife.
    EXPECT_EQ(notes(2), "Family note");
}

// A note record is read once into the form its pointers need, so that a
// file that points to a large one on every line imports in time: a pointer
// still gives the notes that the same text written in place gives, for a
// person and for a family, whatever lines follow it and however often.
TEST_F(Fidelity, ANotePointedToGivesTheNotesOfItsTextInPlace) {
    // Gives n copies of a line, which makes notes of tens of thousands of characters or lines from
    // a short row.
    auto repeat = [](int n, const std::string& line) {
        std::vector<std::string> v(size_t(n), line);
        return v;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        // The first element is the value on the NOTE line itself. The others bring their own tag
        // and lack just the level, which differs between a note in place and a record.
        std::vector<std::string> text;   // the note's first value, then CONC and CONT values
        std::vector<std::string> after;  // lines under the note that points to it
        int pointers;
    };
    // Two hundred of these make 80000 characters, and that row then adds a CONC line behind a note
    // that is already too long.
    const std::string word = std::string(400, 'w');
    const std::vector<Case> cases = {
        {"short", {"First", "CONC  line", "CONT Second"}, {}, 1},
        {"nothing", {""}, {"2 SOUR Parish"}, 1},
        {"continued after", {"Begun"}, {"2 CONC  and ended", "2 CONT next"}, 1},
        {"longer than the notes", join({"Start"}, repeat(200, "CONC " + word)), {"2 CONC tail"}, 1},
        {"many empty lines", join(join({"x"}, repeat(20000, "CONT")), {"CONT y"}), {}, 1},
        {"only empty lines", join({""}, repeat(300, "CONT")), {"2 CONC z"}, 1},
        {"only empty lines, a source after", join({""}, repeat(300, "CONT")), {"2 SOUR Parish"}, 1},
        {"empty lines at the end", join({"x"}, repeat(20000, "CONT")), {}, 1},
        {"pointed to three times", join({"Start"}, repeat(30, "CONC " + word)), {}, 3},
        {"many times", {"Short note"}, {}, 5000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The same text is built twice. In place it hangs under a level 1 NOTE and continues at
        // level 2; as a record it stands at level 0 and continues at level 1.
        std::string inPlace, pointer, record = "0 @N1@ NOTE " + k.text[0] + "\r\n";
        std::string first = "1 NOTE " + k.text[0] + "\r\n", rest;
        for (size_t i = 1; i < k.text.size(); ++i) {
            rest += "2 " + k.text[i] + "\r\n";
            record += "1 " + k.text[i] + "\r\n";
        }
        std::string after;
        for (const std::string& l : k.after) after += l + "\r\n";
        for (int i = 0; i < k.pointers; ++i) {
            // The lines that follow are added to both forms, so text continued after a pointer
            // must join the end of the note it brought in.
            inPlace += first + rest + after;
            pointer += "1 NOTE @N1@\r\n" + after;
        }
        // Persons 1 and 2 with the note, a family of 3 and 4 and one of 5 and
        // 6 with it: the wives (4 and 6) keep a family's notes.
        ASSERT_EQ(import("0 HEAD\r\n0 @I1@ INDI\r\n" + inPlace + "0 @I2@ INDI\r\n" + pointer +
                         "0 @I3@ INDI\r\n0 @I4@ INDI\r\n0 @I5@ INDI\r\n0 @I6@ INDI\r\n"
                         "0 @F1@ FAM\r\n1 HUSB @I3@\r\n1 WIFE @I4@\r\n" +
                         inPlace + "0 @F2@ FAM\r\n1 HUSB @I5@\r\n1 WIFE @I6@\r\n" + pointer + record + "0 TRLR\r\n"),
                  1);
        // Person 1 has the text in place and person 2 the pointer, so the expected value is what
        // the import itself makes of the plain text, including where it cuts it.
        EXPECT_EQ(notes(2), notes(1));
        // A family's NOTE line without a value is kept with its tag.
        if (!k.text[0].empty()) {
            EXPECT_EQ(notes(6), notes(4));
        }
    }
    // The notes were the note's text: the cases compare something.
    EXPECT_EQ(notes(2).substr(0, 24), "Short note\r\n\r\nShort note");
}

}  // namespace

namespace {

// The import's own form of the export's DATE value, by which it tells that
// a date is stored whole, is the export's text, case and leading zeros aside.
TEST(GedcomDateWords, AgreeWithTheExportText) {
    // Needs no family and no file, so this is a plain test without the fixture.
    FixedDateSettings settings(1, "/");
    BuiltinStrings strings;
    // The dates include years of three digits, a missing day, a missing month and the different
    // qualifiers, since each changes which words are written. Each one is tried with and without
    // the Julian calendar.
    const DateValue dates[] = {makeDate(1850, 3, 5),           makeDate(850, 12, 0),
                               makeDate(1850, 0, 0),           makeDate(850, 0, DateAfter),
                               makeDate(1850, 0, DateBefore),  makeDate(1850, 0, DateCirca),
                               makeDate(1861, 2, DateQuarter), makeDate(9999, 12, 31)};
    for (DateValue v : dates)
        for (bool julian : {false, true}) {
            char out[64];
            // gedcomDateWords fills the buffer and returns the length. The string is built after
            // both arguments are evaluated, so it copies the finished text, and the length makes a
            // terminating zero unnecessary.
            std::string mine(out, gedcomDateWords(v, julian, out));
            EXPECT_TRUE(sameDateText(mine, GedcomDateText(v, settings, strings, julian)))
                << mine << " / " << GedcomDateText(v, settings, strings, julian);
        }
    char out[64];
    // With no date there are no words, and the length is 0.
    EXPECT_EQ(gedcomDateWords(0, false, out), 0u);
}

}  // namespace

namespace {

// A name the fields hold whole adds nothing to the notes; one they do not
// hold keeps its text there.
TEST_F(Fidelity, ANameStoredWholeIsNotRepeatedInTheNotes) {
    // Extra blanks are no loss, so those names stay out of the notes. A suffix has no field, and
    // with the surname in front the fields do not show the order, so these are kept. In "A very
    // long forename indeed" the forename is A and the rest fits the middle field, while the same
    // without blanks is one word and gets cut.
    struct Case {
        const char* name;
        bool inNotes;
    } cases[] = {
        {"John /Smith/", false},
        {"Victoria  /Hanover/", false},
        {"Albert Augustus Charles//", false},
        {"John Smith", false},
        {"/Smith/", false},
        {"Ann /  de la Mare  /", false},
        {"John /Smith/ Jr.", true},
        {"/Ramalingam/ Vejayarani", true},
        {"A very long forename indeed /Smith/", false},
        {"Averyveryveryverylongforenameindeed /Smith/", true},  // cut to its field
    };
    for (const Case& k : cases) {
        // The temporary string lives until the end of the full expression, which is long enough
        // because person copies the line into its own text before it returns.
        auto b = person({("1 NAME " + std::string(k.name)).c_str()});
        EXPECT_EQ(!PersonRecord(*b).notes().empty(), k.inNotes) << k.name << ": " << PersonRecord(*b).notes();
    }
}

}  // namespace
