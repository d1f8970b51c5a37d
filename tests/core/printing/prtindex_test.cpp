#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct IndexReport : PrintFixture {
    void family() {
        auto born = [](DateValue d) { return [d](PersonRecord& r) { r.setDate(Event::Birth, d); }; };
        person(1, "john", "Smith", 'M', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1850, 5, 12));
            r.setDate(Event::Death, makeDate(1900, 1, 1));
        });
        person(2, "JOHN", "SMITH", 'M', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1849, 1, 3));
            r.setDate(Event::Death, makeDate(1890, 0, 0));
        });
        person(3, "Gone", "Aaron", 'M', [](PersonRecord& r) { r.setWFlags(PF_DELETED); });
        person(4, "Zoe", "Adams", 'F', [](PersonRecord& r) {
            r.setDate(Event::Baptism, makeDate(1850, 0, DateCirca));
            r.setDate(Event::Burial, makeDate(1880, 2, 2));
        });
        person(5, "Al", "Brown", 'M', [](PersonRecord& r) {
            r.setIMother(4);
            r.setIFather(1);
        });
        person(6, "Eve", "Cole", 'F', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1850, 0, DateBefore));
            r.setIHusband(1);
            r.setIWifeSlot(1);
        });
        person(7, "Dan", "Dale", 'M', born(makeDate(1850, 0, DateAfter)));
        person(8, "Ed", "Earl", 'M', born(makeDate(1850, 2, DateQuarter)));
        person(9, "Fay", "Finn", 'F', born(makeDate(1850, 0, 0)));
        person(10, "Gus", "Gray", 'M', born(makeDate(1850, 5, 3)));
    }
    // The ids of each page, read from the ID column (right edge 135).
    std::vector<std::vector<std::string>> idsByPage() {
        std::vector<std::vector<std::string>> out;
        for (const Drawn& d : texts()) {
            if (d.x + width(d.text) != 135 || d.text == "ID") continue;
            if (int(out.size()) < d.page) out.resize(size_t(d.page));
            out[size_t(d.page - 1)].push_back(d.text);
        }
        return out;
    }
};

TEST_F(IndexReport, FourOrdersSkippingDeletedPersons) {
    using Pages = std::vector<std::vector<std::string>>;
    struct Case {
        int command;
        Pages pages;
    };
    const Case cases[] = {
        {IDM_INDEXID, {{"1", "2", "4", "5"}, {"6", "7", "8", "9"}, {"10"}}},
        // Names equal but for case keep id order.
        {IDM_INDEXNAME, {{"4", "5", "6", "7"}, {"8", "9", "10", "1"}, {"2"}}},
        // None first; then by year; before, circa, year only, months (the
        // quarter counts as its number), after; same month keeps id order.
        {IDM_INDEXBIRTH, {{"5", "2", "6", "4"}, {"9", "8", "1", "10"}, {"7"}}},
        {IDM_INDEXDEATH, {{"5", "6", "7", "8"}, {"9", "10", "4", "2"}, {"1"}}},
        {1234, {{"1", "2", "4", "5"}, {"6", "7", "8", "9"}, {"10"}}},
    };
    family();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        open(8);
        ASSERT_EQ(prtindex(*ctx, k.command), 1);
        EXPECT_EQ(idsByPage(), k.pages);
        EXPECT_EQ(find("page: 3", 3)->y, footY());
        EXPECT_FALSE(find("Aaron, Gone"));
    }
}

TEST_F(IndexReport, ColumnsFollowTheWidestNameAndYearsCarryTheirQualifier) {
    family();
    open(20);
    ASSERT_EQ(prtindex(*ctx, IDM_INDEXID), 1);
    // W0 7, Wp 42, widest name "SMITH, JOHN" 77: slack 834 - 156 - 77 - 42.
    const int slack = 559;
    auto right = [&](const char* text, int line) {
        for (const Drawn& d : texts())
            if (d.text == text && d.y == lineY(line)) return d.x + width(d.text);
        return -1;
    };
    // Lines from 4 on in id order: 1, 2, 4, 5, 6, 7, 8, 9, 10.
    EXPECT_EQ(right("1850", 4), 862 - slack);
    EXPECT_EQ(right("1900", 4), 932 - slack);
    EXPECT_EQ(right("c1850", 6), 862 - slack);  // the baptism when no birth
    EXPECT_EQ(right("1880", 6), 932 - slack);   // the burial when no death
    EXPECT_EQ(right("4", 7), 988 - slack);      // mother
    EXPECT_EQ(right("1", 7), 1044 - slack);     // father
    EXPECT_EQ(right("1", 8), 1100 - slack);     // husband
    EXPECT_EQ(right("bef 1850", 8), 862 - slack);
    EXPECT_EQ(right("aft 1850", 9), 862 - slack);
    EXPECT_EQ(right("1850", 10), 862 - slack);  // a quarter prints its year
    EXPECT_EQ(right("Husb", 2), 1100 - slack);
    // Brown has no dates and no husband: only id, name and the two links.
    int onLine7 = 0;
    for (const Drawn& d : texts()) onLine7 += d.y == lineY(7);
    EXPECT_EQ(onLine7, 4);
}

TEST_F(IndexReport, NamesCarryTheirIdWhenTheSettingAsksForIt) {
    family();
    c.bShowId = true;
    open(20);
    ctx->bSurnameFirst = false;
    ASSERT_EQ(prtindex(*ctx, IDM_INDEXNAME), 1);
    EXPECT_TRUE(find("Al Brown (5)"));
    // "Zoe Adams (4)" now sorts last, after "john Smith (1)".
    EXPECT_EQ(idsByPage()[0].back(), "4");
}

TEST_F(IndexReport, WithoutBodyLinesEveryLineStartsAPage) {
    family();
    open(0);
    ASSERT_LE(job->giPrtLines, 0);
    ASSERT_EQ(prtindex(*ctx, IDM_INDEXID), 1);
    EXPECT_EQ(dev.started, 9);
    EXPECT_EQ(idsByPage()[8], std::vector<std::string>{"10"});
}

TEST_F(IndexReport, ALongNameLeavesTheColumnsAtTheRightEdge) {
    person(1, "Bartholomew Maximilian", "Featherstonehaugh", 'M',
           [](PersonRecord& r) { r.setDate(Event::Birth, makeDate(850, 0, 0)); });
    open(20, 300);
    ASSERT_EQ(prtindex(*ctx, IDM_INDEXID), 1);
    EXPECT_EQ(find("850")->x + width("850"), 400 - 35 - 21 - 35 - 21 - 35 - 21 - 28 - 42);
}

}  // namespace

namespace kh {
namespace {

// Accented surnames stand with their letter, not after Z.
TEST_F(IndexReport, ByNameAccentedSurnamesSortWithTheirLetter) {
    const char* surnames[] = {"Zola",
                              "\xD8stergaard",
                              "N\xFA\xF1"
                              "ez M\xFCller",
                              "\xC9luard",
                              "Adams",
                              "N\xFA\xF1"
                              "ez",
                              "\xE1"
                              "balos",
                              "Olsen"};
    for (int id = 1; id <= 8; ++id) person(id, "Ana", surnames[id - 1], 'F', [](PersonRecord&) {});
    open(20);
    ASSERT_EQ(prtindex(*ctx, IDM_INDEXNAME), 1);
    // ábalos, Adams, Éluard, Núñez, Núñez Müller, Olsen, Østergaard, Zola
    EXPECT_EQ(idsByPage()[0], (std::vector<std::string>{"7", "5", "4", "6", "3", "8", "2", "1"}));
}

}  // namespace
}  // namespace kh
