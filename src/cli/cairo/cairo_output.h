// Where the cairo canvas draws: a PDF document page by page for the print
// job, or one SVG or PNG picture. The file is written under a temporary
// name beside the output and moved into place only when it is complete.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cli/conventions.h"
#include "core/port/files.h"
#include "core/printing/print_job.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kh::cli {

enum class OutputKind { Pdf, Svg, Png };

// The kind named by the path's extension; false for any other.
bool outputKindOf(const std::string& path, OutputKind* kind);

// Writes data to path through a temporary file beside it ("-": standard
// output); false with the reason in *error.
bool writeWholeFile(const std::string& path, const std::string& data, std::string* error);

class OutputFile {
public:
    // widthPt, heightPt: the page (PDF) or picture (SVG) in points; PNG
    // pictures are widthPx x heightPx. scale turns device pixels into
    // points (72 / dpi) or 1 for a picture in pixels.
    OutputFile(std::string path, OutputKind kind, double widthPt, double heightPt, double scale);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with the reason when the file cannot be made.
    bool ok() const { return cr_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }
    cairo_t* context() const { return cr_; }

    // Ends the page; the next drawing is on a new page.
    void showPage();
    // The PDF's title (what a viewer shows), set before finish().
    void setTitle(const std::string& utf8);
    // Writes the file and moves it into place; false with error() on failure.
    bool finish();
    // Where cairo's stream writes go: the temporary file.
    bool writeChunk(const unsigned char* data, unsigned int length);

private:
    void fail(const std::string& why);
    std::unique_ptr<File> file_;
    bool writeFailed_ = false;
    std::string path_;
    OutputTarget target_;
    OutputKind kind_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::string error_;
    bool finished_ = false;
};

// The print job's printer on a PDF file: every page start and end, with the
// pages so far on standard error when progress is on.
class PdfPrintDevice : public PrintDevice {
public:
    PdfPrintDevice(OutputFile& out, bool progress) : out_(out), progress_(progress) {}
    ~PdfPrintDevice() override;
    bool startPage() override;
    bool endPage() override;
    bool aborted() const override { return false; }
    int pages() const { return pages_; }

private:
    OutputFile& out_;
    bool progress_;
    int pages_ = 0;
    bool open_ = false;
};

}  // namespace kh::cli
