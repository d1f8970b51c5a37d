#include <gtest/gtest.h>

#include "core/shell/dialog_placement.h"
#include "core/shell/error_text.h"

using namespace kh;

namespace {

struct TableStrings : Strings {
    std::string get(int id) const override {
        if (id == 45) return "The file cannot be opened.";
        if (id == 38) return "Dialog error ";
        if (id == 300) return std::string(300, 'x');
        return {};
    }
};

TEST(FatalErrorText, Forms) {
    TableStrings s;
    EXPECT_EQ(FatalErrorText(s, 45, nullptr, 0, false), "The file cannot be opened.");
    EXPECT_EQ(FatalErrorText(s, 45, "readkdf", 12, true),
              "Fatal Error\n\nThe file cannot be opened.\n\nFile: readkdf\n\nLine: 12");
    EXPECT_EQ(FatalErrorText(s, 45, nullptr, 7, false), "The file cannot be opened.\n\nLine: 7");
    // A missing string leaves an empty line before the source.
    EXPECT_EQ(FatalErrorText(s, 1, "settabid", 48, false), "\n\nFile: settabid\n\nLine: 48");
    EXPECT_EQ(FatalErrorText(s, 300, nullptr, 0, false).size(), 255u);
    BuiltinStrings real;
    EXPECT_EQ(FatalErrorText(real, 35, "settabid", 48, false), real.get(35) + "\n\nFile: settabid\n\nLine: 48");
}

// A report about a file names it: in its sentence where the text has a
// place for it, else on a line of its own before the text.
TEST(FatalErrorText, ReportAboutAFile) {
    struct Strings2 : TableStrings {
        std::string get(int id) const override {
            if (id == 300) return "%1 could not be saved: %2.";
            if (id == 305) return "the disk is full";
            return TableStrings::get(id);
        }
    } s;
    EXPECT_EQ(ReportAboutText(s, 45, "C:\\FAM\\SMITH.KDF", 0), "C:\\FAM\\SMITH.KDF\n\nThe file cannot be opened.");
    EXPECT_EQ(ReportAboutText(s, 45, "", 0), "The file cannot be opened.");
    EXPECT_EQ(ReportAboutText(s, 300, "SMITH.KDF", 305), "SMITH.KDF could not be saved: the disk is full.");
}

TEST(FatalErrorText, CommonDialogError) {
    TableStrings s;
    EXPECT_EQ(commdlgerrText(s, 0), "");
    EXPECT_EQ(commdlgerrText(s, 12290), "Dialog error 12290");
}

TEST(CenterDlg, Placement) {
    struct Case {
        Rect parent, dialog;
        Point expected;
    } cases[] = {
        {{100, 100, 500, 400}, {0, 0, 200, 100}, {200, 200}},
        {{100, 100, 501, 401}, {0, 0, 201, 101}, {200, 200}},    // halves toward zero
        {{-300, -300, 100, 100}, {0, 0, 300, 300}, {0, 0}},      // off the left and top
        {{900, 700, 1280, 1100}, {0, 0, 400, 300}, {880, 724}},  // beyond right and bottom
        {{0, 0, 1280, 1024}, {0, 0, 1500, 1100}, {0, 0}},        // larger than the screen
    };
    for (const Case& k : cases) {
        Point p = centerdlg(k.parent, k.dialog, 1280, 1024);
        EXPECT_EQ(p.x, k.expected.x);
        EXPECT_EQ(p.y, k.expected.y);
    }
}

}  // namespace
