#include "cli/commands.h"

namespace kh::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {};
    return list;
}

}  // namespace kh::cli
