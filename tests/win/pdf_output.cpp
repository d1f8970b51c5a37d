/*
 * Runs Linux programs from inside a Wine process and uses them to find and read the PDFs that a
 * print job leaves in a directory. A PdfOutput takes a snapshot of that directory when
 * constructed, so it must exist before the job is printed; later listings are compared with the
 * snapshot by name, size and write time. waitForNew polls until a matching file has settled, then
 * has runUnix start pdftotext on it. runUnix passes output and exit status through files in a
 * temporary directory of its own, since Wine gives it no process to wait on.
 */
#include "win/pdf_output.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace kh::test {

namespace {

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    // The first call only measures. With an explicit length no terminator is counted, so n is
    // exactly the size of the string. A length of 0 is an error to the API, hence the early return
    // for an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string narrow(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Wine's own path conversions; absent on Windows, where none of this runs.
std::wstring dosPathOf(const std::string& unixPath) {
    using Fn = WCHAR*(CDECL*)(const char*);
    // Looked up at run time, because a static import would keep the program from loading on
    // Windows, where kernel32 has no such export.
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_dos_file_name")));
    if (!fn) return {};
    WCHAR* p = fn(unixPath.c_str());
    if (!p) return {};
    // Wine allocates the result on the process heap and leaves it to the caller, so it is copied
    // before it is freed.
    std::wstring r = p;
    HeapFree(GetProcessHeap(), 0, p);
    return r;
}

// One argument as the command-line parser splits it back (the rules of
// CommandLineToArgvW, which Wine follows when it starts a Linux program).
std::wstring quoted(const std::wstring& a) {
    std::wstring r = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. There each one is doubled and one more
        // escapes the quote: a\"b, with one backslash, gets 1 * 2 + 1 = 3 of them. Before any
        // other character the run is written unchanged.
        r.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        r += c;
        backslashes = 0;
    }
    // The closing quote follows here, so a trailing run is doubled too; otherwise an argument
    // ending in a backslash would escape that quote and swallow the next argument.
    r.append(backslashes * 2, L'\\');
    return r + L"\"";
}

bool readFile(const std::wstring& path, std::string* data) {
    // Sharing read, write and delete lets the file be opened while its writer still has it open.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    data->clear();
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) data->append(buf, n);
    CloseHandle(h);
    return true;
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

unsigned long long randomNumber() {
    std::random_device rd;
    return (static_cast<unsigned long long>(rd()) << 32) ^ rd();
}

// A PDF is complete once the writer has put its trailer and stopped growing.
bool pdfLooksComplete(const std::wstring& path) {
    std::string data;
    if (!readFile(path, &data) || data.size() < 16) return false;
    // Only the last 1024 bytes are searched: for a file of 5000 bytes the search starts at 3976.
    // Whether the file has stopped growing is checked in waitForNew, by comparing sizes between
    // polls.
    size_t tail = data.size() > 1024 ? data.size() - 1024 : 0;
    return data.find("%%EOF", tail) != std::string::npos;
}

// This cups-pdf appends stray characters to the document name at times
// ("KhTest_1__enable-job_5.pdf"), so only the start of the name is certain.
bool startsWithDocName(const std::wstring& file, const std::wstring& docName) {
    // At least one character must stand between the name and ".pdf": for "Doc", "Doc-job_1.pdf"
    // matches and "Doc.pdf" does not. The length test comes first, so that size() - 4 cannot wrap
    // around.
    return file.size() > docName.size() + 4 && file.compare(0, docName.size(), docName) == 0 &&
           file.compare(file.size() - 4, 4, L".pdf") == 0;
}

}  // namespace

std::string unixPathOf(const std::wstring& dosPath) {
    using Fn = char*(CDECL*)(const WCHAR*);
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (!fn) return {};
    char* p = fn(dosPath.c_str());
    if (!p) return {};
    std::string r = p;
    HeapFree(GetProcessHeap(), 0, p);
    return r;
}

int runUnix(const std::vector<std::string>& argv, std::string* out, int timeoutMs) {
    out->clear();
    // Wine starts a Linux program but hands back no process to wait for, so a
    // shell around it records the exit status in a file, made complete by a rename.
    wchar_t temp[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, temp)) {
        *out = "no temporary directory";
        return -1;
    }
    // The random name keeps simultaneous calls, from other threads or other test runs, out of each
    // other's files. GetTempPathW already ends its path with a backslash.
    std::wstring dir = std::wstring(temp) + L"khunix" + std::to_wstring(randomNumber());
    if (!CreateDirectoryW(dir.c_str(), nullptr)) {
        *out = "cannot create " + narrow(dir);
        return -1;
    }
    std::string unixDir = unixPathOf(dir);
    // After the script, sh takes the next argument as $0, here the directory, and the rest as
    // "$@", the program and its arguments. These are never parsed as shell text, so spaces and
    // quotes in them survive.
    std::wstring cmd = L"/bin/sh -c " +
                       quoted(
                           L"d=$0; \"$@\" >\"$d/out\" 2>\"$d/err\"; "
                           L"echo $? >\"$d/status.tmp\" && mv \"$d/status.tmp\" \"$d/status\"") +
                       L" " + quoted(widen(unixDir));
    for (const std::string& a : argv) cmd += L" " + quoted(widen(a));

    int result = -1;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (unixDir.empty()) {
        *out = "not running under Wine: no Linux path for " + narrow(dir);
    } else if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        *out = "cannot start /bin/sh (error " + std::to_string(GetLastError()) + ")";
    } else {
        if (pi.hThread) CloseHandle(pi.hThread);
        if (pi.hProcess) CloseHandle(pi.hProcess);
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string status;
        while (!fileExists(dir + L"\\status") && std::chrono::steady_clock::now() < end) Sleep(10);
        // Read once more even after the deadline, so a status that arrived during the last sleep
        // still counts.
        if (!readFile(dir + L"\\status", &status)) {
            *out = argv.empty() ? "nothing to run"
                                : argv[0] + " did not finish within " + std::to_string(timeoutMs) + " ms";
        } else {
            // A program that sh cannot find still yields a status, 127, and not -1.
            result = atoi(status.c_str());
            readFile(dir + L"\\out", out);
            std::string err;
            // Standard error is added only on failure, so the output of a successful run stays
            // pure.
            if (result != 0 && readFile(dir + L"\\err", &err)) *out += err;
        }
    }
    // RemoveDirectoryW removes only an empty directory, so the files go first. Those that were
    // never made just fail to delete.
    for (const wchar_t* f : {L"\\out", L"\\err", L"\\status", L"\\status.tmp"}) DeleteFileW((dir + f).c_str());
    RemoveDirectoryW(dir.c_str());
    return result;
}

PdfOutput::PdfOutput() {
    wchar_t buf[4096];
    DWORD n = GetEnvironmentVariableW(L"KH_PDF_DIR", buf, 4096);
    // A buffer that is too small makes the call return the size needed, so n >= 4096 means that
    // buf holds no usable value.
    if (n == 0 || n >= 4096) {
        error_ =
            "KH_PDF_DIR is not set: start CUPS with the PDF printer first (scripts/cups.sh start, "
            "which scripts/test.sh runs)";
        return;
    }
    unixDir_ = narrow(buf);
    dosDir_ = dosPathOf(unixDir_);
    if (dosDir_.empty()) {
        error_ = "no Windows path for the PDF directory " + unixDir_ + " (not running under Wine?)";
        return;
    }
    // Comes last because list() needs dosDir_. The early returns above leave dosDir_ empty, which
    // is what ready() tests.
    before_ = list();
}

std::vector<PdfOutput::Seen> PdfOutput::list() const {
    std::vector<Seen> files;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dosDir_ + L"\\*.pdf").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return files;  // cups-pdf makes the directory with its first job
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        files.push_back({fd.cFileName, (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow,
                         (static_cast<unsigned long long>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                             fd.ftLastWriteTime.dwLowDateTime});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return files;
}

bool PdfOutput::isNew(const Seen& f) const {
    // A file already in the snapshot still counts as new once its size or write time differs, as
    // when a later job overwrites it.
    for (const Seen& b : before_)
        if (b.name == f.name) return b.size != f.size || b.time != f.time;
    return true;
}

std::vector<std::string> PdfOutput::newFiles(const std::string& docName) {
    std::vector<std::string> names;
    for (const Seen& f : list())
        if (isNew(f) && startsWithDocName(f.name, widen(docName))) names.push_back(narrow(f.name));
    return names;
}

bool PdfOutput::waitForNew(const std::string& docName, PrintedPdf* pdf, int timeoutMs, bool readText,
                           const std::string& firstPageHas) {
    if (!ready()) return false;
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::milliseconds(timeoutMs);
    std::wstring wanted = widen(docName);
    std::wstring lastName;
    // No real file has this size, so a file seen for the first time is never taken as settled.
    unsigned long long lastSize = ~0ull;
    for (;;) {
        for (const Seen& f : list()) {
            if (!isNew(f) || !startsWithDocName(f.name, wanted)) continue;
            // Complete: the trailer is there and the size held for one poll.
            std::wstring path = dosDir_ + L"\\" + f.name;
            // A file of 4096 bytes on one poll and 9000 on the next two is accepted on the third,
            // if its trailer is there.
            if (f.name == lastName && f.size == lastSize && pdfLooksComplete(path)) {
                pdf->dosPath = path;
                pdf->unixPath = unixDir_ + "/" + narrow(f.name);
                if (!firstPageHas.empty()) {
                    std::string first;
                    // The time pdftotext takes, here and below, is not cut short by timeoutMs, so
                    // the call can last longer than that.
                    if (runUnix({"/usr/bin/pdftotext", "-l", "1", pdf->unixPath, "-"}, &first, 120000) != 0 ||
                        first.find(firstPageHas) == std::string::npos) {
                        before_.push_back(f);
                        // Forgetting the name makes the next candidate start its own two-poll
                        // check.
                        lastName.clear();
                        continue;
                    }
                }
                if (!readText) return true;
                std::string text;
                int rc = runUnix({"/usr/bin/pdftotext", "-layout", pdf->unixPath, "-"}, &text);
                if (rc != 0) {
                    error_ = "pdftotext -layout " + pdf->unixPath + " failed (" + std::to_string(rc) + "): " + text;
                    return false;
                }
                pdf->text = text;
                return true;
            }
            // One candidate is remembered per poll, hence the break; its size is compared on the
            // next pass.
            lastName = f.name;
            lastSize = f.size;
            break;
        }
        if (std::chrono::steady_clock::now() > end) break;
        Sleep(50);
    }
    error_ = "no complete PDF of \"" + docName + "\" appeared in " + unixDir_ + " within " + std::to_string(timeoutMs) +
             " ms";
    return false;
}

std::string uniqueDocName(const char* stem) {
    // Sixteen hex digits and the terminator. Zero padding keeps the length fixed, and the digits
    // stay within the letters and digits that waitForNew expects.
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", randomNumber());
    return std::string(stem) + hex;
}

}  // namespace kh::test
