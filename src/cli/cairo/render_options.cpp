/*
 * Turns the page and chart options of a command line into RenderOptions, then loads a family ready
 * for drawing. parseRenderOptions checks the form of the values; openFamily applies them over the
 * settings file and over what the family file says. The order inside openFamily matters: the fonts
 * and a measuring canvas exist before the family is read, the living are hidden before the boxes
 * of a data file are measured, and the wives are placed last. paperPage and marginsLeaveText work
 * out the page for a given orientation.
 */
#include "cli/cairo/render_options.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "cli/cairo/gdi_font.h"
#include "cli/paths.h"
#include "core/port/replacing_file.h"
#include "core/port/std_files.h"
#include "core/tree/wives_index.h"

namespace kh::cli {

// The fixed result can serve as a command's exit status, and openFamily compares it with 0 to get
// false from the same expression.
int failWith(const char* command, const std::string& text) {
    std::fprintf(stderr, "kinhaven-cli %s: %s\n", command, text.c_str());
    return 1;
}

// A string_view need not end in a NUL, so its length goes along as the precision. Icon and buttons
// are ignored and the answer is Ok at once, so nothing waits for a user.
MsgResult StderrMessages::messageBox(std::string_view text, std::string_view caption, MsgIcon, MsgButtons) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    return MsgResult::Ok;
}

namespace {

// Accepts an optional minus and digits, nothing else: "+5", " 5" and a lone "-" are refused. At
// most nine characters are taken, so the largest value is 999999999, which fits an int and keeps
// std::stoi from throwing. v is unchanged on failure.
bool parseInt(const std::string& t, int& v) {
    if (t.empty() || t.size() > 9) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    v = std::stoi(t);
    return true;
}

// Empty parts are kept, so callers can rely on the count: "1,,2" gives three parts and an empty
// text gives one empty part.
std::vector<std::string> splitCommas(const std::string& t) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = t.find(',', start);
        parts.push_back(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

}  // namespace

void parseRenderOptions(CommandLine& cl, RenderOptions& o) {
    std::string why;
    if (!takeLivingOptions(cl.rest(), o.living, why)) cl.wrong(why);
    o.quiet = gQuiet;
    const bool landscape = cl.flag("--landscape"), portrait = cl.flag("--portrait");
    if (landscape && portrait) cl.wrong("--landscape and --portrait exclude each other");
    // Stays unset when neither flag is given, which openFamily takes as leave to keep the
    // orientation of the file or the settings.
    if (landscape || portrait) o.portrait = portrait;
    const bool caption = cl.flag("--caption"), noCaption = cl.flag("--no-caption");
    if (caption || noCaption) o.caption = caption;
    o.strictFont = cl.flag("--strict-font");
    for (const char* name : {"--person", "--pedigree", "--descendants"}) {
        std::optional<std::string> v = cl.value(name);
        int n = 0;
        if (!v) continue;
        // Person numbers start at 1. A bad one leaves its option unset, and the loop goes on to
        // check the others.
        if (!parseInt(*v, n) || n < 1) {
            cl.wrong(std::string(name) + " needs a person number: '" + *v + "'");
            continue;
        }
        (std::string(name) == "--person"     ? o.person
         : std::string(name) == "--pedigree" ? o.pedigree
                                             : o.descendants) = n;
    }
    if (std::optional<std::string> v = cl.value("--range")) {
        std::vector<std::string> p = splitCommas(*v);
        int first = 0, last = 0;
        // The count is tested first, so p[0] and p[1] are read only when both exist.
        if (p.size() != 2 || !parseInt(p[0], first) || !parseInt(p[1], last))
            cl.wrong("--range needs FIRST,LAST: '" + *v + "'");
        else
            o.range = std::make_pair(first, last);
    }
    if (std::optional<std::string> v = cl.value("--paper")) {
        std::string t = *v;
        // The cast matters: std::tolower is undefined for a negative char, which a byte above 127
        // can be.
        for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (t == "a4")
            o.paper = Paper::A4;
        else if (t == "letter")
            o.paper = Paper::Letter;
        else
            cl.wrong("unknown paper '" + *v + "' (A4 or Letter)");
    }
    if (std::optional<std::string> v = cl.value("--margins")) {
        std::vector<std::string> p = splitCommas(*v);
        std::array<int, 4> m{};
        bool good = p.size() == 4;
        // good stops the loop at the first bad part, and also keeps p[k] from being read unless
        // there are exactly four parts.
        for (size_t k = 0; good && k < 4; ++k) good = parseInt(p[k], m[k]) && m[k] >= 0 && m[k] <= kMaxMargin;
        if (good)
            o.margins = m;
        else
            cl.wrong("--margins needs L,R,T,B, each 0 to 99 millimetres: '" + *v + "'");
    }
    if (std::optional<std::string> v = cl.value("--font")) o.font = *v;
    if (std::optional<std::string> v = cl.value("--settings")) o.settingsFile = *v;
    // The number stored here goes straight into iPageType in openFamily.
    if (std::optional<std::string> v = cl.value("--page-type")) {
        if (*v == "whole")
            o.pageType = 0;
        else if (*v == "organiser" || *v == "organizer")
            o.pageType = 1;
        else if (*v == "a5" || *v == "A5")
            o.pageType = 2;
        else
            cl.wrong("unknown page type '" + *v + "' (whole, organiser or a5)");
    }
    if (std::optional<std::string> v = cl.value("--footer")) {
        // The words are compared exactly, in small letters and without blanks. The list is stored
        // as typed, and openFamily searches it for each item.
        for (const std::string& part : splitCommas(*v))
            if (part != "name" && part != "date" && part != "time" && part != "none")
                cl.wrong("unknown footer item '" + part + "' (name, date, time or none)");
        o.footer = *v;
    }
}

// Without --margins there is nothing to check and the answer is true. The orientation is a
// parameter because o.portrait may be unset until the family has been read. why is written only on
// failure.
bool marginsLeaveText(const RenderOptions& o, bool portrait, std::string* why) {
    if (!o.margins) return true;
    const std::array<int, 4>& m = *o.margins;
    PrintSettings margins;
    margins.iMarginLeft = m[0];
    margins.iMarginRight = m[1];
    margins.iMarginTop = m[2];
    margins.iMarginBottom = m[3];
    const TextAreaMm text =
        textAreaMm(paperSizeMm(o.paper == Paper::A4 ? kPaperA4 : kPaperLetter, portrait), margins);
    if (text.enough()) return true;
    *why = "the margins leave " + std::to_string(text.width) + " x " + std::to_string(text.height) +
           " mm for the text; at least " + std::to_string(kMinTextMm) + " mm each way are needed";
    return false;
}

PaperPage paperPage(Paper paper, bool portrait) {
    // The PDF printer's whole sheet is printable; sizes in points as its
    // printer description gives them.
    PaperPage p;
    double w = paper == Paper::A4 ? 595 : 612, h = paper == Paper::A4 ? 842 : 792;
    // Swapped before anything is derived, so dots and millimetres follow the orientation. A4
    // portrait, 595 x 842 points, gives 2479 x 3508 dots and 209 x 297 mm, fractions cut off.
    if (!portrait) std::swap(w, h);
    p.widthPt = w;
    p.heightPt = h;
    p.caps.iDpiX = p.caps.iDpiY = 300;
    p.caps.iHorzRes = int(w * 300 / 72);
    p.caps.iVertRes = int(h * 300 / 72);
    p.caps.iHorzSize = int(w * 25.4 / 72);
    p.caps.iVertSize = int(h * 25.4 / 72);
    p.devMode.iOrientation = portrait ? kOrientPortrait : kOrientLandscape;
    p.devMode.iPaperSize = paper == Paper::A4 ? kPaperA4 : kPaperLetter;
    return p;
}

namespace {

// A settings file in the profile format: [section] lines and key=value
// lines, kept by section so that a section's name is stored once however
// many keys it has (memory in proportion to the file); the first of two
// equal keys counts, as the profile API reads it.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
// Section names and keys are stored in small letters, as the lookup in openFamily expects; values
// keep their case. False means that the file could not be opened.
bool readIni(const std::string& path, IniSections& sections) {
    std::unique_ptr<File> file = StdFileSystem().openRead(path);
    if (!file) return false;
    std::string text;
    char buf[4096];
    for (int64_t n; (n = file->read(buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    std::istringstream in(text);
    std::string line;
    // Points to the section being filled. It stays valid while sections are added, because
    // std::map does not move its elements, and it is null until the first section line, so keys
    // before that are dropped.
    std::map<std::string, std::string>* keys = nullptr;
    auto lower = [](std::string t) {
        for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    // The carriage return goes too, so files with Windows line ends read the same.
    auto trim = [](std::string t) {
        while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t')) t.pop_back();
        size_t b = t.find_first_not_of(" \t");
        return b == std::string::npos ? std::string() : t.substr(b);
    };
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // "[Print]" gives "print". Without a closing bracket the rest of the line is the name.
            // A section that comes up again goes on filling the same map.
            keys = &sections[lower(trim(line.substr(1, line.find(']') - 1)))];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !keys) continue;
        // Split at the first equals sign, so "a=b=c" is key "a" with value "b=c".
        keys->emplace(lower(trim(line.substr(0, eq))), trim(line.substr(eq + 1)));
    }
    return true;
}

// "Face,points" into the report font: the height in screen pixels, as the
// font dialog gives it.
bool applyFont(const std::string& spec, LogFont& lf) {
    // The last comma separates the size, so a face name may itself contain commas.
    size_t comma = spec.rfind(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= spec.size()) return false;
    std::string face = spec.substr(0, comma);
    double points = 0;
    try {
        size_t used = 0;
        points = std::stod(spec.substr(comma + 1), &used);
        // std::stod stops at the first character it cannot use: "12pt" uses 2 of 4 characters and
        // is refused. Text without a number throws and ends in the catch.
        if (used != spec.size() - comma - 1) return false;
    } catch (...) {
        return false;
    }
    // Written as a negation so that "nan", which std::stod accepts, is refused too. The face must
    // be shorter than the array to leave room for its closing NUL.
    if (!(points >= 1 && points <= 200) || face.size() >= lf.lfFaceName.size()) return false;
    // A negative height means character height rather than cell height in a Windows font: 12
    // points at 96 dpi become -16.
    lf.lfHeight = int16_t(-std::lround(points * kScreenDpi / 72));
    lf.lfFaceName.fill(0);
    face.copy(lf.lfFaceName.data(), face.size());
    return true;
}

}  // namespace

// On false the reason has been printed and s may be partly filled, so the caller must not draw
// from it.
bool openFamily(const char* command, const RenderOptions& o, RenderSession& s) {
    IniSections ini;
    if (o.settingsFile && !readIni(*o.settingsFile, ini)) {
        failWith(command, "cannot read the settings file '" + *o.settingsFile + "'");
        return false;
    }
    // Without a settings file ini is empty and each lookup gives nullopt.
    s.settings = readSettings([&](std::string_view section, std::string_view key) -> std::optional<std::string> {
        auto lower = [](std::string_view t) {
            std::string out(t);
            for (char& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            return out;
        };
        auto sec = ini.find(lower(section));
        if (sec == ini.end()) return std::nullopt;
        auto it = sec->second.find(lower(key));
        if (it == sec->second.end()) return std::nullopt;
        return it->second;
    });
    s.print = printSettingsOf(s.settings);
    // The options come after the settings file's values and so replace them.
    if (o.margins) {
        s.print.iMarginLeft = (*o.margins)[0];
        s.print.iMarginRight = (*o.margins)[1];
        s.print.iMarginTop = (*o.margins)[2];
        s.print.iMarginBottom = (*o.margins)[3];
    }
    if (o.pageType) s.print.iPageType = *o.pageType;
    if (o.caption) s.print.bChartCaption = *o.caption;
    if (o.footer) {
        auto has = [&](const char* item) {
            // Commas are put round both the list and the item, so only whole items match. "none"
            // matches no item and so turns all three off.
            return ("," + *o.footer + ",").find(std::string(",") + item + ",") != std::string::npos;
        };
        s.print.bFootFileName = has("name");
        s.print.bFootDate = has("date");
        s.print.bFootTime = has("time");
    }

    // at() throws when there are fewer than two positional arguments, so their number must be
    // checked before this call.
    s.input = o.positional.at(1);
    std::string why;
    s.source = std::make_unique<InputSource>(s.input);
    if (!s.source->open(&why)) return cannotOpen(command, s.input, why) == 0;
    setDefaultFonts(s.fam.state);
    // Names are measured while the family loads, with the default name font
    // until the file's own fonts are known.
    s.screenFonts = makeFonts(s.fam.state, 300, kScreenDpi);
    if (!s.screenFonts.missing.empty()) {
        failWith(command, "no font found for the " + s.screenFonts.missing + " (is fontconfig set up?)");
        return false;
    }
    // Measuring needs a cairo context but no page, so one pixel will do. Both objects are static
    // and shared by all sessions, and they outlast every measuring canvas.
    static cairo_surface_t* none = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* noneCr = cairo_create(none);
    s.measure = std::make_unique<CairoCanvas>(noneCr, s.screenFonts, Rect{});
    s.fam.c.treeCanvas = s.measure.get();
    s.fam.c.iMiddleMode = s.settings.iMiddleMode;
    s.fam.c.bShowId = s.settings.bShowId;

    // For standard input this is the path of its copy, while the picture folder of other files
    // comes from the input as named.
    const std::string path = absolutePath(s.source->path());
    const std::string ext = extensionOf(path);
    // The pictures of a GEDZIP file are this command's own, gone when it ends.
    s.pictureDir = ext == ".GDZ" ? s.fam.scratch.path() : folderOf(absolutePath(s.input));
    if (ext == ".GDZ") s.fam.pictureFolder = s.pictureDir;
    // Portrait when a data file says so, else the page set-up's orientation
    // of the settings file, as the program's Open; without a settings file a
    // file without the portrait flag is landscape.
    s.fam.bPortraitUnlessSaid = o.settingsFile && s.print.bPortrait != 0;
    if (!readFamily(s.fam, path)) {
        s.fam.fail(command, s.input);
        return false;
    }
    if (ext == ".KDF") {
        s.print.bPortrait = s.fam.state.bPortrait;
        s.fromDataFile = true;
    }
    // Set last, so the option beats both the data file and the settings.
    if (o.portrait) s.print.bPortrait = *o.portrait;
    // This waits until the family is read, because the file brings its own fonts.
    if (o.font && !applyFont(*o.font, s.fam.state.lfReport)) {
        failWith(command, "--font needs \"Face,points\" with 1 to 200 points: '" + *o.font + "'");
        return false;
    }
    if (o.font) {
        const std::string face(s.fam.state.lfReport.lfFaceName.data());
        const std::string used = substituteFamily(face);
        // An empty name means that no replacement is needed.
        if (!used.empty()) {
            if (o.strictFont)
                return failWith(command, "no font '" + face + "' (--strict-font); fontconfig offers '" + used + "'") ==
                       0;
            warn(command, "no font '" + face + "'; the report uses '" + used + "' instead");
        }
    }
    // The family's own fonts from here on, as the tree window makes them
    // after opening a family.
    s.screenFonts = makeFonts(s.fam.state, 300, kScreenDpi);
    if (!s.screenFonts.missing.empty()) {
        failWith(command, "no font found for the " + s.screenFonts.missing);
        return false;
    }
    // The family is this command's own: the living are hidden in it before
    // any layout, report or picture sees it.
    s.hiddenLiving = hideLiving(s.fam.c, livingRequest(o.living, s.settings.privacy));
    // A negative count signals failure; zero is a normal result.
    if (s.hiddenLiving < 0) {
        s.fam.fail(command);
        return false;
    }
    if (s.fromDataFile) {
        // As Open does: the boxes measured in the family's name font, and the
        // wives lined up beside their husbands (after hiding the living, as
        // Open of the file written with them hidden would).
        Collection& c = s.fam.c;
        for (int id = 1; id <= c.iMaxId; ++id) {
            PersonTableEntry& e = c.entry(id);
            if (e.deleted()) continue;
            uint32_t size = getnamext(c, getname(c, id, false, c.iMiddleMode, c.bShowId));
            // The size is packed in one number, width in the low 16 bits and height in the high
            // 16: 0x00100050 is 80 wide and 16 high.
            e.iBoxWidth = int16_t(size & 0xFFFF);
            e.iBoxHeight = int16_t(size >> 16);
        }
        s.measure->selectFont(FontRole::TreeName);
        const int hGap = 5 * s.measure->fontMetrics().aveCharWidth;
        const WivesIndex wives(c);
        // A second loop, so that every box is measured before any wife is placed, whatever the
        // order of the numbers.
        for (int id = 1; id <= c.iMaxId; ++id) {
            const PersonTableEntry& e = c.entry(id);
            if (!e.deleted() && e.placed() && e.iWifeSlot > 0 && e.cSex != 'F') setwives(c, id, hGap, wives);
        }
    }
    return true;
}

}  // namespace kh::cli
