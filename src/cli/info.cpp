// kinhaven-cli info FILE.kdf: the header facts of a data file in words, one
// "Key: value" per line, read through loadkdf as the program opens it.
#include <cstdio>
#include <ctime>

#include "cli/commands.h"
#include "cli/conventions.h"
#include "cli/family_session.h"
#include "cli/paths.h"

namespace kh::cli {

namespace {

// A wrong argument count or "-" ends in this text's usage error; a file that cannot be opened or
// read is a failure instead.
const char kInfoUsage[] =
    "usage: kinhaven-cli info FILE.kdf [--quiet]\n"
    "prints the data file's version, when it was created (local time), the highest person id,\n"
    "the number of persons and the family's name; FILE: a data file of version 100 to 140\n"
    "(100 with its .KIF beside it); standard input (-) is not supported\n";

// Takes seconds since 1970 and gives local time to the minute: where local time is UTC, 86400
// becomes "1970-01-02 00:00". A time the C library cannot convert is "unknown" too.
std::string localTime(int32_t seconds) {
    if (seconds == 0) return "unknown";  // version 100 keeps no creation time
    std::time_t t = seconds;
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) return "unknown";
#else
    if (!localtime_r(&t, &tm)) return "unknown";
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

}  // namespace

int runInfo(const std::vector<std::string>& args) {
    CommandLine cl("info", kInfoUsage, args);
    if (cl.helpAsked()) return cl.help();
    if (!cl.finish(1, 1)) return cl.usageError();
    const std::string& given = cl.positional()[0];
    InputSource in(given);
    std::string why;
    if (in.isStdin()) {
        cl.wrong("standard input (-) is not supported: name the data file");
        return cl.usageError();
    }
    // Opened first so that a missing or unreadable file is reported with the reason in why, before
    // the core touches it.
    if (!in.open(&why)) return cannotOpen("info", given, why);
    FamilySession s;
    // The work file must be set up before load fills it. The core gets the absolute path, while
    // messages keep the path as typed.
    if (!initkdf(s.c, true) || !s.load(absolutePath(given))) return s.fail("info", given);
    auto rec = newRecordBuffer();
    // Record 0 carries the family's name, which the last line prints.
    if (!readkdf(s.c, *rec, 0)) return s.fail("info", given);
    std::printf("Version: %d\n", s.state.iVersion);
    std::printf("Created: %s\n", localTime(s.c.lCreated).c_str());
    std::printf("Highest id: %d\n", s.c.iMaxId);
    std::printf("Persons: %d\n", s.c.iPersons);
    std::printf("Family: %s\n", shownText(FamilyRecord(*rec).family()).c_str());
    return kSucceeded;
}

}  // namespace kh::cli
