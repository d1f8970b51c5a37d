// What the print and chart commands share: their options, the family read
// from a data file or a GEDCOM file, the settings and fonts, and the page
// geometry of the PDF printer (300 dots per inch, A4 or Letter).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cairo/cairo_canvas.h"
#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/living_options.h"
#include "core/printing/page_layout.h"
#include "core/printing/print_settings.h"
#include "core/shell/settings.h"

namespace kh::cli {

enum class Paper { A4, Letter };

struct RenderOptions {
    std::vector<std::string> positional;
    std::optional<int> person;                 // --person N
    std::optional<std::pair<int, int>> range;  // --range FIRST,LAST
    std::optional<int> pedigree, descendants;  // chart layouts
    Paper paper = Paper::A4;
    std::optional<bool> portrait;               // --landscape / --portrait
    std::optional<std::array<int, 4>> margins;  // L,R,T,B in mm
    std::optional<std::string> font;            // "Face,points"
    std::optional<std::string> settingsFile;    // a kinhaven.ini
    std::optional<int> pageType;                // --page-type whole|organiser|a5
    std::optional<std::string> footer;          // --footer name,date,time|none
    std::optional<bool> caption;                // --caption / --no-caption
    bool quiet = false;
    bool strictFont = false;  // --strict-font
    LivingOptions living;     // --living, --today
};

// Takes the page and chart options out of the command line; a malformed one
// makes the command line wrong.
void parseRenderOptions(CommandLine& cl, RenderOptions& o);
// The page options print and chart honour, for their --help.
inline constexpr char kPageOptionsHelp[] =
    "page options: --paper A4|Letter  --landscape  --portrait (else the family file's orientation)\n"
    "  --margins L,R,T,B (mm; at least 25 mm of text each way)  --page-type whole|organiser|a5\n"
    "  --footer name,date,time|none  --caption  --no-caption\n"
    "  --font \"Face,points\" (the report font; a face fontconfig lacks is replaced, with a\n"
    "  warning, or refused with --strict-font)  --settings kinhaven.ini  --quiet\n"
    "  --living show|name|leave-out (the probably living shown, by name only or left out;\n"
    "  show unless the settings file says otherwise)  --today YYYY-MM-DD (for the rule)\n";
// False with the reason when the margins given leave too little text area.
bool marginsLeaveText(const RenderOptions& o, bool portrait, std::string* why);

// The printer the CLI prints on: the PDF printer's page at 300 dpi.
struct PaperPage {
    PrinterCaps caps;
    DeviceModeInfo devMode;
    double widthPt = 0, heightPt = 0;
};
PaperPage paperPage(Paper paper, bool portrait);
constexpr int kScreenDpi = 96;

// A family loaded for drawing, with the user's settings applied.
struct RenderSession {
    FamilySession fam;
    Settings settings;
    PrintSettings print;
    std::string input;
    // Measures names in the tree's name font for the person table, as the
    // tree window does.
    CanvasFonts screenFonts;
    std::unique_ptr<CairoCanvas> measure;
    // Living persons hidden in fam (--living, or the settings file's mode).
    int hiddenLiving = 0;
    // The family file, or standard input's copy.
    std::unique_ptr<InputSource> source;
    bool fromDataFile = false;  // a .kdf, not an import
    // Where the pictures are looked for before the current folder: beside
    // the family file, or where those of a GEDZIP file were unpacked.
    std::string pictureDir;
};

// Reads the settings file and the family (through readFamily)
// and applies the options; false after printing the reason.
bool openFamily(const char* command, const RenderOptions& o, RenderSession& s);

// Message boxes of the core routines as lines on standard error.
class StderrMessages : public NullUi {
public:
    MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon, MsgButtons) override;
};

// Prints "kinhaven-cli COMMAND: text" and returns 1.
int failWith(const char* command, const std::string& text);

}  // namespace kh::cli
