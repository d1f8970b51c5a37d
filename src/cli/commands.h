// The CLI's commands; each lives in a file of its own and registers here.
#pragma once
#include <string>
#include <vector>

namespace kh::cli {

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

// All commands, in the order --help lists them.
const std::vector<Command>& commands();

}  // namespace kh::cli
