// Every report of the Print menu in one table: its name (the CLI's report
// names), the menu command that prints it, what it prints over, and the
// routine that draws it. A new report is one more entry here; the menu
// commands and the CLI take their lists from it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/printing/reports.h"

namespace kh {

// What a report prints over; the print command supplies the persons.
enum class ReportScope {
    Family,         // the whole family
    CurrentPerson,  // starts from the current person (first = last = iCurrent)
    AllPersons,     // ids 1 .. iMaxId
    PersonRange,    // the ids the user asked for
};

struct ReportEntry {
    std::string_view name;
    int iCommand;
    ReportScope scope;
    std::string_view summary;
    // Draws the report once; first and last are the persons of a person
    // scope (ignored by the family reports).
    int16_t (*run)(ReportContext& ctx, int iCommand, int first, int last);
};

std::span<const ReportEntry> reportTable();
const ReportEntry* findReport(std::string_view name);

}  // namespace kh
