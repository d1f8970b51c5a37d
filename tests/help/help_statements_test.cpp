// What the help says the program does, checked against the program's own
// routines: the forms in which dates come back, the person list's dates,
// the OKs that empty names take, the reasons of a failed import.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/dates/date.h"
#include "core/editing/person_form.h"
#include "core/interchange/gedcom_import.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "help/help_compiler.h"

using namespace kh;

namespace {

// A topic's text as a reader sees it: its paragraphs, blanks collapsed.
std::string topicText(const std::string& context) {
    std::ifstream in(KH_HELP_TEXT, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    help::HelpSource src;
    std::string error;
    if (!help::parseHelpSource(ss.str(), src, error)) return "(" + error + ")";
    std::string text;
    for (const help::Topic& t : src.topics) {
        if (t.context != context) continue;
        for (const help::Paragraph& p : t.paragraphs) {
            for (const help::Run& r : p.runs) text += r.text;
            text += ' ';
        }
    }
    std::string collapsed;
    for (char ch : text)
        if (!(ch == ' ' || ch == '\n' || ch == '\r') || (!collapsed.empty() && collapsed.back() != ' '))
            collapsed += ch == '\n' || ch == '\r' ? ' ' : ch;
    return collapsed;
}

TEST(HelpStatements, DatesComeBackAsTheHelpSays) {
    const FixedDateSettings mdy(0, "/");
    const BuiltinStrings strings;
    const std::string dates = topicText("dates");
    const struct {
        const char *typed, *shown;
    } kForms[] = {{"6/7/1861", "06/07/1861"}, {"3/1871", "03/1871"}, {"c 1850", "c1850"}, {"AFT 1850", "aft 1850"}};
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.typed);
        const DateValue v = ParseDate(f.typed, mdy);
        ASSERT_NE(v, 0u);
        EXPECT_EQ(FormatDate(v, Numeric, mdy, strings), f.shown);
        EXPECT_EQ(ParseDate(f.shown, mdy), v) << "what a dialog shows reads back";
        const std::string typed = f.typed;
        EXPECT_TRUE(dates.find(typed + " as " + f.shown) != std::string::npos ||
                    dates.find(typed + " comes back as " + f.shown) != std::string::npos)
            << dates;
    }
    // The person list: numbers from the layouts, month names from Add Person.
    const std::string list = topicText("person_list");
    const DateValue born = makeDate(1820, 1, 17);
    for (DateStyle style : {Numeric, ShortMonth})
        EXPECT_NE(list.find("\"b. " + FormatDate(born, style, mdy, strings) + "\""), std::string::npos) << list;
    EXPECT_NE(list.find("only when \"Show person numbers\" is ticked"), std::string::npos) << list;
}

TEST(HelpStatements, EmptyNamesTakeTheOksTheHelpCounts) {
    const FixedDateSettings mdy(0, "/");
    auto buf = newRecordBuffer();
    PersonForm f;
    f.sex = 'F';
    f.age = "";
    int oks = 1;
    while (storePersonForm(f, *buf, mdy) != 0 && oks < 5) ++oks;
    EXPECT_EQ(oks, 3);
    EXPECT_NE(topicText("person_dialog").find("With both empty it takes three OKs."), std::string::npos);
}

TEST(HelpStatements, AFailedImportGivesItsReasonInTheHelp) {
    const std::string gedcom = topicText("gedcom");
    std::string noHeader = kNoHeaderMessage;
    noHeader.pop_back();  // the help goes on with the line
    EXPECT_NE(gedcom.find("\"The GEDCOM import failed.\" and why"), std::string::npos) << gedcom;
    EXPECT_NE(gedcom.find(noHeader + ": line 1 reads"), std::string::npos) << gedcom;
    EXPECT_NE(gedcom.find("\"The file is empty.\""), std::string::npos) << gedcom;
}

}  // namespace
