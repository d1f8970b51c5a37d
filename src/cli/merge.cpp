// kinhaven-cli merge BASE OTHER OUT: the program's Merge of OTHER into the
// family of BASE, saved as OUT. Neither input is ever overwritten.
#include <cstdio>

#include "cli/commands.h"
#include "cli/family_session.h"
#include "cli/paths.h"

namespace kh::cli {

int runMerge(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return usageError("merge");
    }
    const std::string base = absolutePath(args[0]), other = absolutePath(args[1]), out = absolutePath(args[2]);
    for (const std::string* p : {&base, &other, &out})
        if (extensionOf(*p) != ".KDF") {
            std::fprintf(stderr, "kinhaven-cli merge: '%s' is not a .kdf data file\n", p->c_str());
            return 2;
        }
    FamilySession s;
    if (sameFile(base, other)) {
        // The program refuses to merge the open file into itself.
        s.errors.FatalError(IDS_MERGEITSELF, nullptr, 0, false);
        return s.fail("merge");
    }
    if (sameFile(out, base) || sameFile(out, other)) {
        std::fprintf(stderr, "kinhaven-cli merge: '%s' is an input file; it is never overwritten\n", args[2].c_str());
        return 1;
    }
    if (!initkdf(s.c, true) || !s.load(base) || !mergekdf(s.c, other, s.ui) ||
        !savekdf(s.c, out, s.state, false))
        return s.fail("merge");
    return 0;
}

}  // namespace kh::cli
