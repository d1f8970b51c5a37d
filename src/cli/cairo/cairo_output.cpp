/*
 * Writes cairo drawings to a PDF, SVG or PNG file by way of a temporary file that is committed
 * once it is complete. Cairo hands its bytes to writeTo, which passes them to
 * OutputFile::writeChunk. The constructor opens file, surface and context in that order, and
 * finish closes them, checks for errors and commits, so a drawing that never reaches finish is not
 * kept. The first failure's text is remembered, while running out of memory is thrown.
 * PdfPrintDevice turns the print job's pages into pages of such a file and reports progress on
 * stderr.
 */
#include "cli/cairo/cairo_output.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <new>

#include "core/port/replacing_file.h"
#include "core/port/std_files.h"
#include "core/util/text.h"

namespace kh::cli {

namespace {

cairo_status_t writeTo(void* out, const unsigned char* data, unsigned int length) {
    return static_cast<OutputFile*>(out)->writeChunk(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// Leaves kind untouched when the extension is none of the three.
bool outputKindOf(const std::string& path, OutputKind* kind) {
    std::string ext = extensionOf(path);
    if (ext == ".PDF")
        *kind = OutputKind::Pdf;
    else if (ext == ".SVG")
        *kind = OutputKind::Svg;
    else if (ext == ".PNG")
        *kind = OutputKind::Png;
    else
        return false;
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& data, std::string* error) {
    OutputTarget target(path);
    if (!target.open(error)) return false;
    StdFileSystem files;
    std::unique_ptr<File> f = files.create(target.tempPath());
    if (!f) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = f->write(data.data(), data.size()) && f->sync();
    // The file is closed before the commit, and a failed write or sync returns without reaching
    // it.
    f.reset();
    if (!ok) {
        *error = "write failed";
        return false;
    }
    return target.commit(error);
}

// The creation date of a PDF: SOURCE_DATE_EPOCH when set (a reproducible
// build), else now.
std::string pdfDate() {
    std::time_t t = std::time(nullptr);
    // An empty variable counts as not set. A value of 86400 gives 1970-01-02T00:00:00Z, whatever
    // the local time zone.
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e && *e) t = std::time_t(std::strtoll(e, nullptr, 10));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Failures other than lack of memory do not throw; they are recorded through fail, and the
// constructor stops before a context exists. The path argument is moved from, so target_ is built
// from path_, which must be declared before it.
OutputFile::OutputFile(std::string path, OutputKind kind, double widthPt, double heightPt, double scale)
    : path_(std::move(path)), target_(path_), kind_(kind) {
    std::string why;
    if (!target_.open(&why)) {
        fail(why);
        return;
    }
    file_ = StdFileSystem().create(target_.tempPath());
    if (!file_) {
        fail(std::strerror(errno));
        return;
    }
    switch (kind) {
        case OutputKind::Pdf: surface_ = cairo_pdf_surface_create_for_stream(&writeTo, this, widthPt, heightPt); break;
        case OutputKind::Svg: surface_ = cairo_svg_surface_create_for_stream(&writeTo, this, widthPt, heightPt); break;
        case OutputKind::Png:
            // For a picture the two sizes are whole pixels, and any fraction is cut off.
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(widthPt), int(heightPt));
            break;
    }
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        if (cairo_surface_status(surface_) == CAIRO_STATUS_NO_MEMORY) {
            // Said as the program says it, where the command ends.
            file_.reset();
            // A constructor that throws does not get its destructor run, so the temporary file is
            // dropped by hand.
            target_.discard();
            throw std::bad_alloc();
        }
        fail(cairo_status_to_string(cairo_surface_status(surface_)));
        return;
    }
    if (kind == OutputKind::Pdf) {
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Kinhaven");
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Kinhaven");
        const std::string date = pdfDate();
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());
    }
    if (kind == OutputKind::Svg) cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
    cr_ = cairo_create(surface_);
    // Lets callers draw in device pixels: with a scale of 0.12, x = 600 lands at 72 units of the
    // surface.
    cairo_scale(cr_, scale, scale);
    if (kind != OutputKind::Pdf) {  // a picture has a white ground; paper is white anyway
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
}

OutputFile::~OutputFile() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    file_.reset();  // the target removes an unfinished file
}

void OutputFile::setTitle(const std::string& utf8) {
    if (surface_ && kind_ == OutputKind::Pdf)
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, utf8.c_str());
}

bool OutputFile::writeChunk(const unsigned char* data, unsigned int length) {
    // Once a chunk has failed the flag stays set, so later chunks report failure too and finish
    // cannot commit a file with a gap.
    if (!file_ || !file_->write(data, length)) writeFailed_ = true;
    return !writeFailed_;
}

void OutputFile::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
}

void OutputFile::showPage() {
    if (cr_) cairo_show_page(cr_);
}

bool OutputFile::finish() {
    if (!ok()) return false;
    // The context's status has to be read before the context is destroyed. A PNG is encoded only
    // at this point, while PDF and SVG may still write their remaining bytes in
    // cairo_surface_finish.
    cairo_status_t st = cairo_status(cr_);
    if (st == CAIRO_STATUS_SUCCESS && kind_ == OutputKind::Png)
        st = cairo_surface_write_to_png_stream(surface_, &writeTo, this);
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    // Catches a failed write that cairo's own status did not show.
    if (st == CAIRO_STATUS_SUCCESS && writeFailed_) st = CAIRO_STATUS_WRITE_ERROR;
    if (st == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();  // the destructor removes the file
    if (st != CAIRO_STATUS_SUCCESS) {
        fail(cairo_status_to_string(st));
        return false;
    }
    bool flushed = file_->sync();
    file_.reset();
    if (!flushed) {
        fail("write failed");
        return false;
    }
    std::string why;
    if (!target_.commit(&why)) {
        fail(why);
        return false;
    }
    finished_ = true;
    return true;
}

PdfPrintDevice::~PdfPrintDevice() {
    if (!progress_ || pages_ == 0) return;
    // On a terminal this ends the line that endPage keeps rewriting; elsewhere it prints the
    // total.
    if (isatty(2))
        std::fputc('\n', stderr);
    else
        std::fprintf(stderr, "printing: %d page%s\n", pages_, pages_ == 1 ? "" : "s");
}

bool PdfPrintDevice::startPage() {
    open_ = true;
    return out_.ok();
}

bool PdfPrintDevice::endPage() {
    // Without a startPage before it nothing is output and the page is not counted.
    if (!open_) return false;
    open_ = false;
    out_.showPage();
    ++pages_;
    // A terminal gets one line rewritten for each page. Otherwise a line appears every 500 pages:
    // 1200 pages give lines at 500 and 1000, then the destructor's total.
    if (progress_ && isatty(2)) {
        std::fprintf(stderr, "\rprinting: page %d ", pages_);
        std::fflush(stderr);
    } else if (progress_ && pages_ % 500 == 0) {
        std::fprintf(stderr, "printing: page %d\n", pages_);
    }
    return out_.ok();
}

}  // namespace kh::cli
