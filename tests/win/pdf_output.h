// Reading back what the PDF printer printed. The cups-pdf backend writes each
// job as "<document name>...-job_<n>.pdf" into one directory, KH_PDF_DIR (a
// Linux path, exported by scripts/cups.sh), shared by every run on the machine. A test notes the PDFs there before it
// prints, then waits for a new one to be complete and reads its text with
// pdftotext -layout. Linux programs are started from the Wine process itself.
#pragma once
#include <string>
#include <vector>

namespace kh::test {

// The Linux path of a Windows path under Wine; "" elsewhere.
std::string unixPathOf(const std::wstring& dosPath);

// Runs a Linux program (argv[0] an absolute path) and waits for it up to
// timeoutMs. Returns its exit status with its standard output in *out, or -1
// when it did not run or finish in time, with the reason in *out.
int runUnix(const std::vector<std::string>& argv, std::string* out, int timeoutMs = 20000);

struct PrintedPdf {
    std::string unixPath;
    std::wstring dosPath;  // for DeleteFileW once the test is done with it
    std::string text;      // pdftotext -layout, UTF-8
};

class PdfOutput {
public:
    // Notes the PDFs present now in KH_PDF_DIR.
    PdfOutput();
    // False when KH_PDF_DIR is not set or not reachable; error() says why.
    bool ready() const { return !dosDir_.empty(); }
    // Why the construction or the last wait failed.
    const std::string& error() const { return error_; }

    // Waits for a complete PDF that is new or changed since construction and
    // whose file name starts with docName, then reads its text. docName is
    // letters and digits only, which the backend keeps as they are, and best
    // unique (uniqueDocName). On failure the reason is in error(). Without
    // readText the text is left empty.
    // With firstPageHas, a complete PDF whose first page lacks that text is
    // another program's: it is passed over and the wait goes on.
    bool waitForNew(const std::string& docName, PrintedPdf* pdf, int timeoutMs = 20000, bool readText = true,
                    const std::string& firstPageHas = "");
    // The new or changed files whose names start with docName, complete or not.
    std::vector<std::string> newFiles(const std::string& docName);

    const std::string& unixDir() const { return unixDir_; }

private:
    struct Seen {
        std::wstring name;
        unsigned long long size;
        unsigned long long time;
    };
    std::vector<Seen> list() const;
    bool isNew(const Seen& f) const;

    std::string unixDir_;
    std::wstring dosDir_;
    std::vector<Seen> before_;
    std::string error_;
};

// A document name no other run on this machine uses at the same time.
std::string uniqueDocName(const char* stem);

}  // namespace kh::test
