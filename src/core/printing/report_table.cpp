/*
 * Ties each report's name and menu command to the function that prints it. Small adapters give the
 * print routines one signature, so a table row can hold a plain function pointer and a caller can
 * run it without knowing which report it is. The caller takes the whole table or looks up one row
 * by name, then passes the row's own command and the persons its scope asks for to run.
 */
#include "core/printing/report_table.h"

#include "reslib/resource_ids.h"

namespace kh {

namespace {

int16_t chart(ReportContext& ctx, int, int, int) { return prtchart(ctx); }
int16_t family(ReportContext& ctx, int, int, int) { return prtfamly(ctx); }
int16_t group(ReportContext& ctx, int, int, int) { return prtgroup(ctx); }
int16_t ahnentafel(ReportContext& ctx, int, int, int) { return prtahnen(ctx); }
int16_t calendar(ReportContext& ctx, int, int, int) { return prtcalnd(ctx); }
// Four rows share this adapter, so the command passed in is what selects the variant.
int16_t index(ReportContext& ctx, int iCommand, int, int) { return prtindex(ctx, iCommand); }
int16_t timeline(ReportContext& ctx, int iCommand, int, int) { return prttimel(ctx, iCommand); }
int16_t kinshipReport(ReportContext& ctx, int, int, int) { return prtkinsh(ctx); }
// One person, all persons and a range differ only in first and last; a single person is a range
// with both equal.
int16_t persons(ReportContext& ctx, int, int first, int last) { return prtPersonRange(ctx, first, last); }

// In the order of the Print menu.
constexpr ReportEntry kReports[] = {
    {"chart", IDM_PRINTCHART, ReportScope::Family, "the tree chart across pages", chart},
    {"person", IDM_PRINTPERSON, ReportScope::CurrentPerson, "the person report of one person", persons},
    {"all", IDM_PRINTALL, ReportScope::AllPersons, "the person report of every person", persons},
    {"range", IDM_PRINTRANGE, ReportScope::PersonRange, "the person report of a range of ids", persons},
    {"family", IDM_PRINTFAMILY, ReportScope::Family, "the family report", family},
    {"group", IDM_PRINTGROUP, ReportScope::CurrentPerson, "the family group of a person", group},
    {"index-id", IDM_INDEXID, ReportScope::Family, "the index by id", index},
    {"index-name", IDM_INDEXNAME, ReportScope::Family, "the index by name", index},
    {"index-birth", IDM_INDEXBIRTH, ReportScope::Family, "the index by birth", index},
    {"index-death", IDM_INDEXDEATH, ReportScope::Family, "the index by death", index},
    {"timeline", IDM_TIMELINE1, ReportScope::Family, "the timeline of every person", timeline},
    {"timeline-chart", IDM_TIMELINE2, ReportScope::Family, "the timeline of the persons on the chart", timeline},
    {"ahnentafel", IDM_PRINTAHNEN, ReportScope::CurrentPerson, "the Ahnentafel of a person", ahnentafel},
    {"kinship", IDM_PRINTKINSHIP, ReportScope::CurrentPerson, "the relatives of a person by relationship",
     kinshipReport},
    {"calendar", IDM_PRINTCALENDAR, ReportScope::Family, "the family calendar", calendar},
};

}  // namespace

// The table is static, so the span and its entries stay valid for the whole run.
std::span<const ReportEntry> reportTable() { return kReports; }

// The name must match exactly, including case; an unknown one gives null, which the caller has to
// check.
const ReportEntry* findReport(std::string_view name) {
    for (const ReportEntry& e : kReports)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace kh
