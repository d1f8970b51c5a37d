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
    // szFile may be null; iLine 0 means no line.
    virtual void FatalError(int iCode, const char* szFile, int iLine, bool bFatal) = 0;
};

// Records every report; for tests and for batch work that prints the last one.
class RecordingErrors : public Errors {
public:
    struct Report {
        int code;
        std::string file;
        int line;
        bool fatal;
    };
    void FatalError(int iCode, const char* szFile, int iLine, bool bFatal) override {
        reports.push_back({iCode, szFile ? szFile : "", iLine, bFatal});
    }
    int lastCode() const { return reports.empty() ? 0 : reports.back().code; }
    std::vector<Report> reports;
};

}  // namespace kh
