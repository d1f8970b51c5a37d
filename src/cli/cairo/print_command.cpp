// kinhaven-cli print REPORT FAMILY OUT.pdf: a report of the Print menu drawn
// by the program's own report code on the PDF printer's page, without
// Windows or a printer.
#include <cairo.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "cli/cairo/cairo_output.h"
#include "cli/cairo/render_options.h"
#include "core/printing/report_table.h"

namespace kh::cli {

namespace {

JobTime now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

std::string reportNames() {
    std::string names;
    for (const ReportEntry& e : reportTable()) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

}  // namespace

// Draws one report of the table into a PDF file: the print job on the PDF
// printer's geometry, the family's fonts scaled to 300 dpi.
int printReport(const char* command, const ReportEntry& report, RenderSession& s, const RenderOptions& o,
                const std::string& out) {
    Collection& c = s.fam.c;
    int first = 0, last = 0;
    auto needPerson = [&](int id) {
        if (!c.livePerson(id)) {
            failWith(command, "there is no person " + std::to_string(id) + " in '" + s.input + "'");
            return false;
        }
        return true;
    };
    switch (report.scope) {
        case ReportScope::Family: break;
        case ReportScope::CurrentPerson:
            if (!o.person) return failWith(command, "the report '" + std::string(report.name) + "' needs --person N");
            if (!needPerson(*o.person)) return 1;
            c.iCurrent = int16_t(*o.person);
            first = last = *o.person;
            break;
        case ReportScope::AllPersons:
            first = 1;
            last = c.iMaxId;
            break;
        case ReportScope::PersonRange: {
            if (!o.range) return failWith(command, "the report 'range' needs --range FIRST,LAST");
            PrintRange r = checkPrintRange(std::to_string(o.range->first), std::to_string(o.range->second), c.iMaxId);
            if (r.iBadField) return failWith(command, "--range: the ids must lie from 1 up and FIRST not after LAST");
            first = r.iFirst;
            last = r.iLast;
            break;
        }
    }

    PaperPage page = paperPage(o.paper, s.print.bPortrait);
    PageGeometry geo;
    bPrtLayout(geo, page.caps, &page.devMode, s.print, kScreenDpi, kScreenDpi);
    CanvasFonts fonts = makeFonts(s.fam.state, geo.iPrtDpiY, kScreenDpi);
    if (!fonts.missing.empty()) return failWith(command, "no font found for the " + fonts.missing);

    OutputFile file(out, OutputKind::Pdf, page.widthPt, page.heightPt, 72.0 / geo.iPrtDpiX);
    if (!file.ok()) return failWith(command, "cannot write '" + out + "': " + file.error());
    int16_t ok = 0;
    int pages = 0;
    {
        CairoCanvas canvas(file.context(), fonts, Rect{0, 0, page.caps.iHorzRes, page.caps.iVertRes});
        PdfPrintDevice device(file, !o.quiet);
        PrintJob job(canvas, device, geo, s.print);
        job.szFileName = s.input;
        if (s.hiddenLiving > 0) job.szFootNote = kLivingHiddenNote;
        job.begin(now());
        StderrMessages ui;
        BuiltinStrings strings;
        FixedDateSettings dates(0, "/");
        CairoPictureLoader pictures(std::filesystem::u8path(s.input).parent_path().string());
        ReportContext ctx{c,       job,           ui,          dates, strings, &pictures, s.settings.bSurnameFirst,
                          s.settings.bUser1On, s.settings.bUser2On, s.settings.szUser1Label, s.settings.szUser2Label,
                          s.settings.iBoxStyle, s.settings.iBendPercent};
        ok = report.run(ctx, report.iCommand, first, last);
        canvas.flush();
        pages = device.pages();
    }
    if (!ok) return failWith(command, "the report '" + std::string(report.name) + "' failed");
    if (pages == 0) return failWith(command, "the report '" + std::string(report.name) + "' has no pages");
    if (!file.finish()) return failWith(command, "cannot write '" + out + "': " + file.error());
    return 0;
}

const char kPrintUsage[] =
    "usage: kinhaven-cli print REPORT FAMILY.kdf|.ged OUT.pdf [options]\n"
    "options: --person N  --range FIRST,LAST  --paper A4|Letter  --landscape  --portrait\n"
    "         --margins L,R,T,B (mm)  --page-type whole|organiser|a5  --footer name,date,time|none\n"
    "         --caption  --font \"Face,points\"  --settings kinhaven.ini  --quiet\n"
    "         --living show|name|leave-out (the probably living shown, by name only or left out;\n"
    "         show unless the settings file says otherwise)  --today YYYY-MM-DD (for the rule)\n"
    "reports:\n";

int runPrint(const std::vector<std::string>& args) {
    const char* command = "print";
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kPrintUsage, stdout);
        for (const ReportEntry& e : reportTable())
            std::printf("  %-16s %.*s\n", std::string(e.name).c_str(), int(e.summary.size()), e.summary.data());
        return 0;
    }
    RenderOptions o;
    if (!parseRenderOptions(command, args, o)) return 1;
    if (o.positional.size() != 3) {
        std::fputs("usage: kinhaven-cli print REPORT FAMILY.kdf|.ged OUT.pdf [options]; print --help for more\n", stderr);
        return 2;  // a wrong command line
    }
    const ReportEntry* report = findReport(o.positional[0]);
    if (!report) return failWith(command, "unknown report '" + o.positional[0] + "'; the reports are " + reportNames());
    OutputKind kind;
    if (!outputKindOf(o.positional[2], &kind) || kind != OutputKind::Pdf)
        return failWith(command, "reports are written as PDF: '" + o.positional[2] + "' does not end in .pdf");
    RenderSession s;
    if (!openFamily(command, o, s)) return 1;
    return printReport(command, *report, s, o, o.positional[2]);
}

}  // namespace kh::cli
