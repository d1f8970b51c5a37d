// Error reports. Core routines report through this port and return 0; the
// front end shows the composed text in a message box.
#pragma once
#include <string>
#include <vector>

#include "reslib/message_ids.h"

namespace kh {

class Errors {
public:
    virtual ~Errors() = default;
    // iCode is a message id (reslib/message_ids.h). szFile names the
    // reporting routine, or is null for a report that names no place; iLine
    // is then 0, otherwise a fixed number that tells the report apart within
    // szFile. Never __LINE__: the number a user quotes must not move with
    // every edit of the source.
    virtual void FatalError(int iCode, const char* szFile, int iLine, bool bFatal) = 0;
    // A report that says what it is about: iCode's text with "%1" replaced
    // by subject (a file's name) and "%2" by the text of iReason (0: none).
    // Never fatal; names no place in the source.
    virtual void ReportAbout(int iCode, const std::string& subject, int iReason) {
        (void)subject;
        (void)iReason;
        FatalError(iCode, nullptr, 0, false);
    }
};

// Records every report; for tests and for batch work that prints the last one.
class RecordingErrors : public Errors {
public:
    struct Report {
        int code;
        std::string file;
        int line;
        bool fatal;
        std::string subject{};
        int reason = 0;
    };
    void FatalError(int iCode, const char* szFile, int iLine, bool bFatal) override {
        reports.push_back({iCode, szFile ? szFile : "", iLine, bFatal});
    }
    void ReportAbout(int iCode, const std::string& subject, int iReason) override {
        reports.push_back({iCode, "", 0, false, subject, iReason});
    }
    int lastCode() const { return reports.empty() ? 0 : reports.back().code; }
    std::vector<Report> reports;
};

}  // namespace kh
