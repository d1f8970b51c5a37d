// kinhaven-cli web FAMILY OUTDIR: the family as a static web site. The site
// is written into a new folder beside OUTDIR and put in its place only when
// complete, so a failed run leaves the previous site as it was.
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/cairo/chart_picture.h"
#include "cli/cairo/render_options.h"
#include "cli/web/site.h"
#include "core/interchange/charset.h"

namespace kh::cli {

namespace {

namespace fs = std::filesystem;

// A folder this command wrote holds this file; only such a folder, or an
// empty one, is ever replaced.
constexpr char kSiteMark[] = ".kinhaven-site";

// Cairo delivers the PNG in pieces, and each piece is appended to the string that closure points
// to.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Decides whether the target may be replaced, and puts the reason in why if not. A path that does
// not exist, an empty folder and a folder with the mark file pass; a folder with other contents
// and no mark is refused.
bool replaceable(const fs::path& dir, std::string& why) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return true;
    if (!fs::is_directory(dir, ec)) {
        why = "'" + dir.string() + "' is a file, not a folder";
        return false;
    }
    if (fs::is_empty(dir, ec) || fs::exists(dir / kSiteMark, ec)) return true;
    why = "'" + dir.string() + "' holds files that are not a site this command wrote; it is left alone";
    return false;
}

const char kUsage[] =
    "usage: kinhaven-cli web FAMILY.kdf|.ged|.gdz OUTDIR [--title TEXT] [--living show|name|leave-out]\n"
    "       [--today YYYY-MM-DD] [--settings kinhaven.ini] [--quiet]\n"
    "writes a static web site of the family into OUTDIR (replacing a site written before);\n"
    "the probably living are shown by name only unless --living says otherwise\n";

}  // namespace

// Checks the arguments and the target before the family is opened, so a refused folder costs no
// work. After that it writes everything into a temporary folder and swaps that in by renaming.
int runWeb(const std::vector<std::string>& given) {
    const char* command = "web";
    CommandLine cl(command, kUsage, given);
    if (cl.helpAsked()) return cl.help();
    std::string title;
    if (std::optional<std::string> t = cl.value("--title"))
        title = utf8ToAnsi(*t);  // records and pages are Windows-1252
    RenderOptions o;
    parseRenderOptions(cl, o);
    if (!cl.finish(2, 2)) return cl.usageError();
    o.positional = cl.positional();
    if (std::string why = familyInputProblem(o.positional[0]); !why.empty()) {
        cl.wrong(why);
        return cl.usageError();
    }
    // A site is public: the living go by name only unless asked otherwise.
    if (!o.living.mode) o.living.mode = LivingMode::NameOnly;
    // From here on the command name is element 0, so the family file moves from 0 to 1 and OUTDIR
    // from 1 to 2.
    o.positional.insert(o.positional.begin(), "web");
    const fs::path out = fs::absolute(fs::u8path(o.positional[2])).lexically_normal();
    std::string why;
    // The temporary and the set-aside folder are named after the last part of this path and placed
    // beside it, which needs both a name and a parent.
    if (out.filename().empty() || out == out.root_path()) return failWith(command, "OUTDIR must name a folder");
    if (!replaceable(out, why)) return failWith(command, why);

    RenderSession s;
    if (!openFamily(command, o, s)) return 1;
    Collection& c = s.fam.c;
    TreeChart t = treeChart(s);
    web::SiteOptions so;
    so.title = title;
    so.bUser1On = s.settings.bUser1On;
    so.bUser2On = s.settings.bUser2On;
    so.szUser1Label = s.settings.szUser1Label;
    so.szUser2Label = s.settings.szUser2Label;
    bool anyPlaced = false;
    // Stops at the first live person with a place on the chart. If there is none, chartSvg stays
    // empty and the chart page says so.
    for (int i = 1; i <= c.iMaxId && !anyPlaced; ++i) anyPlaced = c.livePerson(i) && c.entry(i).placed();
    if (anyPlaced) {
        so.chartSvg = chartSvg(s, t);
        // The link boxes are placed relative to this corner, so it must come from the same view
        // that the SVG is drawn from.
        so.chartLeft = t.view.iHScrollPos;
        so.chartTop = t.view.iVScrollPos;
    }
    if (s.hiddenLiving > 0) so.livingNote = kLivingHiddenNote;

    // Being in the same parent folder lets the finished site be renamed into place instead of
    // copied, and the process id keeps two runs at the same time apart.
    const fs::path temp = out.parent_path() / (out.filename().string() + ".tmp-" + std::to_string(::getpid()));
    const fs::path old = out.parent_path() / (out.filename().string() + ".old-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(temp, ec);
    // create_directories also returns false when the folder already exists, so a leftover that
    // could not be removed stops the run instead of mixing with the new files.
    if (!fs::create_directories(temp, ec)) return failWith(command, "cannot make the folder '" + temp.string() + "'");
    auto cleanup = [&] { fs::remove_all(temp, ec); };

    auto write = [&](const std::string& path, const std::string& bytes) {
        fs::path p = temp / fs::u8path(path);
        std::error_code e;
        // Makes subfolders such as img when the first file in them is written.
        fs::create_directories(p.parent_path(), e);
        std::unique_ptr<File> f = s.fam.disk.create(p.string());
        return f && f->write(bytes.data(), bytes.size()) && f->flush();
    };
    CairoPictureLoader loader(s.pictureDir, command);
    auto picture = [&](const std::string& name) -> std::optional<std::string> {
        std::unique_ptr<CanvasPicture> pic = loader.load(name);
        auto* cp = dynamic_cast<CairoPicture*>(pic.get());
        // A cast from null gives null, so this one test covers both a picture that did not load
        // and one of another type.
        if (!cp) return std::nullopt;
        std::string png;
        if (cairo_surface_write_to_png_stream(cp->image(), appendPng, &png) != CAIRO_STATUS_SUCCESS)
            return std::nullopt;
        return png;
    };
    auto progress = [&](int done, int total) {
        // With 2500 persons this prints at 1000, 2000 and 2500.
        if (o.quiet || (done % 1000 != 0 && done != total)) return;
        std::fprintf(stderr, "web: %d of %d persons\n", done, total);
    };
    std::string error;
    // The mark is written last, so only a complete site carries it, and a later run needs it to
    // replace this folder. If just the mark fails, error is still empty and the general message is
    // used.
    if (!web::writeSite(c, so, write, picture, progress, error) || !write(kSiteMark, "kinhaven-cli web\n")) {
        cleanup();
        return failWith(command, error.empty() ? "cannot write the site" : error);
    }
    // Into place: the previous site aside, the new one in, the old one gone.
    bool had = fs::exists(out, ec);
    if (had) {
        fs::remove_all(old, ec);
        fs::rename(out, old, ec);
        // At this point the previous site has not moved, so dropping the temporary folder is all
        // the undoing needed.
        if (ec) {
            cleanup();
            return failWith(command, "cannot move the previous site '" + out.string() + "' aside: " + ec.message());
        }
    }
    fs::rename(temp, out, ec);
    if (ec) {
        // The message is saved first because the rename and the cleanup below reuse ec and would
        // overwrite the cause.
        std::string msg = ec.message();
        if (had) fs::rename(old, out, ec);
        cleanup();
        return failWith(command, "cannot put the site in place at '" + out.string() + "': " + msg);
    }
    // The new site is already in place, so trouble deleting the old one does not change the
    // result.
    if (had) fs::remove_all(old, ec);
    return 0;
}

}  // namespace kh::cli
