// Fuzzes the GEDZIP reader with archives of any shape. Whatever it accepts
// must hold links within the family, and each picture it links must be a
// file in the picture folder; refused or not, it leaves no file anywhere but
// there, and none there after a refusal.
#include <cstdint>

#include "core/interchange/gedzip.h"
#include "import_harness.h"
#include "platform/zip/libzip_archives.h"
#include "seeds.h"

using namespace kh;
using fuzz::check;

namespace {

// The harness is made once in LLVMFuzzerInitialize and kept for all inputs, so each run has to
// clear what the run before it left in the family and in the files.
fuzz::ImportHarness* h;
LibzipArchives zip;
const std::string kArchive = "/g/in.gdz", kFolder = "/g/pics/";

// Packs the entries into an archive and returns its bytes. The writer needs a File to finish into,
// so a local memory file system supplies one; the return copies the bytes out before that file
// system is destroyed.
std::vector<uint8_t> archiveOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::unique_ptr<ZipWriter> w = zip.create();
    for (const auto& [name, bytes] : entries)
        check(w->add(name, std::vector<uint8_t>(bytes.begin(), bytes.end()), true));
    fuzz::MemoryFileSystem mem;
    std::unique_ptr<File> f = mem.create("/a");
    check(w->finish(*f));
    return *mem.get("/a");
}

void writeSeeds(const std::string& dir) {
    // A 1 x 1 bitmap of 24 bits.
    std::string bmp("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0", 38);
    // The literal above gives its length, 38, since its zero bytes would otherwise end it. 16
    // zeros complete the 54 bytes (0x36) of headers, and the one pixel's 3 bytes are padded to a
    // row of 4: 54 + 4 = 58, the 0x3A at the front.
    bmp += std::string(16, '\0') + std::string("\x10\x20\x30\0", 4);
    const std::string ged =
        "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 NAME A /B/\n1 OBJE @M1@\n1 FAMS @F1@\n0 @I2@ INDI\n1 OBJE @M2@\n"
        "1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @M1@ OBJE\n1 FILE media/a.bmp\n2 FORM image/bmp\n"
        "0 @M2@ OBJE\n1 FILE media/b.jpg\n2 FORM image/jpeg\n0 TRLR\n";
    const std::string ged5 = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 OBJE\n2 FILE a.bmp\n3 FORM bmp\n0 TRLR\n";
    auto seed = [&](const char* name, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<uint8_t> a = archiveOf(entries);
        fuzz::writeSeed(dir, name, a.data(), a.size());
    };
    seed("family", {{"gedcom.ged", ged}, {"media/a.bmp", bmp}, {"media/b.jpg", "\xFF\xD8\xFF"}});
    seed("gedcom5", {{"gedcom.ged", ged5}, {"a.bmp", bmp}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    h = new fuzz::ImportHarness;
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    h->files.put(kArchive, data, size);
    // The family still holds the previous input's persons, and checkLinks must judge this
    // archive's import alone.
    check(initkdf(h->c, false) == 1);
    GedzipImported out;
    const GedzipLimits limits{1 << 20, 4 << 20};
    const int16_t ok =
        impgdz(h->c, zip, kArchive, kFolder, h->ui, h->dates, h->strings, GedcomImportOptions{1}, out, limits);
    if (ok == 1) {
        fuzz::checkLinks(h->c);
        for (const GedzipImported::Linked& l : out.linked) check(h->files.exists(kFolder + l.file));
    }
    // names() returns a copy of the list, so removing files inside the loop does not disturb the
    // iteration.
    for (const std::string& name : h->files.names()) {
        if (name == kArchive || name.rfind("/tmp/", 0) == 0) continue;
        // After a refusal a file that gets here aborts, wherever it lies. After a success it must
        // lie directly in the folder: "/g/pics/a.bmp" passes, "/g/pics/x/a.bmp" fails on the slash
        // found after the 8 characters of kFolder.
        check(ok == 1 && name.rfind(kFolder, 0) == 0 && name.find('/', kFolder.size()) == std::string::npos);
        // A picture left here would make the check above fail for a later archive that is refused.
        h->files.remove(name);
    }
    return 0;
}
