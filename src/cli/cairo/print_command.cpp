// kinhaven-cli print REPORT FAMILY OUT.pdf: a report of the Print menu drawn
// by the program's own report code on the PDF printer's page, without
// Windows or a printer.
#include <cairo.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "cli/cairo/cairo_output.h"
#include "cli/cairo/render_options.h"
#include "cli/paths.h"
#include "core/printing/report_table.h"

namespace kh::cli {

namespace {

// The footer's date and time: SOURCE_DATE_EPOCH (in UTC) when set, so that
// a build prints the same PDF each time, else the local time.
JobTime now() {
    // The clock's time stands unless SOURCE_DATE_EPOCH holds text; an unset or empty variable
    // leaves the local time. A value of 86400 gives 2 January 1970, 00:00 on any machine, because
    // gmtime_r ignores the time zone.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e && *e) {
        t = std::time_t(std::strtoll(e, nullptr, 10));
        gmtime_r(&t, &tm);
    } else {
        localtime_r(&t, &tm);
    }
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

// The PDF's title: the report and the family.
std::string titleOf(const ReportEntry& report, RenderSession& s) {
    std::string family;
    // The family's name is read from record 0. If that read fails, the name stays empty and the
    // title says "the family" instead.
    if (auto rec = newRecordBuffer(); readkdf(s.fam.c, *rec, 0)) family = FamilyRecord(*rec).family();
    std::string what(report.summary);
    // The cast keeps a char above 127 from reaching toupper as a negative number, for which its
    // behaviour is undefined.
    if (!what.empty()) what[0] = char(std::toupper(static_cast<unsigned char>(what[0])));
    return what + " of " + (family.empty() ? std::string("the family") : shownText(family)) + " - Kinhaven";
}

std::string reportNames() {
    std::string names;
    // The separator is chosen while names is still without the new entry, so the first name gets
    // none: "a", then "a, b".
    for (const ReportEntry& e : reportTable()) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

}  // namespace

// Draws one report of the table into a PDF file: the print job on the PDF
// printer's geometry, the family's fonts scaled to 300 dpi.
int printReport(const char* command, const ReportEntry& report, RenderSession& s, const RenderOptions& o,
                const std::string& out) {
    Collection& c = s.fam.c;
    // A report of scope Family keeps 0 and 0; the other scopes set the ids the report runs over.
    int first = 0, last = 0;
    // Prints the message itself, so the caller only has to return the failure code.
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
            // runPrint has already refused this as wrong usage; the test guards the dereference
            // below for callers that come here directly, as runChart does.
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
            // checkPrintRange takes its bounds as text, so the parsed numbers are turned back into
            // strings. The message goes out through failWith, but its result is dropped because a
            // bad range returns kWrongUsage.
            PrintRange r = checkPrintRange(std::to_string(o.range->first), std::to_string(o.range->second), c.iMaxId);
            if (r.iBadField) {
                failWith(command, "--range: the ids must lie from 1 up and FIRST not after LAST");
                return kWrongUsage;
            }
            first = r.iFirst;
            last = r.iLast;
            break;
        }
    }

    PaperPage page = paperPage(o.paper, s.print.bPortrait);
    PageGeometry geo;
    bPrtLayout(geo, page.caps, &page.devMode, s.print, kScreenDpi, kScreenDpi);
    // The fonts depend on the vertical resolution that bPrtLayout has just put into geo, so the
    // layout must come first. A missing font ends the run before the output file is opened.
    CanvasFonts fonts = makeFonts(s.fam.state, geo.iPrtDpiY, kScreenDpi);
    if (!fonts.missing.empty()) return failWith(command, "no font found for the " + fonts.missing);

    // The scale turns device pixels into points: at 300 dpi it is 72 / 300 = 0.24, so 2550 pixels
    // across make 612 points.
    OutputFile file(out, OutputKind::Pdf, page.widthPt, page.heightPt, 72.0 / geo.iPrtDpiX);
    if (!file.ok()) return cannotWrite(command, out, file.error());
    file.setTitle(titleOf(report, s));
    // These two outlive the block below. The canvas, device and job work on the file's cairo
    // context, and the block ends their lives before file.finish() is called.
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
        CairoPictureLoader pictures(s.pictureDir, command);
        // The values are matched by position, and neighbours such as the two user switches or the
        // box style and bend percent are easily swapped: keep this order in step with
        // ReportContext.
        ReportContext ctx{c,
                          job,
                          ui,
                          dates,
                          strings,
                          &pictures,
                          s.settings.bSurnameFirst,
                          s.settings.bUser1On,
                          s.settings.bUser2On,
                          s.settings.szUser1Label,
                          s.settings.szUser2Label,
                          s.settings.iBoxStyle,
                          s.settings.iBendPercent};
        ctx.bNoteWhenEmpty = true;
        ok = report.run(ctx, report.iCommand, first, last);
        // Drawing is flushed while the canvas still exists, and the page count is taken before the
        // device goes.
        canvas.flush();
        pages = device.pages();
    }
    // Both returns come before finish(), which is what moves the temporary file into place, so a
    // failed or pageless report does not replace a file already at the output path.
    if (!ok) return failWith(command, "the report '" + std::string(report.name) + "' failed");
    if (pages == 0) return failWith(command, "the report '" + std::string(report.name) + "' has no pages");
    if (!file.finish()) return cannotWrite(command, out, file.error());
    return 0;
}

const char kPrintUsage[] =
    "usage: kinhaven-cli print REPORT FAMILY.kdf|.ged|.gdz OUT.pdf [options]\n"
    "prints a report of the Print menu to PDF as the program prints it on a 300-dpi printer\n"
    "FAMILY: a data file, a GEDCOM file, a GEDZIP file (with its pictures), or - for a GEDCOM\n"
    "  file on standard input; OUT cannot be standard output\n"
    "--person N: the person of person, group, ahnentafel and kinship\n"
    "--range FIRST,LAST: the ids of range\n";

// Options that only some reports take.
void refuseOptionsOf(CommandLine& cl, const ReportEntry& report) {
    // Refusals are registered before parseRenderOptions runs, the same order runChart keeps. A
    // report over one person keeps --person and loses --range; a range report has it the other way
    // round; the rest lose both.
    const std::string name(report.name);
    cl.refuse("--pedigree", "does not apply to print (chart --pedigree lays the chart out)");
    cl.refuse("--descendants", "does not apply to print (chart --descendants lays the chart out)");
    if (report.scope != ReportScope::CurrentPerson)
        cl.refuse("--person", "does not apply to the report '" + name + "'");
    if (report.scope != ReportScope::PersonRange) cl.refuse("--range", "does not apply to the report '" + name + "'");
}

// What the arguments alone can show to be wrong is refused before the family is opened. Checks
// that need the family follow: the margins here, the person and the range's upper end in
// printReport.
int runPrint(const std::vector<std::string>& args) {
    const char* command = "print";
    CommandLine cl(command, kPrintUsage, args);
    if (cl.helpAsked()) {
        cl.help();
        std::fputs(kPageOptionsHelp, stdout);
        std::fputs("reports (index alone is index-name):\n", stdout);
        // The summary is printed with an explicit length because it need not end in a zero byte;
        // the name is copied into a string for the same reason.
        for (const ReportEntry& e : reportTable())
            std::printf("  %-16s %.*s\n", std::string(e.name).c_str(), int(e.summary.size()), e.summary.data());
        return kSucceeded;
    }
    // The report comes first; its options depend on it.
    std::string reportName = cl.rest().empty() ? std::string() : cl.rest()[0];
    if (reportName == "index") reportName = "index-name";
    // A null report is not answered at once: the argument count is checked first, and the unknown
    // name is reported after it.
    const ReportEntry* report = reportName.empty() || reportName[0] == '-' ? nullptr : findReport(reportName);
    if (report) refuseOptionsOf(cl, *report);
    RenderOptions o;
    parseRenderOptions(cl, o);
    if (!cl.finish(3, 3)) return cl.usageError();
    o.positional = cl.positional();
    // Puts the full name in place of the alias, "index-name" for "index". The message below reads
    // cl.positional() instead, so it quotes the word as typed.
    o.positional[0] = reportName;
    if (!report) {
        cl.wrong("unknown report '" + cl.positional()[0] + "'; the reports are " + reportNames());
        return cl.usageError();
    }
    // kind has no starting value; it is compared only when outputKindOf has returned true and set
    // it.
    OutputKind kind;
    if (o.positional[2] == "-")
        cl.wrong("a report cannot go to standard output (-): name a .pdf file");
    else if (!outputKindOf(o.positional[2], &kind) || kind != OutputKind::Pdf)
        cl.wrong("reports are written as PDF: '" + o.positional[2] + "' does not end in .pdf");
    if (!cl.ok()) return cl.usageError();
    if (report->scope == ReportScope::CurrentPerson && !o.person) {
        cl.wrong("the report '" + reportName + "' needs --person N");
        return cl.usageError();
    }
    if (report->scope == ReportScope::PersonRange && !o.range) {
        cl.wrong("the report 'range' needs --range FIRST,LAST");
        return cl.usageError();
    }
    if (std::string why = familyInputProblem(o.positional[1]); !why.empty()) {
        cl.wrong(why);
        return cl.usageError();
    }
    RenderSession s;
    if (!openFamily(command, o, s)) return kFailed;
    std::string why;
    // This has to wait for openFamily, since the page's orientation comes from the session's print
    // settings.
    if (!marginsLeaveText(o, s.print.bPortrait, &why)) {
        cl.wrong(why);
        return cl.usageError();
    }
    return printReport(command, *report, s, o, o.positional[2]);
}

}  // namespace kh::cli
