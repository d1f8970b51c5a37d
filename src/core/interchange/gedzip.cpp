/*
 * Moves a collection into and out of a ZIP archive holding gedcom.ged and its pictures. impgdz
 * checks the entry names, unpacks the GEDCOM text, and has scanPictureRefs tie picture references
 * to person numbers. Pictures are unpacked under temporary names, impged loads the text, the links
 * go into the person records, and last the pictures are renamed into place. The scan must count
 * INDI records as impged does, since that number alone joins a picture to its person. expgdz goes
 * the other way: it collects the pictures, writes the GEDCOM file and packs both.
 */
#include "core/interchange/gedzip.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/data/person_record.h"
#include "core/editing/picture.h"
#include "core/interchange/charset.h"
#include "core/interchange/gedcom_reader.h"
#include "core/port/replacing_file.h"
#include "core/shell/messages.h"

namespace kh {
namespace {

void tell(Ui& ui, const std::string& text, MsgIcon icon = MsgIcon::Stop) {
    ui.messageBox(text, kGedzipCaption, icon, MsgButtons::Ok);
}

// Folds A to Z only, whatever the locale; the bytes of UTF-8 letters beyond ASCII stay as they
// are.
std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    return s;
}

// An empty folder stays empty, because a slash added to it would mean the root.
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// Whole megabytes are shown in MB, anything else in KB rounded down: 1048576 bytes is "1 MB",
// 1572864 is "1536 KB".
std::string sizeText(uint64_t bytes) {
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

// tail must be given in lower case, as only s is folded.
bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && lower(s.substr(s.size() - t.size())) == t;
}

// Removes the temporary files of an import that does not complete.
struct TempFiles {
    FileSystem& fs;
    std::vector<std::string> names;
    // Runs on success too. A picture that was renamed is no longer under its temporary name and so
    // is kept, while the spare copy of one that existed already goes.
    ~TempFiles() {
        for (const std::string& n : names) fs.remove(n);
    }
};

// A File's bytes, at most limit of them; nullopt on a read error or a
// larger file.
std::optional<std::vector<uint8_t>> readAll(File& f, uint64_t limit) {
    int64_t n = f.size();
    // The limit is tested before the buffer is allocated, so an oversized file costs no memory.
    if (n < 0 || uint64_t(n) > limit || !f.seek(0)) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0 && !f.readExact(bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
}

// Compares in blocks once the sizes agree. A file that cannot be opened or read counts as
// different, so impgdz goes on to another name instead of sharing this one.
bool sameContent(FileSystem& fs, const std::string& a, const std::string& b) {
    std::unique_ptr<File> fa = fs.openRead(a), fb = fs.openRead(b);
    if (!fa || !fb || fa->size() != fb->size() || !fa->seek(0) || !fb->seek(0)) return false;
    std::vector<uint8_t> x(64 * 1024), y(64 * 1024);
    for (;;) {
        int64_t n = fa->read(x.data(), x.size());
        if (n < 0 || fb->read(y.data(), size_t(n)) != n) return false;
        if (n == 0) return true;
        if (!std::equal(x.begin(), x.begin() + n, y.begin())) return false;
    }
}

// The pictures each INDI record names, by the person number the import
// gives it (the n-th INDI record is person n): the FILE and FORM of each
// OBJE, inline (GEDCOM 5) or through a multimedia record (GEDCOM 7), and
// where in the file the OBJE structure under the INDI record lies.
struct MediaFile {
    std::string url, form;
};
// begin and end are positions of the GEDCOM reader: the start of the OBJE line and the start of
// the line that follows the structure. end is -1 while the structure is still open.
struct ObjectRef {
    std::string key;  // the record's identifier, or "inline n"
    int64_t begin = -1, end = -1;
};
struct PictureRefs {
    std::vector<std::pair<int, std::vector<ObjectRef>>> persons;
    // Holds records and inline structures alike, under the key an ObjectRef carries. A record may
    // stand after the person that points to it, so impgdz looks it up once the scan is over.
    std::map<std::string, MediaFile> objects;
    bool byteRanges = true;  // false for UTF-16, which is read transcoded
};

// Walks the lines once with two separate states: open is the OBJE under a person whose byte range
// is being measured, objectLevel the level of the OBJE whose FILE and FORM are being collected, or
// -1. A read error ends the loop just as the end of the file does, so readError decides the
// result.
bool scanPictureRefs(File& file, Ui& ui, PictureRefs& refs) {
    // Preset to 1 so that a file too short to fill both bytes does not pass the zero test for
    // UTF-16.
    uint8_t head[2] = {1, 1};
    if (!file.seek(0) || file.read(head, 2) < 0 || !file.seek(0)) return false;
    refs.byteRanges =
        !(head[0] == 0 || head[1] == 0 || (head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
    GedcomReader reader(file, file.size(), ui);
    GedLine gl;
    int indis = 0, inlineCount = 0;
    std::string object;  // the OBJE record or inline OBJE being read
    int objectLevel = -1;
    bool inIndi = false, fileSeen = false;
    ObjectRef* open = nullptr;  // the OBJE structure under an INDI not yet ended
    for (;;) {
        // readged has eaten the line ends as well, so this is both the start of the coming line
        // and the end of what went before.
        int64_t at = reader.position();
        if (reader.readged(false) != 1) {
            if (open) open->end = at;
            break;
        }
        if (!parsged(reader.line, gl)) continue;
        // This comes before the TRLR test, so that the last person's range is closed, and before
        // the next push_back, which may move the element open points to.
        if (open && gl.level <= 1) {
            open->end = at;
            open = nullptr;
        }
        if (gl.level == 0 && gl.tagText == "TRLR") break;
        if (objectLevel >= 0 && gl.level <= objectLevel) objectLevel = -1;
        if (gl.level == 0) {
            inIndi = gl.tagText == "INDI";
            if (inIndi) refs.persons.push_back({++indis, {}});
            // "0 @O1@ OBJE" parses as tag O1, value OBJE; "1 OBJE @O1@" as value O1.
            if (!inIndi && gl.hasValue && gl.value == "OBJE") {
                object = gl.tagText;
                objectLevel = 0;
                fileSeen = false;
            }
            continue;
        }
        if (inIndi && gl.level == 1 && gl.tagText == "OBJE") {
            // An OBJE with a value points to a record. One without gets a key of its own, so that
            // two inline ones do not share a FILE.
            ObjectRef ref{gl.hasValue ? gl.value : "inline " + std::to_string(++inlineCount), at, -1};
            refs.persons.back().second.push_back(ref);
            open = &refs.persons.back().second.back();
            if (!gl.hasValue) {
                object = ref.key;
                objectLevel = 1;
                fileSeen = false;
            }
            continue;
        }
        if (objectLevel < 0) continue;
        // The first FILE of an object counts. FORM may stand beside it or one level below; a FORM
        // ahead of FILE is passed over, and isBitmapRef then goes by the extension if no other
        // follows.
        if (gl.tagText == "FILE" && gl.level == objectLevel + 1 && !fileSeen) {
            refs.objects[object].url = gl.value;
            fileSeen = true;
        } else if (gl.tagText == "FORM" && fileSeen && refs.objects[object].form.empty() &&
                   (gl.level == objectLevel + 1 || gl.level == objectLevel + 2)) {
            refs.objects[object].form = lower(gl.value);
        }
    }
    return !reader.readError;
}

// Copies from into to without the byte ranges given (sorted, apart).
bool copyWithout(File& from, File& to, const std::vector<std::pair<int64_t, int64_t>>& cuts) {
    std::vector<uint8_t> buf(64 * 1024);
    int64_t length = from.size(), at = 0;
    size_t next = 0;
    if (length < 0 || !from.seek(0)) return false;
    while (at < length) {
        // With one cut from 100 to 150, bytes 0 to 99 are copied, then the loop seeks to 150 and
        // copies the rest. next only moves forward, hence the sorted order; cuts that touch are
        // skipped one after the other.
        if (next < cuts.size() && at >= cuts[next].first) {
            at = cuts[next++].second;
            if (!from.seek(at)) return false;
            continue;
        }
        int64_t stop = next < cuts.size() ? cuts[next].first : length;
        size_t n = size_t(std::min<int64_t>(stop - at, int64_t(buf.size())));
        if (!from.readExact(buf.data(), n) || !to.write(buf.data(), n)) return false;
        at += int64_t(n);
    }
    return to.flush();
}

// Windows reserves these device names with an extension too, so the stem alone is tested: "COM1"
// is reserved, "com0" and "com10" are not.
bool isWindowsReserved(const std::string& stem) {
    static const char* const kNames[] = {"con", "prn", "aux", "nul"};
    std::string s = lower(stem);
    for (const char* n : kNames)
        if (s == n) return true;
    return s.size() == 4 && (s.rfind("com", 0) == 0 || s.rfind("lpt", 0) == 0) && s[3] >= '1' && s[3] <= '9';
}

// A bare name for an entry that fits the picture field, in letters every
// file system takes: "media/Anne Brontë.bmp" is "Anne_Bront_.bmp" cut to
// fit; the n-th other choice ends its stem in "~n".
std::string pictureName(const std::string& entry, int n) {
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole entry is the base
    // name.
    std::string base = entry.substr(entry.find_last_of('/') + 1);
    size_t dot = base.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : base.substr(dot);
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    if (ext.size() > 4) ext = ".bmp";
    for (char& ch : ext)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.')) ch = '_';
    // This goes by bytes, not letters: a two-byte UTF-8 letter becomes two underscores.
    for (char& ch : stem)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
              ch == '_'))
            ch = '_';
    if (stem.empty()) stem = "picture";
    if (isWindowsReserved(stem)) stem = "_" + stem;
    // The extension and the "~n" tail are kept whole and the stem is cut to the room left. Where
    // the field has room, "media/a b.bmp" with n = 2 gives "a_b~2.bmp".
    const size_t room = rec::kPictureWidth - 1 - ext.size();
    std::string tail = n ? "~" + std::to_string(n) : "";
    stem = stem.substr(0, room - tail.size()) + tail;
    return stem + ext;
}

// A FORM outranks the extension: "x.bmp" with the form "image/jpeg" is no bitmap. The comparison
// relies on the scan having stored form in lower case.
bool isBitmapRef(const MediaFile& m, const std::string& entry) {
    if (!m.form.empty()) return m.form == "image/bmp" || m.form == "bmp" || m.form == "image/x-ms-bmp";
    return endsWith(entry, ".bmp");
}

// temp is the path of the unpacked file, file the bare name that the person record will hold.
struct Extraction {
    std::string entry, temp, file;
    bool existing = false;  // an identical file is there already
};

}  // namespace

// Returns why a name is turned down, worded to follow "has ", or an empty string if no test
// objects. The archive's own names and the decoded references both go through it, so one rule
// holds for both.
std::string unsafeEntryName(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name.front() == '/') return "an absolute path";
    if (name.find('\\') != std::string::npos) return "a backslash";
    if (name.find(':') != std::string::npos) return "a drive letter or colon";
    for (unsigned char ch : name)
        if (ch < 0x20 || ch == 0x7F) return "a control character";
    size_t start = 0;
    for (;;) {
        size_t end = name.find('/', start);
        std::string seg = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a whole segment counts: "a/../b" is turned down, "a..b.bmp" is not.
        if (seg == "..") return "a \"..\" step out of its folder";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// Turns a FILE reference into an entry name, as "media/a%20b.bmp" into "media/a b.bmp". An empty
// result means it names nothing inside the archive; a broken percent escape ends that way too.
std::string gedzipEntryOfUrl(const std::string& url) {
    if (url.empty() || url.front() == '/' || url.find_first_of("\\?#") != std::string::npos) return "";
    size_t colon = url.find(':');
    // npos is the largest value, so a colon with no slash after it counts as a scheme as well.
    if (colon != std::string::npos && colon < url.find('/')) return "";  // a scheme
    std::string out;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            out += url[i];
            continue;
        }
        auto hex = [](char ch) {
            return ch >= '0' && ch <= '9'   ? ch - '0'
                   : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                   : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                            : -1;
        };
        if (i + 2 >= url.size() || hex(url[i + 1]) < 0 || hex(url[i + 2]) < 0) return "";
        out += char(hex(url[i + 1]) * 16 + hex(url[i + 2]));
        i += 2;
    }
    // Checked after decoding, because "%2E%2E/x" shows its ".." only then.
    return unsafeEntryName(out).empty() ? out : "";
}

// The way back from gedzipEntryOfUrl. '%', '?', '#' and ':' are not among the plain characters, so
// decoding restores the entry: "a b%.bmp" becomes "a%20b%25.bmp". Letters beyond ASCII are escaped
// byte by byte.
std::string gedzipUrlOfEntry(const std::string& entry) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : entry) {
        bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                     std::string_view("-._~/!$&'()*+,;=@").find(char(ch)) != std::string_view::npos;
        if (plain) {
            out += char(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

// Returns 1 once records and pictures are in place, otherwise 0, with out perhaps partly filled.
// Until impged runs, only c.files of the collection is used, so a refusal up to there leaves the
// records as they were.
int16_t impgdz(Collection& c, ZipArchives& zip, const std::string& path, const std::string& pictureFolder, Ui& ui,
               const DateSettings& dates, const Strings& strings, const GedcomImportOptions& options,
               GedzipImported& out, const GedzipLimits& limits) {
    out = {};
    FileSystem& fs = c.files;
    // A refusal is the caller's one message when it asks for the reason.
    auto refuse = [&](const std::string& text) {
        if (options.pWhy)
            *options.pWhy = text;
        else
            tell(ui, text);
    };
    std::unique_ptr<File> archiveFile = fs.openRead(path);
    if (!archiveFile) {
        refuse("Cannot open the GEDZIP file " + path + ".");
        return 0;
    }
    std::string why;
    std::unique_ptr<ZipReader> archive = zip.open(*archiveFile, why);
    if (!archive) {
        refuse("The file " + path + " is not a sound ZIP archive (" + why + "); nothing was imported.");
        return 0;
    }
    const std::vector<ZipEntry>& entries = archive->entries();
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        // All entries are checked before one is unpacked, even those no person refers to, and the
        // first bad one ends the import. A name occurring twice would leave open which entry a
        // reference means.
        std::string bad = unsafeEntryName(e.name);
        if (!bad.empty()) bad = "has " + bad;
        if (bad.empty() && e.symlink) bad = "is a symbolic link";
        if (bad.empty() && !byName.emplace(e.name, i).second) bad = "is in the archive twice";
        if (!bad.empty()) {
            refuse("The archive " + path + " is refused: its entry \"" + e.name + "\" " + bad +
                   "; nothing was imported.");
            return 0;
        }
    }
    auto data = byName.find(kGedzipDataEntry);
    if (data == byName.end()) {
        refuse("The archive " + path + " holds no gedcom.ged, so it is no GEDZIP file; nothing was imported.");
        return 0;
    }

    uint64_t used = 0;
    // Takes entry i out into f, within the limits; false after telling why.
    auto take = [&](size_t i, File& f) {
        const ZipEntry& e = entries[i];
        if (e.encrypted) {
            refuse("The entry \"" + e.name + "\" of " + path +
                   " is encrypted, which Kinhaven cannot read; nothing was imported.");
            return false;
        }
        // With maxEntry 100, maxTotal 250 and 200 used, room is 50 and the message names the
        // archive; when room equals maxEntry it names the entry. The subtraction cannot wrap as
        // long as read keeps within room.
        uint64_t room = std::min(limits.maxEntry, limits.maxTotal - used);
        int64_t before = f.tell();
        switch (archive->read(i, f, room)) {
            // Adds what was written to f, not a size stated in the archive.
            case ZipRead::Ok: used += uint64_t(f.tell() - before); return f.flush();
            case ZipRead::TooLarge:
                refuse("The archive " + path +
                       " is refused: " + (room == limits.maxEntry ? "\"" + e.name + "\"" : std::string("the archive")) +
                       " unpacks to more than " +
                       sizeText(room == limits.maxEntry ? limits.maxEntry : limits.maxTotal) +
                       "; nothing was imported.");
                return false;
            case ZipRead::Damaged:
                refuse("The archive " + path + " is damaged: \"" + e.name + "\" cannot be read; nothing was imported.");
                return false;
            case ZipRead::WriteFailed:
                refuse("The entry \"" + e.name + "\" of " + path + " could not be written out; nothing was imported.");
                return false;
        }
        return false;
    };

    // gedcom.ged out to a temporary file, its pictures found, and imported.
    TempFiles temps{fs, {}};
    std::string gedPath = fs.createTempFile("qbw");
    std::unique_ptr<File> ged = gedPath.empty() ? nullptr : fs.openReadWrite(gedPath);
    if (!gedPath.empty()) temps.names.push_back(gedPath);
    if (!ged) {
        refuse("No temporary file could be made for the GEDCOM file of " + path + ".");
        return 0;
    }
    PictureRefs refs;
    if (!take(data->second, *ged)) return 0;
    if (!ged->seek(0) || !scanPictureRefs(*ged, ui, refs)) {
        refuse(msg::kCannotReadGedcom);
        return 0;
    }

    // Each distinct picture entry once, in the order persons name them.
    std::map<std::string, size_t> extracted;  // entry -> index in pending
    std::vector<Extraction> pending;
    std::map<std::string, std::string> taken;  // folded names chosen here -> the file with its bytes
    // Pairs of person number and index in pending, kept until impged has made the records.
    std::vector<std::pair<int, size_t>> links;
    std::vector<std::pair<int64_t, int64_t>> cuts;  // the OBJE structures that become pictures
    std::set<std::string> listed;
    auto notImported = [&](const std::string& name, const std::string& reason) {
        // A picture that several persons name is listed once, with the first reason found.
        if (listed.insert(name).second) out.notImported.push_back(name + ": " + reason);
    };
    const std::string folder = withSeparator(pictureFolder);
    for (const auto& [person, objects] : refs.persons) {
        // A person gets one picture: the first that passes all the tests. One that fails leaves
        // the way open for the next.
        bool linked = false;
        for (const ObjectRef& obj : objects) {
            auto m = refs.objects.find(obj.key);
            if (m == refs.objects.end() || m->second.url.empty()) continue;
            const MediaFile& media = m->second;
            std::string entry = gedzipEntryOfUrl(media.url);
            if (entry.empty()) {
                notImported(media.url, "not a file inside the archive");
                continue;
            }
            auto at = byName.find(entry);
            if (at == byName.end()) {
                notImported(entry, "not in the archive");
                continue;
            }
            if (!isBitmapRef(media, entry)) {
                notImported(entry, "not a Windows bitmap (BMP), which is all Kinhaven shows");
                continue;
            }
            if (pictureFolder.empty()) {
                notImported(entry, "there is no data file to put it beside");
                continue;
            }
            if (linked) {
                notImported(entry, "the person has a picture already");
                continue;
            }
            auto done = extracted.find(entry);
            if (done == extracted.end()) {
                std::unique_ptr<File> f;
                // The temporary file is made beside the final one, so that placing it later is a
                // rename within the folder.
                std::string temp = createSiblingTemp(fs, folder + "picture.bmp", f);
                if (temp.empty()) {
                    refuse("No picture can be written in " + folder + "; nothing was imported.");
                    return 0;
                }
                temps.names.push_back(temp);
                if (!take(at->second, *f) || !f->seek(0)) return 0;
                // Only whether the picture can be read matters here. The seek before it is needed
                // because take leaves f at the end of what it wrote.
                bool showable = readPicture(*f).has_value();
                if (!f->sync()) {
                    refuse("The picture \"" + entry + "\" could not be written in " + folder +
                           "; nothing was imported.");
                    return 0;
                }
                // Closed here because sameContent opens the file by its name, and it is renamed
                // later.
                f.reset();
                if (!showable) {
                    notImported(entry, "not an uncompressed Windows bitmap of 1, 4, 8 or 24 bits per pixel");
                    continue;
                }
                // Its name: the first of its choices that is free, or that
                // holds the same picture already (beside the data file, or
                // taken by another entry of this archive).
                Extraction x{entry, temp, "", false};
                for (int n = 0; x.file.empty(); ++n) {
                    if (n > 999) {
                        refuse("No free name is left for the picture \"" + entry + "\" in " + folder + ".");
                        return 0;
                    }
                    std::string name = pictureName(entry, n);
                    // Names are compared folded, since "a.bmp" and "A.bmp" are one file where case
                    // is ignored. If their bytes differ, "x/a.bmp" gets "a.bmp" and "y/A.bmp" then
                    // gets "A~1.bmp", provided the folder holds neither.
                    auto other = taken.find(lower(name));
                    if (other != taken.end() || fs.exists(folder + name)) {
                        // A picture of this archive is not under its final name yet, so its
                        // temporary file is compared instead.
                        if (!sameContent(fs, other != taken.end() ? other->second : folder + name, temp)) continue;
                        x.existing = true;
                    }
                    x.file = name;
                }
                taken.emplace(lower(x.file), temp);
                done = extracted.emplace(entry, pending.size()).first;
                pending.push_back(x);
            }
            links.push_back({person, done->second});
            out.linked.push_back({person, entry, pending[done->second].file});
            // Persons and their references come in file order, so cuts is sorted as copyWithout
            // needs it. For UTF-16 the positions count transcoded bytes and do not fit the file,
            // so nothing is cut.
            if (refs.byteRanges && obj.begin >= 0 && obj.end > obj.begin) cuts.push_back({obj.begin, obj.end});
            linked = true;
        }
    }

    // The OBJE that became a person's picture is not kept in the notes as
    // well: the file is imported without it.
    std::string importPath = gedPath;
    if (!cuts.empty()) {
        importPath = fs.createTempFile("qbw");
        std::unique_ptr<File> cut = importPath.empty() ? nullptr : fs.openReadWrite(importPath);
        if (!importPath.empty()) temps.names.push_back(importPath);
        if (!cut || !copyWithout(*ged, *cut, cuts)) {
            refuse("No temporary file could be made for the GEDCOM file of " + path + ".");
            return 0;
        }
    }
    // Closed first, because without cuts this is the very file impged is about to open.
    ged.reset();
    if (impged(c, importPath, ui, dates, strings, options) != 1) return 0;

    std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
    for (const auto& [person, k] : links) {
        // The numbers are those the scan counted; one without a live record is passed over. For
        // the others the whole record is read, changed in its picture field and written back.
        if (!c.livePerson(person)) continue;
        if (!readkdf(c, *buf, person)) return 0;
        PersonRecord(*buf).setPicture(pending[k].file);
        if (!writekdf(c, *buf, person)) return 0;
    }
    // The pictures take their names only now.
    std::vector<std::string> placed;
    for (const Extraction& x : pending) {
        if (x.existing) continue;
        // If a rename fails, only the names in placed are removed, so pictures that were in the
        // folder before are left alone. Those not yet renamed go with temps.
        if (!fs.rename(x.temp, folder + x.file)) {
            for (const std::string& p : placed) fs.remove(folder + p);
            refuse("The picture " + x.file + " could not be put in " + folder + "; nothing was imported.");
            return 0;
        }
        placed.push_back(x.file);
    }
    fs.syncFolder(folder + "picture.bmp");
    if (!out.notImported.empty()) {
        std::string text = std::to_string(out.notImported.size()) +
                           (out.notImported.size() == 1 ? " picture was" : " pictures were") + " not imported:";
        for (const std::string& s : out.notImported) text += "\r\n" + s;
        // Shown even when options.pWhy is set, since the import has succeeded and this is no
        // refusal.
        tell(ui, text, MsgIcon::Information);
    }
    return 1;
}

// settings is a copy, so the changes made here do not reach the caller. A picture that is not
// found does not fail the export: its person goes out without it.
int16_t expgdz(Collection& c, ZipArchives& zip, const std::string& path, const std::vector<std::string>& pictureFolders,
               const ExportPorts& ports, GedcomExportSettings settings, std::vector<std::string>* missing) {
    FileSystem& fs = c.files;
    settings.gedcom7 = true;
    // Indexed by person number, which starts at 1, hence the extra slot. An empty string means no
    // picture.
    settings.pictureFiles.assign(size_t(c.iMaxId) + 1, std::string());
    // Each picture once, by its name in the archive.
    std::map<std::string, std::string> files;  // entry -> path on disk
    std::vector<std::string> notFound;
    std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
    for (int id = 1; id <= c.iMaxId; ++id) {
        if (c.entry(id).deleted()) continue;
        if (!readkdf(c, *buf, id)) return 0;
        std::string name = PersonRecord(*buf).picture();
        if (name.empty()) continue;
        std::string bare = baseNameOf(name);
        std::string found;
        // The folders are tried in the order given, and the first that holds the file wins.
        for (const std::string& folder : pictureFolders) {
            std::string p = withSeparator(folder) + bare;
            if (fs.exists(p)) {
                found = p;
                break;
            }
        }
        if (found.empty()) {
            if (std::find(notFound.begin(), notFound.end(), bare) == notFound.end()) notFound.push_back(bare);
            continue;
        }
        std::string entry = kGedzipMediaFolder + ansiToUtf8(bare);
        // Persons with the same bare name share one entry; the search gives the same path again,
        // so a repeated emplace changes nothing.
        files.emplace(entry, found);
        // The archive gets the plain name and the GEDCOM file the escaped one, which
        // gedzipEntryOfUrl turns back on import.
        settings.pictureFiles[size_t(id)] = gedzipUrlOfEntry(entry);
    }

    // The GEDCOM file is written beside the archive, as its export writes
    // any file, and packed from there.
    std::unique_ptr<File> made;
    std::string gedPath = createSiblingTemp(fs, path, made);
    // Closed because expged is given the path, not the open file.
    made.reset();
    if (gedPath.empty()) {
        ports.ui.messageBox(msg::kCannotOpenGedcom, kAppCaption, MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    TempFiles temps{fs, {gedPath}};
    if (expged(c, gedPath, ports, settings) != 1) return 0;
    std::unique_ptr<ZipWriter> writer = zip.create();
    std::unique_ptr<File> ged = fs.openRead(gedPath);
    std::optional<std::vector<uint8_t>> gedBytes = ged ? readAll(*ged, uint64_t(1) << 31) : std::nullopt;
    ged.reset();
    if (!writer || !gedBytes || !writer->add(kGedzipDataEntry, std::move(*gedBytes), true)) {
        tell(ports.ui, "The GEDZIP file " + path + " could not be made.");
        return 0;
    }
    for (const auto& [entry, disk] : files) {
        std::unique_ptr<File> f = fs.openRead(disk);
        // Bounded by the default maxEntry, so a picture packed here is not over the entry limit of
        // an import with default limits.
        std::optional<std::vector<uint8_t>> bytes = f ? readAll(*f, GedzipLimits{}.maxEntry) : std::nullopt;
        if (!bytes || !writer->add(entry, std::move(*bytes), true)) {
            tell(ports.ui, "The picture " + disk + " could not be put in " + path + ".");
            return 0;
        }
    }
    // Opened once all entries are in the writer, so an unreadable picture ends the export before
    // the target is opened.
    ReplacingFile target(fs, path);
    if (!target.open()) {
        ports.ui.messageBox(msg::kCannotOpenGedcom, kAppCaption, MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    if (!writer->finish(target.file()) || !target.commit()) {
        tell(ports.ui, "The GEDZIP file " + path + " could not be written.");
        return 0;
    }
    // Set only after the commit; on a return of 0 the caller's list is unchanged.
    if (missing) *missing = notFound;
    if (!notFound.empty()) {
        std::string text = std::to_string(notFound.size()) +
                           (notFound.size() == 1 ? " picture was" : " pictures were") + " not found and not packed:";
        for (const std::string& s : notFound) text += "\r\n" + s;
        tell(ports.ui, text, MsgIcon::Information);
    }
    return 1;
}

}  // namespace kh
