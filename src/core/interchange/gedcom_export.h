// GEDCOM export of the whole collection, and CSV export.
#pragma once
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/interchange/charset.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/shell/version.h"

namespace kh {

// Texts of the export commands around expged and savecsv (the message is IDS_EXPORTFAILED).
inline constexpr char kExportFailedCaption[] = "Save As .CSV File";
inline constexpr char kSavingPrefix[] = "Saving ";

struct GedcomExportSettings {
    std::string szVersion = kVersion;
    std::string szSubmitter = "Kinhaven User";
    std::string szMakerAddress = "Quillbrook, 12 Mill Lane, Bradford";
    // The header date; a zero year takes today's date (universal time).
    CivilDate today{};
    // The file's character set: Cp437 (CHAR IBMPC), Windows1252 (CHAR ANSI)
    // or Utf8 (CHAR UTF-8).
    GedCharset charset = GedCharset::Cp437;
    // GEDCOM 7.0 (always UTF-8) in place of the GEDCOM 5 file.
    bool gedcom7 = false;
    // GEDCOM 7.0: each person's picture as the FILE of a multimedia record
    // (by person number; "" for none), as a GEDZIP archive packs them.
    std::vector<std::string> pictureFiles;
};

// The ports and settings an export reads.
struct ExportPorts {
    Ui& ui;
    const DateSettings& dates;
    const Strings& strings;
};

int16_t expged(Collection& c, const std::string& path, const ExportPorts& ports,
               const GedcomExportSettings& settings = {});

struct CsvSettings {
    bool bSurnameFirst = false;
    int iMiddleMode = MiddleNone;
    std::string szUser1Label, szUser2Label;
    // Cp437 (the specified form), Windows1252, or Utf8 with a byte-order mark.
    GedCharset charset = GedCharset::Cp437;
    // GEDCOM 7.0 (always UTF-8) in place of the GEDCOM 5 file.
    bool gedcom7 = false;
};

int16_t savecsv(Collection& c, const std::string& path, const ExportPorts& ports, const CsvSettings& settings = {});

// Zeroes the bytes that reading record `id` into buf can have set, rather
// than the whole block, before the next read; id -1 clears all of it.
void clearRecord(const Collection& c, RecordBuffer& buf, int id);

// The age at death as exported: the number, then its unit letter.
std::string ageText(uint16_t wAge);

}  // namespace kh
