/*
 * Builds the texts of error messages from string-table entries and the caller's details.
 * ReportAboutText fills the placeholders through formatMessage and turns to namedFileText when the
 * string has no place for its subject.
 */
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

std::string formatMessage(std::string text, std::initializer_list<std::string> args) {
    std::string out;
    // Inserted arguments are not scanned again, so a path holding "%1" stays intact. A number
    // beyond args, such as "%3" with two, vanishes, while "%0" is copied.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            size_t k = size_t(text[i + 1] - '1');
            if (k < args.size()) out += *(args.begin() + k);
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string ReportAboutText(const Strings& strings, int iCode, const std::string& subject, int iReason) {
    const std::string text = strings.get(iCode);
    const std::string filled = formatMessage(text, {subject, iReason ? strings.get(iReason) : std::string()});
    // Looks at the raw string, because filled no longer shows whether "%1" was there.
    if (subject.empty() || text.find("%1") != std::string::npos) return filled;
    return namedFileText(subject, filled);
}

std::string namedFileText(const std::string& file, const std::string& text) { return file + "\n\n" + text; }

std::string commdlgerrText(const Strings& strings, unsigned long code) {
    if (code == 0) return {};
    return strings.get(IDS_COMMDLGERROR) + std::to_string(code);
}

}  // namespace kh
