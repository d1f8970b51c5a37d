// Printing from the program's windows to the CUPS PDF printer: every print
// command through the real print dialog, read back from the PDF; cancelling,
// copies, the abort dialog, the range dialog and the page set-up dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/data/data_file.h"
#include "core/printing/report_table.h"
#include "core/printing/reports.h"
#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/pdf_output.h"
#include "win/editing/editing_commands.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"
#include "win/tools/tools.h"
#include "win/tree/tree_procs.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr int kCopiesEdit = 0x482;  // edt3 of the common print dialog

// Letters only, so the PDF text reads it back as it was printed.
std::string randomSurname() {
    std::random_device rd;
    std::string s = "Q";
    for (int i = 0; i < 9; ++i) s += char('a' + rd() % 26);
    return s;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void setText(HWND hDlg, int id, const char* t) {
    SendMessageA(GetDlgItem(hDlg, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t));
}
HWND focusOf(HWND hDlg) {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    GetGUIThreadInfo(GetWindowThreadProcessId(hDlg, nullptr), &gti);
    return gti.hwndFocus;
}

class Printing : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(out.ready()) << out.error();
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        freshSettings(std::string(dir) + "kh_print_test.ini");
        ASSERT_NO_FATAL_FAILURE(start());
        win::registerPrintCommands();
        win::printerAtStartup();
        surname = randomSurname();
        family();
    }
    Collection& c() { return *win::gApp->collection; }

    void person(int id, const char* fore, char sex, DateValue birth, int mother, int father, int husband, int slot,
                int x, int y) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname(surname);
        r.setForename(fore);
        r.setCSex(sex);
        r.setDate(Event::Birth, birth);
        r.setPlace(Event::Birth, "Leeds");
        if (husband) r.setDate(Event::Marriage, makeDate(1872, 6, 12));
        r.setWFlags(uint16_t(PF_BURIED | PF_PLACED));
        r.setIPosX(int16_t(x));
        r.setIPosY(int16_t(y));
        r.setIMother(int16_t(mother));
        r.setIFather(int16_t(father));
        r.setIHusband(int16_t(husband));
        r.setIWifeSlot(int16_t(slot));
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, id), 1);
        ASSERT_EQ(settabid(c(), *b, id, true), 1);
        ++c().iPersons;
    }
    // Father, mother and their son, the son current.
    void family() {
        person(1, "John", 'M', makeDate(1850, 3, 5), 0, 0, 0, 1, 40, 40);
        person(2, "Mary", 'F', makeDate(1852, 7, 9), 0, 0, 1, 1, 200, 40);
        person(3, "William", 'M', makeDate(1875, 1, 20), 2, 1, 0, 0, 120, 160);
        c().iCurrent = 3;
        auto b = newRecordBuffer();
        FamilyRecord f(*b);
        f.setFamily("The " + surname + " family");
        f.setText1("Collected in Leeds");
        f.setText2("Chart caption line");
        f.setNotes("Notes of the family.");
        f.setLengthFromNotes(147);
        ASSERT_EQ(writekdf(c(), *b, 0), 1);
    }

    // Runs a print command while a helper answers the print dialog with
    // copies (0: Cancel). seenPrint says whether the dialog came.
    void print(int command, int copies, const std::function<void(HWND)>& before = {}) {
        std::atomic<bool> seen{false};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", "Print");
            if (!dlg) return;
            seen = true;
            if (copies == 0) {
                pressButton(dlg, IDCANCEL);
                return;
            }
            std::string n = std::to_string(copies);
            setText(dlg, kCopiesEdit, n.c_str());
            pressButton(dlg, IDOK);
        });
        if (before) before(main);
        win::runCommand(main, command, 0, 0);
        h.join();
        seenPrint = seen;
    }

    // The new PDF whose text holds marker.
    bool waitForPdf(const std::string& marker, PrintedPdf* pdf, int timeoutMs = 20000) {
        std::set<std::string> others;
        return waitFor(
            [&] {
            for (const std::string& name : out.newFiles("Kinhaven")) {
                if (others.count(name)) continue;
                std::string path = out.unixDir() + "/" + name, text;
                if (runUnix({"/usr/bin/pdftotext", "-layout", path, "-"}, &text) != 0) continue;  // still written
                if (text.find(marker) == std::string::npos) {
                    others.insert(name);
                    continue;
                }
                pdf->unixPath = path;
                pdf->text = text;
                others.insert(name);
                return true;
            }
            return false;
            },
            timeoutMs);
    }
    int pdfPages(const std::string& path) {
        std::string info;
        if (runUnix({"/usr/bin/pdfinfo", path}, &info) != 0) return -1;
        size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : atoi(info.c_str() + at + 6);
    }

    PdfOutput out;
    std::string surname;
    bool seenPrint = false;
};

struct ReportCase {
    int command;
    std::vector<std::string> texts;
};

TEST_F(Printing, EveryReportCommandPrintsItsPages) {
    const std::vector<ReportCase> cases = {
        {IDM_INDEXID, {"Family Index", "ID", "Mthr", "Husb", "William"}},
        {IDM_INDEXNAME, {"Family Index", "Mary"}},
        {IDM_INDEXBIRTH, {"Family Index", "John"}},
        {IDM_INDEXDEATH, {"Family Index", "John"}},
        {IDM_TIMELINE1, {"Family Timeline", "Event", "William"}},
        {IDM_TIMELINE2, {"Family Timeline", "Mary"}},
        {IDM_PRINTAHNEN, {"Ahnentafel", "No.", "b./bap.", "William", "John"}},
        {IDM_PRINTCALENDAR, {"Family Calendar", "Event", "Mary"}},
        {IDM_PRINTKINSHIP, {"Kinship", "Relatives of", "father", "mother", "John"}},
        {IDM_PRINTGROUP, {"Family Group", "William", "Mary"}},
        {IDM_PRINTFAMILY, {" family", "Collected in Leeds", "Notes of the family."}},
        {IDM_PRINTPERSON, {", William", "Born at Leeds", "Mother: Mary"}},
        {IDM_PRINTALL, {", John", ", Mary", ", William"}},
        {IDM_PRINTCHART, {"John", "Mary", "William"}},
    };
    for (const ReportCase& rc : cases) {
        SCOPED_TRACE("command " + std::to_string(rc.command));
        PdfOutput before;
        out = before;
        print(rc.command, 1);
        ASSERT_TRUE(seenPrint) << "the print dialog did not open";
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_EQ(win::printAbort().dialog, nullptr);
        PrintedPdf pdf;
        ASSERT_TRUE(waitForPdf(surname, &pdf)) << "nothing printed";
        EXPECT_NE(pdf.text.find("Kinhaven v1.4"), std::string::npos) << pdf.text;
        for (const std::string& t : rc.texts) EXPECT_NE(pdf.text.find(t), std::string::npos) << t << "\n" << pdf.text;
        // Person sheets, the family sheet and the chart carry no page numbers.
        const bool paged = rc.command != IDM_PRINTPERSON && rc.command != IDM_PRINTALL &&
                           rc.command != IDM_PRINTCHART && rc.command != IDM_PRINTFAMILY;
        EXPECT_EQ(pdf.text.find("page: 1") != std::string::npos, paged) << pdf.text;
        std::string ignored;
        // KH_KEEP_REPORTS names a Linux directory that keeps the PDFs for looking at.
        char keep[MAX_PATH];
        if (GetEnvironmentVariableA("KH_KEEP_REPORTS", keep, sizeof keep))
            runUnix({"/bin/cp", pdf.unixPath, std::string(keep) + "/report-" + std::to_string(rc.command) + ".pdf"},
                    &ignored);
        runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
    }
}

// The Relationship dialog's Print: the relationships and their paths on
// one page, and the dialog modal over the main window again afterwards.
TEST_F(Printing, RelationshipDialogPrintsItsPage) {
    std::atomic<bool> printed{false}, mainDisabledAfter{false};
    Helper h([&] {
        HWND dlg = waitForTopLevel("#32770", "Relationship");
        if (!dlg) return;
        HWND edit = FindWindowExA(GetDlgItem(dlg, IDC_REL_SECOND), nullptr, "Edit", nullptr);
        for (char ch : std::string("john")) SendMessageA(edit, WM_CHAR, WPARAM(ch), 0);
        pressButton(dlg, IDC_REL_PRINT);
        HWND pd = waitForTopLevel("#32770", "Print");
        if (!pd) return;
        setText(pd, kCopiesEdit, "1");
        pressButton(pd, IDOK);
        printed = waitFor(
            [&] { return !findTopLevel("#32770", "Print") && IsWindowEnabled(dlg) && !win::printAbort().dialog; });
        mainDisabledAfter = !IsWindowEnabled(main);
        pressButton(dlg, IDCANCEL);
    });
    win::runCommand(main, IDM_RELATIONSHIP, 0, 0);
    h.join();
    ASSERT_TRUE(printed);
    EXPECT_TRUE(mainDisabledAfter);
    EXPECT_TRUE(IsWindowEnabled(main));
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf)) << "nothing printed";
    EXPECT_NE(pdf.text.find("Relationship"), std::string::npos) << pdf.text;
    EXPECT_NE(pdf.text.find("William " + surname + " (3) is the son of John " + surname + " (1)"), std::string::npos)
        << pdf.text;
    // This printer's driver writes the hyphen as a soft hyphen.
    std::string text = pdf.text;
    for (size_t at; (at = text.find("\xC2\xAD")) != std::string::npos;) text.replace(at, 2, "-");
    EXPECT_NE(text.find("William " + surname + " (3) - John " + surname + " (1)"), std::string::npos) << pdf.text;
    EXPECT_EQ(pdfPages(pdf.unixPath), 1);
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

// The right end of every word that pdftotext -bbox finds, in points.
std::vector<std::pair<std::string, double>> wordEnds(const std::string& bbox) {
    std::vector<std::pair<std::string, double>> out;
    for (size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
        size_t x = bbox.find("xMax=\"", at), gt = bbox.find('>', at), end = bbox.find("</word>", at);
        if (x == std::string::npos || gt == std::string::npos || end == std::string::npos) break;
        out.emplace_back(bbox.substr(gt + 1, end - gt - 1), atof(bbox.c_str() + x + 6));
    }
    return out;
}

// Notes fill their lines up to the text area's right edge and no further,
// as the printer draws them, not only as they measure.
TEST_F(Printing, NoteLinesStayInsideTheTextArea) {
    std::string notes;
    std::mt19937 random(7);
    const char* words[] = {"was",  "baptised", "at",  "Saint",    "Michael's", "church", "in",
                           "the",  "parish",   "of",  "Wetherby", "where",     "his",    "grandfather",
                           "kept", "an",       "inn", "called",   "Swan"};
    for (int i = 0; i < 400; ++i)
        notes += std::string(words[random() % std::size(words)]) + (i % 90 == 89 ? "\r\n" : " ");
    {
        auto b = newRecordBuffer();
        ASSERT_EQ(readkdf(c(), *b, 3), 1);
        PersonRecord r(*b);
        r.setNotes(notes);
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, 3), 1);
    }
    print(IDM_PRINTPERSON, 1);
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf));
    std::string bbox;
    ASSERT_EQ(runUnix({"/usr/bin/pdftotext", "-bbox", pdf.unixPath, "-"}, &bbox), 0);
    // The text area's right edge on the sheet, in points.
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgA(&pd));
    const PageGeometry& g = win::printerGeometry();
    double right = double(g.rcPrtText.right + GetDeviceCaps(pd.hDC, PHYSICALOFFSETX)) * 72.0 / g.iPrtDpiX;
    DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    double widest = 0;
    std::string last;
    for (auto& [word, end] : wordEnds(bbox)) {
        if (end > widest) widest = end, last = word;
    }
    EXPECT_GT(widest, right - 40) << "the notes fill their lines";
    EXPECT_LE(widest, right) << "\"" << last << "\" ends beyond the text area";
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

// "Name only" chosen in the Configuration dialog is kept in the settings
// file and read back; a report then prints a living person (William, born
// 1990, of parents born 1880 and 1882) in his parents' family group by
// the surname alone, without his
// dates and place, and says so.
TEST_F(Printing, NameOnlyFromTheConfigurationHidesTheLivingInAReport) {
    auto b = newRecordBuffer();
    for (auto [id, birth, place] :
         {std::tuple{1, makeDate(1880, 3, 5), "Leeds"}, std::tuple{2, makeDate(1882, 7, 9), "Leeds"},
          std::tuple{3, makeDate(1990, 1, 20), "Harrogate"}}) {
        b->clear();
        ASSERT_EQ(readkdf(c(), *b, id), 1);
        PersonRecord(*b).setDate(Event::Birth, birth);
        PersonRecord(*b).setPlace(Event::Birth, place);
        ASSERT_EQ(writekdf(c(), *b, id), 1);
        ASSERT_EQ(settabid(c(), *b, id, false), 1);
    }
    auto configure = [&](const std::function<void(HWND)>& body) {
        std::atomic<bool> found{false};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", "Configuration");
            if (!dlg) return;
            found = true;
            body(dlg);
            if (IsWindow(dlg)) pressButton(dlg, IDCANCEL);
        });
        win::cmdConfigure(main);
        h.join();
        ASSERT_TRUE(found) << "the Configuration dialog did not open";
    };
    std::string shown;
    configure([&](HWND d) {
        HWND list = GetDlgItem(d, IDC_CFG_LIVING);
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, SendMessageA(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
        shown = text;
        SendMessageA(list, CB_SETCURSEL, 1, 0);
        pressButton(d, IDOK);
    });
    EXPECT_EQ(shown, "Show") << "the default";
    EXPECT_EQ(win::readSetting("Privacy", "living").value_or("?"), "name");
    win::gApp->settings.privacy.mode = LivingMode::Show;
    win::loadSettings();
    EXPECT_EQ(win::gApp->settings.privacy.mode, LivingMode::NameOnly);
    configure([&](HWND d) {
        HWND list = GetDlgItem(d, IDC_CFG_LIVING);
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, SendMessageA(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
        shown = text;
    });
    EXPECT_EQ(shown, "Name only");

    c().iCurrent = 1;  // John's family group: Mary and their son
    print(IDM_PRINTGROUP, 1);
    ASSERT_TRUE(seenPrint);
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf)) << "nothing printed";
    EXPECT_NE(pdf.text.find("Living " + surname), std::string::npos) << pdf.text;
    EXPECT_NE(pdf.text.find("Mary"), std::string::npos) << pdf.text;
    for (const char* dead : {"1880", "1882", "Leeds"})
        EXPECT_NE(pdf.text.find(dead), std::string::npos) << "the dead keep their data: " << dead << "\n" << pdf.text;
    for (const char* leak : {"William", "1990", "Harrogate"})
        EXPECT_EQ(pdf.text.find(leak), std::string::npos) << leak << "\n" << pdf.text;
    EXPECT_NE(pdf.text.find("living persons hidden"), std::string::npos) << pdf.text;
    // The open family itself is unchanged.
    EXPECT_EQ(fieldText(c().entry(3).szForename), "William");
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

TEST_F(Printing, CancellingThePrintDialogPrintsNothingAndSaysNothing) {
    print(IDM_INDEXID, 0);
    ASSERT_TRUE(seenPrint);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(findTopLevel("#32770", nullptr), nullptr) << "no message after a cancel";
    // A later job of the same family is the only one printed.
    print(IDM_INDEXNAME, 1);
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf));
    std::string ignored;
    int withSurname = 0;
    for (const std::string& name : out.newFiles("Kinhaven")) {
        std::string text;
        if (runUnix({"/usr/bin/pdftotext", "-layout", out.unixDir() + "/" + name, "-"}, &text) == 0 &&
            text.find(surname) != std::string::npos)
            ++withSurname;
    }
    EXPECT_EQ(withSurname, 1);
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

TEST_F(Printing, TwoCopiesPrintTheReportTwiceEachFromPageOne) {
    print(IDM_INDEXID, 2);
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf));
    EXPECT_EQ(pdfPages(pdf.unixPath), 2) << pdf.text;
    EXPECT_EQ(count(pdf.text, "Family Index"), 2u) << pdf.text;
    EXPECT_EQ(count(pdf.text, "page: 1"), 2u) << pdf.text;
    EXPECT_EQ(count(pdf.text, "page: 2"), 0u) << pdf.text;
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

// The user cancels in the abort dialog while the first page prints: the
// report stops at that page's end, the document is dropped, and the main
// window works again.
TEST_F(Printing, CancelInTheAbortDialogEndsTheReportAndPrintsNothing) {
    Helper h([] {
        if (HWND dlg = waitForTopLevel("#32770", "Print")) pressButton(dlg, IDOK);
    });
    ASSERT_EQ(win::bPrtInit(), 1);
    h.join();
    ASSERT_TRUE(win::printAbort().dialog);
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_NE(windowText(GetDlgItem(win::printAbort().dialog, IDC_PRT_ABORTTEXT)).find("Printing to"),
              std::string::npos);
    PrintJob& job = *win::printJob();
    ASSERT_EQ(job.bPrtPageHead(true, HeadIndex, {}, {}), 1);
    job.canvas.textOut(job.geo.rcPrtText.left, job.lineTop(3), "abandoned " + surname);
    SendMessageA(win::printAbort().dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(win::printAbort().aborted);
    EXPECT_EQ(win::printAbort().dialog, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main)) << "the main window comes back at once";
    EXPECT_EQ(job.bPrtPageFoot(1), 0) << "the page end fails after the cancel";
    win::bPrtEnd(0);
    EXPECT_EQ(win::printJob(), nullptr);

    print(IDM_INDEXID, 1);
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf));
    EXPECT_EQ(pdf.text.find("abandoned"), std::string::npos) << pdf.text;
    for (const std::string& name : out.newFiles("Kinhaven")) {
        std::string text;
        if (runUnix({"/usr/bin/pdftotext", out.unixDir() + "/" + name, "-"}, &text) == 0) {
            EXPECT_EQ(text.find("abandoned " + surname), std::string::npos) << name;
        }
    }
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

TEST_F(Printing, RangeDialogChecksItsNumbersAndPrintsTheRange) {
    std::atomic<bool> rejected{false};
    // "FromDlg" comes before the print dialog.
    Helper range([&] {
        HWND dlg = waitForTopLevel("#32770", "Print Range of Persons");
        if (!dlg) return;
        setText(dlg, IDC_FROM_FIRST, "");
        // Sent, so the check has run when it returns; a dialog that ended is hidden.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDOK)));
        rejected = IsWindowVisible(dlg) && focusOf(dlg) == GetDlgItem(dlg, IDC_FROM_FIRST);
        setText(dlg, IDC_FROM_FIRST, "2");
        setText(dlg, IDC_FROM_LAST, "9999");
        pressButton(dlg, IDOK);
    });
    print(IDM_PRINTRANGE, 1);
    range.join();
    EXPECT_TRUE(rejected) << "an empty first number is refused";
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf));
    EXPECT_EQ(pdf.text.find(", John"), std::string::npos) << pdf.text;
    EXPECT_NE(pdf.text.find(", Mary"), std::string::npos) << pdf.text;
    EXPECT_NE(pdf.text.find(", William"), std::string::npos) << "9999 stands for the last id\n" << pdf.text;
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

// The dialog shows the margins that printing uses: one out of range in the
// settings file shows held to 0..99, as it prints, not as its low byte.
TEST_F(Printing, PageSetupShowsTheMarginsThatPrintingUses) {
    win::gApp->settings.iMarginTop = 99999999;  // low byte 255
    win::gApp->settings.iMarginLeft = 12;
    std::string top, left;
    Helper h([&] {
        HWND dlg = waitForTopLevel("#32770", "Page Setup");
        if (!dlg) return;
        top = windowText(GetDlgItem(dlg, IDC_PGS_TOP));
        left = windowText(GetDlgItem(dlg, IDC_PGS_LEFT));
        pressButton(dlg, IDCANCEL);
    });
    win::runCommand(main, IDM_PAGESETUP, 0, 0);
    h.join();
    EXPECT_EQ(top, "99");  // held to the range
    EXPECT_EQ(left, "12");
    win::gApp->settings.iMarginTop = 0;
    win::gApp->settings.iMarginLeft = 0;
}

// Margins that leave under 25 mm of text are refused with the reason, and
// nothing of the dialog reaches the settings, in memory or in the file.
TEST_F(Printing, PageSetupRefusesMarginsThatLeaveNoTextArea) {
    std::string box, stillOpen;
    std::atomic<bool> refocused{false};
    Helper h([&] {
        HWND dlg = waitForTopLevel("#32770", "Page Setup");
        if (!dlg) return;
        setText(dlg, IDC_PGS_LEFT, "99");
        setText(dlg, IDC_PGS_RIGHT, "99");
        setText(dlg, IDC_PGS_TOP, "5");
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDOK)));
        HWND msg = waitForTopLevel("#32770", "Kinhaven");
        if (msg) {
            box = staticTexts(msg);
            pressButton(msg, IDOK);
        }
        refocused = waitFor([&] { return focusOf(dlg) == GetDlgItem(dlg, IDC_PGS_LEFT); }, 3000);
        if (IsWindow(dlg) && IsWindowVisible(dlg)) stillOpen = windowText(dlg);
        pressButton(dlg, IDCANCEL);
    });
    win::runCommand(main, IDM_PAGESETUP, 0, 0);
    h.join();
    int width = 0, height = 0;
    EXPECT_EQ(sscanf(box.c_str(), "The margins leave %d x %d mm", &width, &height), 2) << box;
    EXPECT_LT(width, 25) << "the printable width less 198 mm";
    EXPECT_GT(height, 200);
    EXPECT_NE(box.find("at least 25 mm"), std::string::npos) << box;
    EXPECT_EQ(stillOpen, "Page Setup");
    EXPECT_TRUE(refocused);
    EXPECT_EQ(win::gApp->settings.iMarginLeft, 0);
    EXPECT_EQ(win::gApp->settings.iMarginRight, 0);
    EXPECT_EQ(win::gApp->settings.iMarginTop, 0);
    for (const char* key : {"lm", "rm", "tm"}) EXPECT_FALSE(win::readSetting("Printing", key)) << key;
}

TEST_F(Printing, PageSetupRefusesAMarginOver99AndWritesTheKeys) {
    std::atomic<bool> refused{false}, closed{false};
    Helper h([&] {
        HWND dlg = waitForTopLevel("#32770", "Page Setup");
        if (!dlg) return;
        setText(dlg, IDC_PGS_TOP, "7");
        setText(dlg, IDC_PGS_BOTTOM, "120");
        SendMessageA(GetDlgItem(dlg, IDC_PGS_PORTRAIT), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(GetDlgItem(dlg, IDC_PGS_LANDSCAPE), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(GetDlgItem(dlg, IDC_PGS_DATE), BM_SETCHECK, BST_CHECKED, 0);
        pressButton(dlg, IDOK);
        if (waitFor([&] { return focusOf(dlg) == GetDlgItem(dlg, IDC_PGS_BOTTOM); }, 3000) && IsWindow(dlg)) {
            DWORD from = 0, to = 0;
            SendMessageA(GetDlgItem(dlg, IDC_PGS_BOTTOM), EM_GETSEL, WPARAM(&from), LPARAM(&to));
            refused = from == 0 && to == 3;
        }
        setText(dlg, IDC_PGS_BOTTOM, "99");
        pressButton(dlg, IDOK);
        closed = waitFor([&] { return !IsWindow(dlg); }, 5000);
    });
    win::runCommand(main, IDM_PAGESETUP, 0, 0);
    h.join();
    EXPECT_TRUE(refused) << "120 is refused with its text selected";
    EXPECT_TRUE(closed) << "99 is accepted";
    EXPECT_EQ(win::readSetting("Printing", "tm").value_or(""), "7");
    EXPECT_EQ(win::readSetting("Printing", "bm").value_or(""), "99");
    EXPECT_EQ(win::readSetting("Printing", "pp").value_or(""), "0");
    EXPECT_EQ(win::readSetting("Printing", "pt").value_or(""), "0");
    EXPECT_EQ(win::readSetting("Printing", "cd").value_or(""), "1");
    EXPECT_EQ(win::readSetting("Printing", "ct").value_or(""), "0");
    EXPECT_EQ(win::readSetting("Printing", "pb").value_or(""), "1");
    EXPECT_EQ(win::gApp->settings.iMarginBottom, 99);
    EXPECT_EQ(win::gApp->settings.bPortrait, 0);
    // The settings-changed message laid out the landscape page.
    const PageGeometry& g = win::printerGeometry();
    EXPECT_GT(g.iPrtHorzRes, g.iPrtVertRes);
    EXPECT_EQ(g.rcPrtText.top, g.mmToPxY(7));
    EXPECT_EQ(g.rcPrtText.bottom, g.iPrtVertRes - g.mmToPxY(99));
    EXPECT_GT(g.iScrPageWd, g.iScrPageHt);  // the page marks of the tree window

    // A job prints landscape, with the date in its footers.
    print(IDM_INDEXID, 1);
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf));
    std::string info;
    ASSERT_EQ(runUnix({"/usr/bin/pdfinfo", pdf.unixPath}, &info), 0);
    double w = 0, hgt = 0;
    size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &hgt);
    int rot = 0;
    if (size_t r = info.find("Page rot:"); r != std::string::npos) sscanf(info.c_str() + r, "Page rot: %d", &rot);
    EXPECT_TRUE((w > hgt) != (rot % 180 == 90)) << info;
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_NE(pdf.text.find(", " + std::to_string(st.wYear)), std::string::npos) << pdf.text;
    std::string ignored;
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

}  // namespace

namespace {

// The text of a PDF page by page, each line with its runs of blanks made one
// (the two fonts' hinting moves words by a pixel or two, which pdftotext
// turns into more or fewer blanks), without the blank lines at a page's end.
// The font's hyphen and semicolon glyphs also serve the soft hyphen and the
// Greek question mark; the printer's PDF names them by those.
std::vector<std::vector<std::string>> pagesOf(std::string text) {
    for (auto [shared, plain] : {std::pair{"\xC2\xAD", "-"}, {"\xCD\xBE", ";"}})
        for (size_t at; (at = text.find(shared)) != std::string::npos;) text.replace(at, 2, plain);
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    auto endLine = [&] {
        std::string squeezed;
        for (char ch : line) {
            if (ch == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
            squeezed += ch;
        }
        while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
        // pdftotext counts the blank lines of a gap from the glyphs' heights,
        // which differ between the two writers: a run of them is one.
        if (!(squeezed.empty() && !pages.back().empty() && pages.back().back().empty()))
            pages.back().push_back(squeezed);
        line.clear();
    };
    for (char ch : text) {
        if (ch == '\n') {
            endLine();
        } else if (ch == '\f') {
            if (!line.empty()) endLine();
            pages.emplace_back();
        } else if (ch != '\r') {
            line += ch;
        }
    }
    if (!line.empty()) endLine();
    for (auto& p : pages)
        while (!p.empty() && p.back().empty()) p.pop_back();
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

}  // namespace

// The same family printed by the program to the PDF printer and by
// kinhaven-cli to a PDF file: every report has the same pages with the same
// text on each, on the default page and on the left half of a landscape sheet
// with margins and continuous person sheets read from the same settings file. The
// family runs over several pages: sixty more persons with notes that wrap.
TEST_F(Printing, TheCommandLinePrintsEveryReportAsTheProgramDoes) {
    const std::string cli = KH_NATIVE_CLI;
    const std::string notes =
        "Kept the mill at Holme Bridge for thirty years; moved to Leeds after the flood of 1852, "
        "where the family lived in Briggate over the shop. A long word: Wigglesworthshire-upon-the-Hill.";
    for (int id = 4; id <= 63; ++id) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname(surname);
        r.setForename("Child" + std::to_string(id));
        r.setCSex(id % 2 ? 'M' : 'F');
        r.setDate(Event::Birth, makeDate(1876 + id % 20, 1 + id % 12, 1 + id % 28));
        r.setPlace(Event::Birth, "Holme Bridge");
        r.setOccupation("Weaver");
        r.setWFlags(uint16_t(PF_PLACED));
        r.setIPosX(int16_t(40 + (id % 8) * 180));
        r.setIPosY(int16_t(260 + (id / 8) * 90));
        r.setIMother(2);
        r.setIFather(1);
        r.setNotes(notes.substr(0, size_t(40 + id * 3)));
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, id), 1);
        ASSERT_EQ(settabid(c(), *b, id, true), 1);
        ++c().iPersons;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string kdf = std::string(temp) + "kh_cli_" + surname + ".kdf";
    ASSERT_EQ(savekdf(c(), kdf, win::gApp->fileState, false), 1);
    const std::string kdfUnix = unixPathOf(std::wstring(kdf.begin(), kdf.end()));
    const std::string iniUnix = unixPathOf(std::wstring(ini.begin(), ini.end()));
    ASSERT_FALSE(kdfUnix.empty());
    std::string ignored;
    // The text on the page only: the chart's names cut by a page edge run on
    // past it.
    auto pageText = [](const std::string& pdf, std::string* text) {
        std::string info;
        double w = 0, h = 0;
        size_t at = 0;
        if (runUnix({"/usr/bin/pdfinfo", pdf}, &info) != 0 || (at = info.find("Page size:")) == std::string::npos ||
            sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h) != 2) {
            *text = "no page size: " + info;
            return false;
        }
        int rot = 0;  // the printer's landscape pages are portrait sheets turned
        if (size_t r = info.find("Page rot:"); r != std::string::npos) sscanf(info.c_str() + r, "Page rot: %d", &rot);
        if (rot % 180 == 90) std::swap(w, h);
        // Three points in from the left and right edges: a glyph there may lie
        // wholly outside the sheet, kept by one writer and dropped by the other.
        return runUnix({"/usr/bin/pdftotext", "-layout", "-x", "3", "-y", "0", "-W", std::to_string(int(w) - 6), "-H",
                        std::to_string(int(h)), pdf, "-"},
                       text) == 0;
    };
    for (int setup = 0; setup < 2; ++setup) {
        if (setup == 1) {
            for (auto [key, value] :
                 {std::pair{"pp", "0"}, {"pt", "2"}, {"lm", "7"}, {"rm", "12"}, {"tm", "9"}, {"bm", "15"}, {"sp", "1"}})
                ASSERT_TRUE(win::writeSetting("Printing", key, value));
            win::loadSettings();
            // Save writes the page set-up's orientation into the file, and the
            // command line follows the file's orientation.
            win::gApp->fileState.bPortrait = false;
            ASSERT_EQ(savekdf(c(), kdf, win::gApp->fileState, false), 1);
        }
        for (const ReportEntry& e : reportTable()) {
            SCOPED_TRACE(std::string(e.name) + (setup ? " on half a landscape sheet" : ""));
            PdfOutput before;
            out = before;
            std::vector<std::string> args = {cli, "print", std::string(e.name), kdfUnix};
            std::unique_ptr<Helper> range;
            if (e.scope == ReportScope::PersonRange) {
                range = std::make_unique<Helper>([&] {
                    HWND dlg = waitForTopLevel("#32770", "Print Range of Persons");
                    if (!dlg) return;
                    setText(dlg, IDC_FROM_FIRST, "2");
                    setText(dlg, IDC_FROM_LAST, "9999");
                    pressButton(dlg, IDOK);
                });
            }
            print(e.iCommand, 1);
            if (range) range->join();
            PrintedPdf printed;
            ASSERT_TRUE(waitForPdf(surname, &printed)) << "nothing printed";

            const std::string pdf = kdfUnix + "." + std::string(e.name) + ".pdf";
            args.push_back(pdf);
            if (e.scope == ReportScope::CurrentPerson) args.insert(args.end(), {"--person", "3"});
            if (e.scope == ReportScope::PersonRange) args.insert(args.end(), {"--range", "2,9999"});
            if (setup == 1) args.insert(args.end(), {"--settings", iniUnix});
            args.push_back("--quiet");
            std::string output, text;
            ASSERT_EQ(runUnix(args, &output), 0) << cli << " (build the native preset first)\n" << output;
            std::string printedText;
            ASSERT_TRUE(pageText(pdf, &text)) << text;
            ASSERT_TRUE(pageText(printed.unixPath, &printedText)) << printedText;
            auto want = pagesOf(printedText), got = pagesOf(text);
            EXPECT_EQ(got.size(), want.size()) << "printed:\n" << printedText << "\ncommand line:\n" << text;
            for (size_t p = 0; p < std::min(got.size(), want.size()); ++p)
                EXPECT_EQ(got[p], want[p]) << "page " << p + 1;
            // KH_KEEP_REPORTS names a Linux directory that keeps both PDFs for looking at.
            char keep[MAX_PATH];
            if (GetEnvironmentVariableA("KH_KEEP_REPORTS", keep, sizeof keep)) {
                std::string stem = std::string(keep) + "/" + std::string(e.name) + (setup ? "-half" : "");
                runUnix({"/bin/cp", printed.unixPath, stem + "-program.pdf"}, &ignored);
                runUnix({"/bin/cp", pdf, stem + "-cli.pdf"}, &ignored);
            }
            runUnix({"/bin/rm", "-f", printed.unixPath, pdf}, &ignored);
        }
    }
    DeleteFileA(kdf.c_str());
}

namespace {

// Print in the Check Family dialog prints its list through the report
// framework.
TEST_F(Printing, CheckFamilyPrintsItsList) {
    person(4, "Tom", 'M', makeDate(1853, 1, 2), 2, 1, 0, 0, 300, 160);  // Mary was 0
    win::registerToolsCommands();
    std::atomic<bool> seenCheck{false}, seenPrintDlg{false};
    Helper check([&] {
        HWND dlg = waitForTopLevel("#32770", "Check Family");
        if (!dlg) return;
        seenCheck = true;
        Helper printDlg([&] {
            HWND p = waitForTopLevel("#32770", "Print");
            if (!p) return;
            seenPrintDlg = true;
            pressButton(p, IDOK);
        });
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_PRINT, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDC_CHK_PRINT)));
        printDlg.join();
        pressButton(dlg, IDCANCEL);
    });
    win::cmdCheckFamily(main);
    check.join();
    ASSERT_TRUE(seenCheck);
    ASSERT_TRUE(seenPrintDlg);
    EXPECT_TRUE(IsWindowEnabled(main));
    PrintedPdf pdf;
    ASSERT_TRUE(waitForPdf(surname, &pdf)) << "nothing printed";
    for (const char* t : {"Family Check", "Severity", "Finding", "warning", "was 0 at the birth of Tom", "page: 1"})
        EXPECT_NE(pdf.text.find(t), std::string::npos) << t << "\n" << pdf.text;
    std::string ignored;
    char keep[MAX_PATH];
    if (GetEnvironmentVariableA("KH_KEEP_REPORTS", keep, sizeof keep))
        runUnix({"/bin/cp", pdf.unixPath, std::string(keep) + "/report-check.pdf"}, &ignored);
    runUnix({"/bin/rm", "-f", pdf.unixPath}, &ignored);
}

}  // namespace
