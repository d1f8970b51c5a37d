// The chart command's pictures of a data file: the family's own tree fonts
// named in the SVG with blanks kept, and the wives lined up beside their
// husbands as the program's Open lines them up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/commands.h"
#include "core/data/data_file.h"
#include "core/data/person_record.h"
#include "core/dates/date.h"
#include "core/port/std_files.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

// Builds a small family in memory, saves it as a data file, runs the registered chart command on
// it and reads the resulting SVG back as text. Each test describes its persons as Placed rows and
// its fonts in a DataFileState; family() turns these into family.kdf, and svgOf() turns that into
// one string. The static helpers then cut single text elements and their coordinates out of the
// string, so the checks need no XML parser. Both files lie in the fixture's folder, which lasts
// for one test.
struct Placed {
    int id;
    const char* forename;
    const char* surname;
    char sex;
    int x, y, husband, wifeSlot;
};

class ChartOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes whole.
        dir = fs::temp_directory_path() / ("khchart" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Stores each person in a fresh record buffer under the given id, so a husband value must be
    // the id of another row, or 0 as in the rows without one. Failures are reported with EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    fs::path family(const std::vector<Placed>& persons, const DataFileState& st) {
        StdFileSystem files;
        RecordingErrors errors;
        Collection c(files, errors);
        EXPECT_EQ(initkdf(c, true), 1);
        for (const Placed& p : persons) {
            auto b = newRecordBuffer();
            PersonRecord r(*b);
            r.setIId(int16_t(p.id));
            r.setForename(p.forename);
            r.setSurname(p.surname);
            r.setCSex(p.sex);
            r.setDate(Event::Birth, makeDate(1850, 3, 4));
            r.setWFlags(PF_PLACED);
            r.setIPosX(int16_t(p.x));
            r.setIPosY(int16_t(p.y));
            r.setIHusband(int16_t(p.husband));
            r.setIWifeSlot(int16_t(p.wifeSlot));
            r.setLengthFromNotes(464);
            writekdf(c, *b, p.id);
            settabid(c, *b, p.id, true);
            ++c.iPersons;
        }
        fs::path kdf = dir / "family.kdf";
        EXPECT_EQ(savekdf(c, kdf.string(), st, false), 1);
        return kdf;
    }

    // If no command is called chart, or it writes nothing, the stream yields an empty string; the
    // callers notice this when element() finds no name in it.
    std::string svgOf(const fs::path& kdf) {
        fs::path svg = dir / "chart.svg";
        for (const cli::Command& c : cli::commands())
            if (std::string(c.name) == "chart") {
                EXPECT_EQ(c.run({kdf.string(), svg.string(), "--quiet"}), 0);
            }
        std::ifstream in(svg);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The <text> element that holds text.
    static std::string element(const std::string& svg, const std::string& text) {
        size_t at = svg.find(">" + text + "</text>");
        if (at == std::string::npos) return {};
        size_t start = svg.rfind("<text", at);
        // The 8 counts the ">" and the seven characters of "</text>"; for "Tom Hale" the piece
        // ends 16 characters after at.
        return svg.substr(start, at - start + text.size() + 8);
    }
    // The blank before the name keeps "y" from matching the tail of a longer attribute name.
    // Digits alone are captured, so 40.5 gives 40, while a negative or absent value gives -1.
    static int attribute(const std::string& element, const char* name) {
        std::smatch m;
        std::regex re(std::string(" ") + name + "=\"([0-9]+)");
        return std::regex_search(element, m, re) ? std::stoi(m[1]) : -1;
    }

    fs::path dir;
};

TEST_F(ChartOutput, SvgNamesTheFamilysFontsAndKeepsBlanks) {
    DataFileState st;
    setDefaultFonts(st);
    std::strcpy(st.lfName.lfFaceName.data(), "Times New Roman");
    st.lfName.lfWeight = 700;
    std::strcpy(st.lfDate.lfFaceName.data(), "Courier New");
    st.lfDate.lfItalic = 1;
    std::string svg = svgOf(family({{1, "Ann   Marie", "Hale", 'F', 40, 40, 0, 0}}, st));
    const std::string name = element(svg, "Ann   Marie Hale");
    ASSERT_FALSE(name.empty()) << svg;
    EXPECT_NE(name.find("xml:space=\"preserve\""), std::string::npos) << name;
    EXPECT_NE(name.find("font-family=\"'Times New Roman', 'Liberation Serif', serif\""), std::string::npos) << name;
    EXPECT_NE(name.find("font-weight=\"bold\""), std::string::npos) << name;
    // Every text keeps its blanks and names its face; none is Liberation Sans alone.
    std::regex text("<text [^>]*>");
    // Counted because the italic check inside the loop would pass unnoticed if no text used the
    // date font.
    int dates = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
        const std::string t = it->str();
        EXPECT_NE(t.find("xml:space=\"preserve\""), std::string::npos) << t;
        if (t.find("'Courier New', 'Liberation Mono', monospace") != std::string::npos) {
            ++dates;
            EXPECT_NE(t.find("font-style=\"italic\""), std::string::npos) << t;
        }
    }
    EXPECT_GE(dates, 1) << "no date in the family's date font:\n" << svg;
    EXPECT_EQ(svg.find("Liberation Sans, Arial"), std::string::npos);
}

// A wife stored away from her husband (as a file saved before the husband
// moved) stands beside him once the file is read, as Open shows her.
TEST_F(ChartOutput, WivesStandBesideTheirHusbandsAfterLoading) {
    DataFileState st;
    setDefaultFonts(st);
    std::string svg =
        svgOf(family({{1, "Tom", "Hale", 'M', 40, 40, 0, 1}, {2, "Ann", "Hale", 'F', 700, 400, 1, 1}}, st));
    const std::string husband = element(svg, "Tom Hale"), wife = element(svg, "Ann Hale");
    ASSERT_FALSE(husband.empty()) << svg;
    ASSERT_FALSE(wife.empty()) << svg;
    EXPECT_EQ(attribute(wife, "y"), attribute(husband, "y")) << husband << "\n" << wife;
    EXPECT_GT(attribute(wife, "x"), attribute(husband, "x"));
    // Being right of Tom would also hold for a wife left at her stored 700, so this bound shows
    // that she moved sideways too.
    EXPECT_LT(attribute(wife, "x"), 700) << wife;
}

}  // namespace
}  // namespace kh::test
