// GEDZIP (.gdz): a GEDCOM file named gedcom.ged and the pictures it names,
// in one ZIP archive, read and written through the ZIP port.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/port/zip_archive.h"

namespace kh {

inline constexpr char kGedzipCaption[] = "GEDZIP";
inline constexpr char kGedzipDataEntry[] = "gedcom.ged";
// The folder of the archive that our export puts the pictures in, as the
// standard recommends.
inline constexpr char kGedzipMediaFolder[] = "media/";

// What is taken out of an archive, counted as it comes out (an archive's
// own sizes are not trusted): no entry and no archive more than this.
struct GedzipLimits {
    uint64_t maxEntry = uint64_t(256) << 20;
    uint64_t maxTotal = uint64_t(256) << 20;
};

struct GedzipImported {
    struct Linked {
        int person = 0;
        std::string entry;  // in the archive
        std::string file;   // the bare name beside the data file
    };
    std::vector<Linked> linked;
    // "entry: why", for each picture named in the file and not imported.
    std::vector<std::string> notImported;
};

// Why an archive entry's name is refused ("" for a sound one): a path that
// could leave the folder it is unpacked in (absolute, "..", a drive letter or
// colon, a backslash) or holds control characters.
std::string unsafeEntryName(const std::string& name);

// The file a FILE value names inside an archive (percent escapes decoded);
// "" for a URL that is no local file (a scheme, "/", "..", "\", a query).
std::string gedzipEntryOfUrl(const std::string& url);
// The FILE value of an entry name: characters a URL cannot hold escaped.
std::string gedzipUrlOfEntry(const std::string& entry);

// Imports the archive at path into the empty collection c: its gedcom.ged as
// impged does, then each Windows bitmap a person's OBJE names, written into
// pictureFolder under a bare name that fits the picture field (a new name
// where a different file has it; an identical file there is used as it is)
// and linked as the person's picture. Other pictures are listed in out, and
// told in one message. A damaged or hostile archive is refused with a
// message before anything is written; the pictures are written under
// temporary names and take their names only once all are complete. An empty
// pictureFolder takes no pictures. 1 on success, 0 on failure.
int16_t impgdz(Collection& c, ZipArchives& zip, const std::string& path, const std::string& pictureFolder, Ui& ui,
               const DateSettings& dates, const Strings& strings, const GedcomImportOptions& options,
               GedzipImported& out, const GedzipLimits& limits = {});

// Writes the archive at path: the GEDCOM 7.0 export as gedcom.ged and each
// person's picture found by its bare name in pictureFolders (in order; ""
// is the current folder) as media/NAME, FILE a relative URL with FORM
// image/bmp. The names of pictures not found are put in missing and told in
// one message. 1 on success, 0 on failure.
int16_t expgdz(Collection& c, ZipArchives& zip, const std::string& path, const std::vector<std::string>& pictureFolders,
               const ExportPorts& ports, GedcomExportSettings settings, std::vector<std::string>* missing = nullptr);

}  // namespace kh
