// The interchange formats of kinhaven-cli convert: GEDCOM in and out, CSV
// out, through the same routines as the program's own commands.
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/family_session.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"

namespace kh::cli {
namespace {

// Progress of a long operation on standard error: the three info panes on
// one line, rewritten at most ten times a second, and message boxes as
// lines of their own.
class StderrUi : public NullUi {
public:
    ~StderrUi() override {
        if (shown_) std::fputc('\n', stderr);
    }
    void setInfo(int pane, std::string_view text) override {
        if (pane < 1 || pane > 3) return;
        panes_[pane - 1] = std::string(text);
        auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        show();
    }
    MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon, MsgButtons) override {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
        std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
        return MsgResult::Ok;
    }
    void finish() {
        if (shown_) show();
    }

private:
    void show() {
        std::fprintf(stderr, "\r%s | individuals %s | families %s   ", panes_[0].c_str(), panes_[1].c_str(),
                     panes_[2].c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    std::string panes_[3];
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

FixedDateSettings& dateSettings() {
    static FixedDateSettings d(1, "/");
    return d;
}

}  // namespace

bool readGed(FamilySession& s, const std::string& path) {
    BuiltinStrings strings;
    StderrUi ui;
    ui.setInfo(1, std::string(kImportingPrefix) + path);
    int16_t ok = impged(s.c, path, ui, dateSettings(), strings);
    ui.finish();
    return ok == 1;
}

bool writeGed(FamilySession& s, const std::string& path) {
    BuiltinStrings strings;
    NullUi ui;
    GedcomExportSettings settings;
    settings.charset = s.gedcomCharset;
    return expged(s.c, path, ExportPorts{ui, dateSettings(), strings}, settings) == 1;
}

bool writeCsv(FamilySession& s, const std::string& path) {
    BuiltinStrings strings;
    NullUi ui;
    return savecsv(s.c, path, ExportPorts{ui, dateSettings(), strings}) == 1;
}

}  // namespace kh::cli
