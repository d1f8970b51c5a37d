// The texts of the error reports; shown by the front end.
#pragma once
#include <initializer_list>
#include <string>

#include "core/port/strings.h"

namespace kh {

// "Fatal Error\n\n" (when fatal), string iCode, then "\n\nFile: " szFile and
// "\n\nLine: " iLine when given.
std::string FatalErrorText(const Strings& strings, int iCode, const char* szFile, int iLine, bool bFatal);

// String iCode with "%1" replaced by subject and "%2" by string iReason. A
// text that does not name its subject ("The file cannot be found.") comes
// after it, as Windows names a file it cannot open: see namedFileText.
std::string ReportAboutText(const Strings& strings, int iCode, const std::string& subject, int iReason);

// "FILE", an empty line, then text: a message about a file that does not
// name it itself.
std::string namedFileText(const std::string& file, const std::string& text);

// text with "%1", "%2", ... replaced by args in order.
std::string formatMessage(std::string text, std::initializer_list<std::string> args);

// The common-dialog error report: string 38 followed by the number; empty for
// error 0 (a plain cancel shows nothing).
std::string commdlgerrText(const Strings& strings, unsigned long code);

}  // namespace kh
