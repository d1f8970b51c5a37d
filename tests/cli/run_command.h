// Runs a kinhaven-cli command in the test process with its standard output
// and standard error caught, as a script would see them.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace kh::test {

struct CommandRun {
    int status = -1;  // -1: no such command
    std::string out, err;
};

inline std::string readBack(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

inline CommandRun runCommand(const std::string& name, const std::vector<std::string>& args) {
    CommandRun r;
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (!out || !err) return r;
    const int savedOut = dup(1), savedErr = dup(2);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    auto restore = [&] {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
    };
    try {
        for (const cli::Command& c : cli::commands())
            if (name == c.name) r.status = c.run(args);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    r.out = readBack(out);
    r.err = readBack(err);
    return r;
}

}  // namespace kh::test
