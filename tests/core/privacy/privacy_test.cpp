/*
 * Checks how living people are hidden in a family that leaves the program. A fixture family is
 * built in a Collection, the rule decides who is probably living, and OutgoingFamily turns that
 * verdict into a family to hand out: the open one itself, a copy with names masked, or a copy with
 * those people left out. A person's data is held twice, in the table and in a stored record, so
 * the tests compare both, and they also look back at the open family for changes. The last test
 * reads the mode and the rule's numbers from the settings.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/privacy/privacy.h"
#include "core/shell/settings.h"
#include "privacy/privacy_family.h"
#include "support/fakes.h"

namespace kh::test {
namespace {

using namespace privacy_family;

// The order of the members matters: c is constructed with references to files and errors, so both
// must be declared before it. Members are destroyed in reverse, so c also goes before them.
struct Privacy : ::testing::Test {
    FailingFileSystem files;
    RecordingErrors errors;
    RecordingCanvas canvas;
    Collection c{files, errors};

    // The store must be opened before build fills it, and the canvas is set first so that a
    // measuring canvas is there from the start. An ASSERT that fails here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_EQ(initkdf(c, true), 1);
        c.treeCanvas = &canvas;
        build(c);
    }
    // A PersonRecord works on the buffer it is given, so the buffer has to outlive the returned
    // value. The fixture keeps the buffers in held until the test ends. They are held by pointer,
    // so growth of the vector moves the pointers and leaves earlier records valid.
    PersonRecord rec(Collection& from, int id) {
        held.push_back(newRecordBuffer());
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(readkdf(from, *held.back(), id), 1);
        return PersonRecord(*held.back());
    }
    std::vector<std::unique_ptr<RecordBuffer>> held;
};

TEST_F(Privacy, RuleDecidesEveryFixturePersonOneByOneAndAllAtOnce) {
    std::vector<bool> all = probablyLivingAll(c, kToday, {});
    // The result is indexed by person id with slot 0 unused, hence iMaxId + 1 entries. The ASSERT
    // stops the test before the loop could index past a shorter vector.
    ASSERT_EQ(all.size(), size_t(c.iMaxId) + 1);
    for (const Person& p : persons()) {
        EXPECT_EQ(probablyLiving(c, p.id, kToday, {}), p.living) << p.forename;
        EXPECT_EQ(all[size_t(p.id)], p.living) << p.forename;
    }
    // An id that names nobody must answer "not living".
    EXPECT_FALSE(probablyLiving(c, 0, kToday, {}));
    EXPECT_FALSE(probablyLiving(c, 99, kToday, {}));
}

TEST_F(Privacy, ThresholdsAreSettings) {
    struct Case {
        const char* what;
        PrivacySettings s;
        int id;
        bool living;
    };
    // The five numbers are the maximum age, then the parent, child, spouse and marriage gaps. The
    // unchanged ones repeat the defaults 110, 45, 15, 10, 10. The two spouse rows differ in the
    // gap alone: 5 gives dead and 11 living. For the marriage rows it runs the other way: at
    // maximum age 120 a gap of 10 gives living and 15 dead.
    const Case cases[] = {
        {"born 1900, maximum age 130", {130, 45, 15, 10, 10}, 7, true},
        {"born 1916, maximum age 109", {109, 45, 15, 10, 10}, 8, false},
        {"parent born 1780, parent gap 200", {110, 200, 15, 10, 10}, 11, true},
        {"child born 1900, maximum age 145", {145, 45, 15, 10, 10}, 9, true},
        {"child born 1900, child gap 30", {110, 45, 30, 10, 10}, 9, false},
        {"spouse born 1905, spouse gap 5", {110, 45, 15, 5, 10}, 13, false},
        {"spouse born 1905, spouse gap 11", {110, 45, 15, 11, 10}, 13, true},
        {"married 1920, maximum age 120", {120, 45, 15, 10, 10}, 14, true},
        {"married 1920, marriage gap 15", {120, 45, 15, 10, 15}, 14, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(probablyLiving(c, k.id, kToday, k.s), k.living) << k.what;
        EXPECT_EQ(probablyLivingAll(c, kToday, k.s)[size_t(k.id)], k.living) << k.what;
    }
    // Today is a parameter: in 1950 the man born 1905 was living.
    EXPECT_TRUE(probablyLiving(c, 12, {1950, 1, 1}, {}));
}

TEST_F(Privacy, NameOnlyKeepsBoxLinksAndSurnameAndClearsTheRest) {
    const int annaWidth = c.entry(1).iBoxWidth;
    OutgoingFamily out(c, {LivingMode::NameOnly, kToday, {}});
    ASSERT_TRUE(out.ok());
    ASSERT_TRUE(out.hidden());
    EXPECT_EQ(out.hiddenCount(), 6);
    Collection& f = out.family();
    // The masked family must be a separate Collection. Otherwise the checks below would read, and
    // the masking would have changed, the open family.
    ASSERT_NE(&f, &c);
    PersonRecord anna = rec(f, 1);
    EXPECT_EQ(anna.forename(), "Living");
    EXPECT_EQ(anna.middle(), "");
    EXPECT_EQ(anna.surname(), "Young");
    EXPECT_EQ(anna.cSex(), 'F');
    EXPECT_EQ(anna.iFather(), 2);
    EXPECT_EQ(anna.iHusband(), 3);
    EXPECT_EQ(anna.iWifeSlot(), 1);
    for (Event e : {Event::Birth, Event::Baptism, Event::Marriage, Event::Divorce, Event::Death, Event::Burial}) {
        EXPECT_EQ(anna.date(e), 0u);
        EXPECT_EQ(anna.place(e), "");
        EXPECT_EQ(anna.source(e), "");
    }
    // The joined text is empty just when each of the five parts is empty. The OR of dates further
    // down works the same way with zero.
    EXPECT_EQ(anna.occupation() + anna.user1() + anna.user2() + anna.notes() + anna.picture(), "");
    EXPECT_EQ(anna.iLength(), 464);
    const PersonTableEntry& e = f.entry(1);
    EXPECT_EQ(fieldText(e.szForename), "Living");
    EXPECT_EQ(fieldText(e.szOccupation) + fieldText(e.szUser2) + fieldText(e.szMiddle), "");
    EXPECT_EQ(e.dtBirth | e.dtMarriage, 0u);
    EXPECT_TRUE(e.placed());
    EXPECT_EQ(e.iPosX, c.entry(1).iPosX);
    // The box is measured again for the new name: "Living Young" has 12 characters of 7 pixels, so
    // 84. The next check shows that the old width was not simply copied.
    EXPECT_EQ(e.iBoxWidth, int(std::string("Living Young").size()) * RecordingCanvas::kCharWidth);
    EXPECT_NE(e.iBoxWidth, annaWidth);
    // The dead wife of a living man keeps her own data, not the marriage.
    PersonRecord nora = rec(f, 17);
    EXPECT_EQ(nora.forename(), "Nora");
    EXPECT_EQ(nora.date(Event::Death), makeDate(2020, 10, 10));
    EXPECT_EQ(nora.date(Event::Marriage) | nora.date(Event::Divorce), 0u);
    EXPECT_EQ(nora.place(Event::Marriage), "");
    EXPECT_EQ(f.entry(17).dtMarriage, 0u);
    // The link to the living husband stays in this mode, since he is still in the family under a
    // masked name.
    EXPECT_EQ(nora.iHusband(), 16);
    // A dead couple keeps its marriage; the open family is untouched.
    EXPECT_EQ(rec(f, 15).place(Event::Marriage), "DeadmarrJulia");
    EXPECT_EQ(rec(c, 1).forename(), "Anna");
    EXPECT_EQ(rec(c, 17).place(Event::Marriage), "LivmarrNora");
    EXPECT_EQ(fieldText(c.entry(1).szForename), "Anna");
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Privacy, LeaveOutDropsRecordsAndEveryLink) {
    OutgoingFamily out(c, {LivingMode::LeaveOut, kToday, {}});
    ASSERT_TRUE(out.ok());
    Collection& f = out.family();
    EXPECT_EQ(f.iPersons, c.iPersons - 6);
    for (const Person& p : persons()) {
        // livePerson tells whether the id is in use, not whether the person is alive: it must be
        // true for the dead, who remain, and false for the living, who were dropped.
        EXPECT_EQ(f.livePerson(p.id), !p.living) << p.forename;
        if (!p.living) continue;
        EXPECT_EQ(f.index[size_t(p.id)].iLength, 0);
        EXPECT_EQ(fieldText(f.entry(p.id).szSurname), "");
    }
    // Nobody points to a left-out person, in the table or in a record.
    for (int i = 1; i <= f.iMaxId; ++i) {
        // Ids are not closed up after a removal, so the loop runs to iMaxId and skips the gaps.
        if (!f.livePerson(i)) continue;
        const PersonTableEntry& e = f.entry(i);
        PersonRecord r = rec(f, i);
        // Links exist in the table and in the record, so both sets of three are checked. 0 means
        // no link.
        for (int link :
             {int(e.iMother), int(e.iFather), int(e.iHusband), int(r.iMother()), int(r.iFather()), int(r.iHusband())})
            EXPECT_TRUE(link == 0 || f.livePerson(link)) << "person " << i << " links " << link;
    }
    // Nora's husband was left out: she is unmarried, without the marriage.
    PersonRecord nora = rec(f, 17);
    EXPECT_EQ(nora.iHusband(), 0);
    EXPECT_EQ(nora.iWifeSlot(), 0);
    EXPECT_EQ(nora.place(Event::Marriage), "");
    EXPECT_EQ(nora.date(Event::Death), makeDate(2020, 10, 10));
    EXPECT_EQ(rec(f, 2).forename(), "Albert");
}

TEST_F(Privacy, LeaveOutNumbersTheRemainingWivesAgain) {
    // Albert (dead) gets a living first wife and a dead second and third.
    auto b = newRecordBuffer();
    // Changes the husband and the slot in the record and in the table, which must agree. The
    // setters write into b, which writekdf then stores, and b is cleared first because the wives
    // share it. A failed ASSERT leaves just this lambda, not the test.
    auto marry = [&](int wife, int slot) {
        b->clear();
        ASSERT_EQ(readkdf(c, *b, wife), 1);
        PersonRecord r(*b);
        r.setIHusband(2);
        r.setIWifeSlot(int16_t(slot));
        ASSERT_EQ(writekdf(c, *b, wife), 1);
        c.entry(wife).iHusband = 2;
        c.entry(wife).iWifeSlot = int16_t(slot);
    };
    c.entry(3).iWifeSlot = 0;  // Liam loses Anna to Albert
    marry(1, 1);
    marry(5, 2);
    marry(11, 3);
    // In a wife iWifeSlot is her place among the husband's wives; in the husband it is their
    // number. With the first of three wives left out, his 3 becomes 2 and the slots 2 and 3 become
    // 1 and 2.
    c.entry(2).iWifeSlot = 3;
    OutgoingFamily out(c, {LivingMode::LeaveOut, kToday, {}});
    ASSERT_TRUE(out.ok());
    Collection& f = out.family();
    EXPECT_EQ(f.entry(2).iWifeSlot, 2);
    EXPECT_EQ(rec(f, 2).iWifeSlot(), 2);
    EXPECT_EQ(f.entry(5).iWifeSlot, 1);
    EXPECT_EQ(rec(f, 5).iWifeSlot(), 1);
    EXPECT_EQ(f.entry(11).iWifeSlot, 2);
    EXPECT_EQ(rec(f, 11).iWifeSlot(), 2);
}

TEST_F(Privacy, ShowIsTheOpenFamilyAndAFailedReadIsReported) {
    OutgoingFamily shown(c, {LivingMode::Show, kToday, {}});
    EXPECT_TRUE(shown.ok());
    EXPECT_FALSE(shown.hidden());
    EXPECT_EQ(&shown.family(), &c);
    // Reads are counted only while failRead is set, so the reads made so far do not count and the
    // third one from here fails.
    files.failRead = 3;
    OutgoingFamily broken(c, {LivingMode::NameOnly, kToday, {}});
    EXPECT_FALSE(broken.ok());
    EXPECT_EQ(errors.lastCode(), IDS_DATAFILEREAD);
}

TEST(PrivacyMode, TextsReadBack) {
    for (LivingMode m : {LivingMode::Show, LivingMode::NameOnly, LivingMode::LeaveOut})
        EXPECT_EQ(livingModeOf(livingModeText(m)), m);
    EXPECT_EQ(livingModeOf("name-only"), LivingMode::NameOnly);
    // Unknown or empty text gives no mode at all, so the caller can keep its default.
    EXPECT_FALSE(livingModeOf("hide"));
    EXPECT_FALSE(livingModeOf(""));
}

}  // namespace
}  // namespace kh::test

namespace kh::test {
namespace {

TEST(PrivacySettingsFile, SectionPrivacyWithDefaultsAndRanges) {
    std::map<std::string, std::string> keys;
    // The lambda refers to keys, so assigning a new map below changes what the next readSettings
    // sees. A missing key gives nullopt, which differs from an empty value.
    auto read = [&](std::string_view section, std::string_view key) -> std::optional<std::string> {
        auto it = keys.find(std::string(section) + "/" + std::string(key));
        if (it == keys.end()) return std::nullopt;
        return it->second;
    };
    Settings s = readSettings(read);
    EXPECT_EQ(s.privacy.mode, LivingMode::Show);
    EXPECT_EQ(s.privacy.rule.iMaxAge, 110);
    EXPECT_EQ(
        s.privacy.rule.iParentGap + s.privacy.rule.iChildGap + s.privacy.rule.iSpouseGap + s.privacy.rule.iMarriageGap,
        45 + 15 + 10 + 10);
    // The numbers differ from the defaults and from one another, so a key read into the wrong
    // field would show.
    keys = {{"Privacy/living", "leave-out"}, {"Privacy/maxage", "100"},  {"Privacy/parentgap", "40"},
            {"Privacy/childgap", "12"},      {"Privacy/spousegap", "8"}, {"Privacy/marriagegap", "5"}};
    s = readSettings(read);
    EXPECT_EQ(s.privacy.mode, LivingMode::LeaveOut);
    EXPECT_EQ(s.privacy.rule.iMaxAge, 100);
    EXPECT_EQ(s.privacy.rule.iParentGap, 40);
    EXPECT_EQ(s.privacy.rule.iChildGap, 12);
    EXPECT_EQ(s.privacy.rule.iSpouseGap, 8);
    EXPECT_EQ(s.privacy.rule.iMarriageGap, 5);
    // What is not understood keeps the default.
    keys = {{"Privacy/living", "hide"}, {"Privacy/maxage", "0"}, {"Privacy/childgap", "-3"}};
    // An unknown mode, a maximum age of 0 and a negative gap are each replaced by the default, not
    // moved to the nearest allowed value.
    s = readSettings(read);
    EXPECT_EQ(s.privacy.mode, LivingMode::Show);
    EXPECT_EQ(s.privacy.rule.iMaxAge, 110);
    EXPECT_EQ(s.privacy.rule.iChildGap, 15);
    keys = {{"Privacy/living", "name"}};
    EXPECT_EQ(readSettings(read).privacy.mode, LivingMode::NameOnly);
}

}  // namespace
}  // namespace kh::test
