#include "cli/commands.h"

namespace kh::cli {

int runInfo(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"info", "info FILE.kdf", "print the version, creation time, ids, persons and family name", runInfo},
        {"convert", "convert IN OUT [--charset CS]",
         "convert a family: .kdf or .ged in; .kdf, .ged or .csv out; a .ged in the character set CS: ibmpc "
         "(the default), ansi or utf-8",
         runConvert},
    };
    return list;
}

}  // namespace kh::cli
