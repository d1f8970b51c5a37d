// kinhaven-cli info FILE.kdf: the header facts of a data file, one
// "key: value" per line, read through loadkdf as the program opens it.
#include <cstdio>

#include "cli/commands.h"
#include "cli/family_session.h"
#include "cli/paths.h"

namespace kh::cli {

int runInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return usageError("info");
    }
    FamilySession s;
    if (!initkdf(s.c, true) || !s.load(absolutePath(args[0]))) return s.fail("info");
    auto rec = newRecordBuffer();
    if (!readkdf(s.c, *rec, 0)) return s.fail("info");
    std::printf("version: %d\n", s.state.iVersion);
    std::printf("lCreated: %ld\n", long(s.c.lCreated));
    std::printf("iMaxId: %d\n", s.c.iMaxId);
    std::printf("persons: %d\n", s.c.iPersons);
    std::printf("family: %s\n", FamilyRecord(*rec).family().c_str());
    return 0;
}

}  // namespace kh::cli
