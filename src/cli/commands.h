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

// A wrong command line: "usage: kinhaven-cli " and the command's usage on
// standard error; returns 2, the status of a wrong command line.
int usageError(const char* name);

}  // namespace kh::cli
