#include "cli/commands.h"

namespace kh::cli {

int runInfo(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"info", "info FILE.kdf", "print the version, creation time, ids, persons and family name", runInfo},
        {"convert", "convert IN OUT", "convert a family file (any .kdf version to version 140)", runConvert},
    };
    return list;
}

}  // namespace kh::cli
