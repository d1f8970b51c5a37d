// The program under Wine printing reports of a family to the PDF printer:
// each print command timed from the command until its PDF is complete in
// KH_PDF_DIR (scripts/cups.sh). Run from the distribution folder:
//   wine bench_print_win.exe FAMILY.kdf COMMAND_ID...
// prints "gui <command id> <seconds> <Linux path of the PDF>" per command, or
// "gui <command id> over <seconds>" and stops when a command takes longer
// than KH_BENCH_LIMIT seconds (default 1800). Other programs print to the
// same folder: with KH_BENCH_MATCH set, only a PDF whose first page holds
// that text counts as the report.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/pdf_output.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/app/file_commands.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"

using namespace kh;
using namespace kh::test;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: bench_print_win FAMILY.kdf COMMAND_ID...\n", stderr);
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string ini = std::string(temp) + "kh_print_bench.ini";
    DeleteFileA(ini.c_str());
    win::setIniPath(ini);
    int exitCode = 0;
    if (!win::startup(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL, exitCode)) return 1;
    HWND main = win::gApp->hWndMain;
    win::registerPrintCommands();
    win::printerAtStartup();
    char limitText[16] = {};
    int limit = GetEnvironmentVariableA("KH_BENCH_LIMIT", limitText, sizeof limitText) ? std::atoi(limitText) : 0;
    if (limit <= 0) limit = 1800;
    char match[64] = {};
    if (!GetEnvironmentVariableA("KH_BENCH_MATCH", match, sizeof match)) match[0] = 0;
    int status = 0;
    if (!win::openDataFile(argv[1])) {
        std::fprintf(stderr, "bench_print_win: cannot open %s\n", argv[1]);
        status = 1;
    }
    for (int i = 2; i < argc && status == 0; ++i) {
        int command = std::atoi(argv[i]);
        PdfOutput out;
        if (!out.ready()) {
            std::fprintf(stderr, "bench_print_win: %s\n", out.error().c_str());
            status = 1;
            break;
        }
        auto start = std::chrono::steady_clock::now();
        // The print command blocks this thread until the report is drawn.
        std::thread([command, limit] {
            Sleep(DWORD(limit) * 1000);
            std::printf("gui %d over %d\n", command, limit);
            std::fflush(stdout);
            ExitProcess(3);
        }).detach();
        Helper h([] {
            if (HWND dlg = waitForTopLevel("#32770", "Print")) pressButton(dlg, IDOK);
        });
        win::runCommand(main, command, 0, 0);
        h.join();
        PrintedPdf pdf;
        if (!out.waitForNew("Kinhaven", &pdf, 3600 * 1000, false, match)) {
            std::fprintf(stderr, "bench_print_win: %s\n", out.error().c_str());
            status = 1;
            break;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("gui %d %.3f %s\n", command, s, pdf.unixPath.c_str());
        std::fflush(stdout);
    }
    win::gApp->modified = false;
    PostMessageA(main, WM_COMMAND, IDM_EXIT, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    win::shutdown();
    DeleteFileA(ini.c_str());
    return status;
}
