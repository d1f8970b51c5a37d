// Printing under Wine through CUPS: the default printer is the PDF printer
// that scripts/cups.sh sets up, a printed page comes back as a PDF whose text
// reads as printed, and an abandoned job prints nothing.
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win/pdf_output.h"

using kh::test::PdfOutput;
using kh::test::PrintedPdf;
using kh::test::runUnix;
using kh::test::uniqueDocName;

namespace {

const char kNeedsCups[] =
    "printing needs CUPS running with the PDF printer as the default "
    "(scripts/cups.sh start, which scripts/test.sh runs)";

// The default printer opened as a print job opens it: PrintDlg without a dialog.
struct DefaultPrinter {
    HDC dc = nullptr;
    std::string device, driver, port;
    ~DefaultPrinter() {
        if (dc) DeleteDC(dc);
    }
};

bool openDefaultPrinter(DefaultPrinter* p, std::string* why) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&pd)) {
        char code[16];
        snprintf(code, sizeof code, "0x%lx", CommDlgExtendedError());
        *why = std::string("PrintDlg found no default printer (CommDlgExtendedError ") + code + "): " + kNeedsCups;
        return false;
    }
    p->dc = pd.hDC;
    if (pd.hDevNames) {
        auto* dn = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames));
        const char* base = reinterpret_cast<const char*>(dn);
        p->driver = base + dn->wDriverOffset;
        p->device = base + dn->wDeviceOffset;
        p->port = base + dn->wOutputOffset;
        GlobalUnlock(pd.hDevNames);
        GlobalFree(pd.hDevNames);
    }
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (!p->dc) *why = "PrintDlg returned no printer context";
    return p->dc != nullptr;
}

HFONT createArial(HDC dc, int points) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirectA(&lf);
}

// One page with a report footer's texts: the program and version at the left
// and the page number right-aligned, both on the footer line.
void printFooterPage(HDC dc, const std::string& docName) {
    DOCINFOA di{};
    di.cbSize = sizeof di;
    di.lpszDocName = docName.c_str();
    ASSERT_GT(StartDocA(dc, &di), 0) << "StartDoc failed: " << GetLastError();
    ASSERT_GT(StartPage(dc), 0);
    HFONT font = createArial(dc, 12);
    HGDIOBJ old = SelectObject(dc, font);
    // fontconfig gives Liberation Sans for Arial unless Arial is installed.
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    EXPECT_TRUE(!strcmp(face, "Arial") || !strcmp(face, "Liberation Sans")) << face;
    int inch = GetDeviceCaps(dc, LOGPIXELSX);
    int right = GetDeviceCaps(dc, HORZRES) - inch;
    int footY = GetDeviceCaps(dc, VERTRES) - inch;
    const char left[] = "Kinhaven v1.4";
    const char page[] = "page: 1";
    SIZE sz{};
    GetTextExtentPoint32A(dc, page, int(strlen(page)), &sz);
    EXPECT_TRUE(TextOutA(dc, inch, footY, left, int(strlen(left))));
    EXPECT_TRUE(TextOutA(dc, right - sz.cx, footY, page, int(strlen(page))));
    SelectObject(dc, old);
    DeleteObject(font);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t\f\r") != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The page of a one-page PDF as the reader shows it (pdfinfo: size and rotation).
bool pdfPageIsLandscape(const std::string& unixPath, std::string* info) {
    if (runUnix({"/usr/bin/pdfinfo", unixPath}, info) != 0) return false;
    double w = 0, h = 0;
    int rot = 0;
    size_t at = info->find("Page size:");
    if (at == std::string::npos || sscanf(info->c_str() + at, "Page size: %lf x %lf", &w, &h) != 2) return false;
    at = info->find("Page rot:");
    if (at != std::string::npos) sscanf(info->c_str() + at, "Page rot: %d", &rot);
    return (w > h) != (rot % 180 == 90);
}

}  // namespace

TEST(Printer, DefaultIsThePdfPrinterAt300Dpi) {
    DefaultPrinter p;
    std::string why;
    ASSERT_TRUE(openDefaultPrinter(&p, &why)) << why;
    EXPECT_EQ(p.device, "PDF") << "the default printer is not the CUPS PDF printer; " << kNeedsCups;
    char name[256] = {};
    DWORD n = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &n));
    EXPECT_STREQ(name, "PDF");
    EXPECT_EQ(GetDeviceCaps(p.dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(p.dc, LOGPIXELSY), 300);
    EXPECT_GT(GetDeviceCaps(p.dc, VERTRES), GetDeviceCaps(p.dc, HORZRES)) << "portrait by default";
}

TEST(Printer, PrintedPageReadsBackAsText) {
    PdfOutput out;
    ASSERT_TRUE(out.ready()) << out.error();
    DefaultPrinter p;
    std::string why;
    ASSERT_TRUE(openDefaultPrinter(&p, &why)) << why;
    std::string doc = uniqueDocName("KhPrintTest");
    printFooterPage(p.dc, doc);

    PrintedPdf pdf;
    ASSERT_TRUE(out.waitForNew(doc, &pdf)) << out.error();
    std::vector<std::string> lines = nonEmptyLines(pdf.text);
    ASSERT_EQ(lines.size(), 1u) << pdf.text;
    // -layout keeps both texts on the one line, in their order, as separate
    // columns (it narrows wide gaps to a few blanks).
    size_t left = lines[0].find("Kinhaven v1.4");
    size_t page = lines[0].find("page: 1");
    ASSERT_NE(left, std::string::npos) << pdf.text;
    ASSERT_NE(page, std::string::npos) << pdf.text;
    EXPECT_NE(lines[0].find("Kinhaven v1.4  "), std::string::npos) << pdf.text;
    EXPECT_GT(page, left) << pdf.text;

    std::string fonts;
    ASSERT_EQ(runUnix({"/usr/bin/pdffonts", pdf.unixPath}, &fonts), 0) << fonts;
    EXPECT_TRUE(fonts.find("LiberationSans") != std::string::npos || fonts.find("Arial") != std::string::npos)
        << "Arial should come out as Arial or Liberation Sans:\n"
        << fonts;
    EXPECT_TRUE(DeleteFileW(pdf.dosPath.c_str()));
}

TEST(Printer, LandscapeThroughDocumentProperties) {
    PdfOutput out;
    ASSERT_TRUE(out.ready()) << out.error();
    char name[256] = {};
    DWORD n = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &n)) << kNeedsCups;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
    LONG size = DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
    ASSERT_GT(size, LONG(sizeof(DEVMODEA)) - 1);
    std::vector<char> buf(size);
    auto* dm = reinterpret_cast<DEVMODEA*>(buf.data());
    ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, dm, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    dm->dmFields |= DM_ORIENTATION;
    ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    ClosePrinter(printer);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);

    HDC dc = CreateDCA(nullptr, name, nullptr, dm);
    ASSERT_TRUE(dc);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    std::string doc = uniqueDocName("KhLandscape");
    printFooterPage(dc, doc);
    DeleteDC(dc);

    PrintedPdf pdf;
    ASSERT_TRUE(out.waitForNew(doc, &pdf)) << out.error();
    EXPECT_NE(pdf.text.find("Kinhaven v1.4"), std::string::npos) << pdf.text;
    std::string info;
    EXPECT_TRUE(pdfPageIsLandscape(pdf.unixPath, &info)) << info;
    EXPECT_TRUE(DeleteFileW(pdf.dosPath.c_str()));
}

// The printer processes its jobs in order, so once a later job's PDF is
// complete, an abandoned job that had reached the printer would be there too.
TEST(Printer, AbandonedJobPrintsNothing) {
    PdfOutput out;
    ASSERT_TRUE(out.ready()) << out.error();
    std::string abandoned = uniqueDocName("KhAbandoned");
    std::string later = uniqueDocName("KhAfterAbandoned");
    {
        DefaultPrinter p;
        std::string why;
        ASSERT_TRUE(openDefaultPrinter(&p, &why)) << why;
        DOCINFOA di{};
        di.cbSize = sizeof di;
        di.lpszDocName = abandoned.c_str();
        ASSERT_GT(StartDocA(p.dc, &di), 0);
        for (const char* text : {"abandoned page one", "abandoned page two"}) {
            ASSERT_GT(StartPage(p.dc), 0);
            TextOutA(p.dc, 300, 300, text, int(strlen(text)));
            ASSERT_GT(EndPage(p.dc), 0);
        }
        // This Wine's PostScript driver answers AbortDoc with 0 and leaves the
        // document open in the context; deleting the context drops it.
        AbortDoc(p.dc);
    }
    {
        DefaultPrinter p;
        std::string why;
        ASSERT_TRUE(openDefaultPrinter(&p, &why)) << why;
        printFooterPage(p.dc, later);
    }
    PrintedPdf pdf;
    ASSERT_TRUE(out.waitForNew(later, &pdf)) << out.error();
    EXPECT_EQ(pdf.text.find("abandoned"), std::string::npos) << pdf.text;
    std::vector<std::string> printed = out.newFiles(abandoned);
    EXPECT_TRUE(printed.empty()) << "the abandoned job was printed: " << printed[0];
    DeleteFileW(pdf.dosPath.c_str());
}

// The command line measures text as Wine's printer context does on this
// machine, whatever versions of the fonts fontconfig gives: the text metrics
// and text widths of the report and tree fonts, at printer and screen sizes
// and at sizes where the rounding of the ascent and the average width decides.
TEST(Printer, TheCommandLineMeasuresFontsAsWine) {
    const std::string tool = KH_NATIVE_FONT_FIGURES;
    if (GetFileAttributesA(("Z:" + tool).c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << tool << " is missing: build the native preset first";
    DefaultPrinter p;
    std::string why;
    ASSERT_TRUE(openDefaultPrinter(&p, &why)) << why;
    struct Font {
        const char* face;
        int height, weight, italic;
    };
    const Font fonts[] = {
        {"Arial", -40, 400, 0},       {"Arial", -46, 700, 0},           {"Arial", -65, 700, 0},
        {"Arial", -13, 700, 0},       {"Arial", -11, 400, 0},           {"Arial", -37, 400, 0},
        {"Arial", -50, 400, 0},       {"Arial", -89, 400, 0},           {"Arial", 40, 400, 0},
        {"Arial", -40, 400, 1},       {"Times New Roman", -40, 400, 0}, {"Times New Roman", -46, 700, 1},
        {"Courier New", -37, 400, 0}, {"Courier New", -13, 700, 0},
    };
    const std::vector<std::string> texts = {"Family Index", "Kinhaven v1.4",
                                            "The quick brown fox jumps over the lazy dog 0123456789",
                                            "Bront\xEB, N\xFA\xF1"
                                            "ez M\xFCller \xC6thelred"};
    std::vector<std::string> args = {tool};
    for (const Font& f : fonts)
        args.push_back(std::string(f.face) + ":" + std::to_string(f.height) + ":" + std::to_string(f.weight) + ":" +
                       std::to_string(f.italic));
    args.push_back("--");
    // Bytes above 127 go as \xHH: the command line to Linux follows the locale.
    for (const std::string& t : texts) {
        std::string a;
        for (unsigned char ch : t) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", ch);
            a += ch < 128 ? std::string(1, char(ch)) : std::string(hex);
        }
        args.push_back(a);
    }
    std::string out;
    ASSERT_EQ(runUnix(args, &out), 0) << out;
    std::vector<std::string> lines = nonEmptyLines(out);
    ASSERT_EQ(lines.size(), std::size(fonts)) << out;
    for (size_t i = 0; i < std::size(fonts); ++i) {
        const Font& f = fonts[i];
        SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.height) + "/" + std::to_string(f.weight) +
                     (f.italic ? " italic" : ""));
        LOGFONTA lf{};
        lf.lfHeight = f.height;
        lf.lfWeight = f.weight;
        lf.lfItalic = BYTE(f.italic);
        strcpy(lf.lfFaceName, f.face);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(p.dc, font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(p.dc, &tm));
        std::string wine = std::to_string(tm.tmHeight) + " " + std::to_string(tm.tmAscent) + " " +
                           std::to_string(tm.tmDescent) + " " + std::to_string(tm.tmExternalLeading) + " " +
                           std::to_string(tm.tmAveCharWidth);
        for (const std::string& t : texts) {
            SIZE sz{};
            GetTextExtentPoint32A(p.dc, t.c_str(), int(t.size()), &sz);
            wine += " " + std::to_string(sz.cx);
        }
        char face[LF_FACESIZE] = {};
        GetTextFaceA(p.dc, sizeof face, face);
        SelectObject(p.dc, old);
        DeleteObject(font);
        // height ascent descent external-leading average-width, then the widths
        EXPECT_EQ(lines[i], wine) << "Wine's face: " << face;
    }
}
