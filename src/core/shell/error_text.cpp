#include "core/shell/error_text.h"

namespace kh {

std::string FatalErrorText(const Strings& strings, int iCode, const char* szFile, int iLine, bool bFatal) {
    std::string text = bFatal ? "Fatal Error\n\n" : "";
    std::string s = strings.get(iCode);
    if (s.size() > 255) s.resize(255);
    text += s;
    if (szFile) {
        text += "\n\nFile: ";
        text += szFile;
    }
    if (iLine != 0) text += "\n\nLine: " + std::to_string(iLine);
    return text;
}

std::string commdlgerrText(const Strings& strings, unsigned long code) {
    if (code == 0) return {};
    return strings.get(IDS_COMMDLGERROR) + std::to_string(code);
}

}  // namespace kh
