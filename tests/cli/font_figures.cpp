// Prints the command line's figures for fonts, for the Windows test that
// compares them with what Wine's printer context reports on the same machine.
//   kh_font_figures FACE:HEIGHT:WEIGHT:ITALIC... -- TEXT...
// One line a font: height ascent descent external-leading average-width, then
// the width of each text (Windows-1252, bytes above 127 written \xHH); "none"
// when no face is found.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cairo/gdi_font.h"

int main(int argc, char** argv) {
    std::vector<std::string> fonts, texts;
    bool inTexts = false;
    for (int i = 1; i < argc; ++i) {
        if (!inTexts && std::strcmp(argv[i], "--") == 0) {
            inTexts = true;
            continue;
        }
        std::string a = argv[i];
        if (inTexts) {
            for (size_t at; (at = a.find("\\x")) != std::string::npos && at + 4 <= a.size();)
                a.replace(at, 4, 1, char(std::stoi(a.substr(at + 2, 2), nullptr, 16)));
        }
        (inTexts ? texts : fonts).push_back(a);
    }
    for (const std::string& spec : fonts) {
        kh::LogFont lf;
        char face[64] = {};
        int height = 0, weight = 0, italic = 0;
        if (std::sscanf(spec.c_str(), "%63[^:]:%d:%d:%d", face, &height, &weight, &italic) != 4 ||
            std::strlen(face) >= lf.lfFaceName.size()) {
            std::fprintf(stderr, "kh_font_figures: bad font '%s' (FACE:HEIGHT:WEIGHT:ITALIC)\n", spec.c_str());
            return 2;
        }
        lf.lfHeight = int16_t(height);
        lf.lfWeight = int16_t(weight);
        lf.lfItalic = uint8_t(italic != 0);
        std::strcpy(lf.lfFaceName.data(), face);
        auto f = kh::cli::GdiFont::create(lf);
        if (!f) {
            std::printf("none\n");
            continue;
        }
        const kh::FontMetrics& m = f->metrics();
        std::printf("%d %d %d %d %d", m.height, m.ascent, m.descent, m.externalLeading, m.aveCharWidth);
        for (const std::string& t : texts) std::printf(" %d", f->width(t));
        std::printf("\n");
    }
    return 0;
}
