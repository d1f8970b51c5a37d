// What every kinhaven-cli command does alike, so that a script can rely on it:
//   - COMMAND --help (or -h) prints the command's usage on standard output
//     and exits 0;
//   - a wrong command line (an unknown option, a malformed value, an option
//     the command does not take, a missing file) prints the reason and the
//     usage line on standard error and exits 2 (kWrongUsage);
//   - a failure at run time exits 1 (kFailed) naming the file and the reason:
//     "kinhaven-cli convert: cannot write 'nodir/x.ged': No such file or directory";
//   - --quiet silences progress (shown with \r only on a terminal);
//   - "-" names standard input or output where the format allows it;
//   - an output is written under a temporary name beside it and moved into
//     place when complete; the temporary file is removed on failure and on
//     SIGINT, SIGTERM and SIGHUP; a read-only output is refused, not replaced.
// A new command builds on CommandLine, OutputTarget and InputSource.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kh::cli {

constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// --quiet of the command running; progress is shown only without it.
extern bool gQuiet;
// Whether progress may rewrite its line (\r): standard error is a terminal.
bool progressOnTerminal();

// "kinhaven-cli COMMAND: text" on standard error; returns kFailed.
int fail(const char* command, const std::string& text);
// "kinhaven-cli COMMAND: cannot write 'path': reason"; returns kFailed.
int cannotWrite(const char* command, const std::string& path, const std::string& reason);
// "kinhaven-cli COMMAND: cannot open 'path': reason"; returns kFailed.
int cannotOpen(const char* command, const std::string& path, const std::string& reason);
// A warning that does not stop the command: "kinhaven-cli COMMAND: warning: text".
void warn(const char* command, const std::string& text);

// One command's arguments. Options are taken out by name wherever they stand;
// what is left must be the positional arguments. --help and --quiet are taken
// by the constructor.
class CommandLine {
public:
    // usage: the whole --help text; its first line is the usage line shown
    // with a wrong command line.
    CommandLine(const char* command, const char* usage, std::vector<std::string> args);

    bool helpAsked() const { return help_; }
    // Prints the usage on standard output; returns kSucceeded.
    int help() const;

    // Takes --name; true when it was given.
    bool flag(const char* name);
    // Takes --name VALUE; nullopt when not given (a missing value is an error).
    std::optional<std::string> value(const char* name);
    // Refuses an option this command does not take in this use (e.g. chart --person).
    void refuse(const char* name, const std::string& why);
    // Records a wrong command line; the first reason is the one shown.
    void wrong(const std::string& why);

    // After every option is taken: any other option is unknown, and there must
    // be min to max positional arguments. False when the command line is wrong.
    bool finish(size_t min, size_t max);
    const std::vector<std::string>& positional() const { return positional_; }
    const std::vector<std::string>& rest() const { return args_; }
    std::vector<std::string>& rest() { return args_; }

    // Prints the reason and the usage line on standard error; returns kWrongUsage.
    int usageError() const;
    bool ok() const { return why_.empty(); }
    const char* command() const { return command_; }

private:
    const char* command_;
    const char* usage_;
    std::vector<std::string> args_, positional_;
    std::string why_;
    bool help_ = false;
};

// An output file. "-" is standard output: the file is written to a temporary
// file and copied out when complete.
class OutputTarget {
public:
    explicit OutputTarget(std::string path);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    bool isStdout() const { return path_ == "-"; }
    const std::string& path() const { return path_; }
    // Makes the temporary file; false with the system's reason (a missing
    // folder, a read-only file or folder).
    bool open(std::string* reason);
    // Where the writer writes; "" before open().
    const std::string& tempPath() const { return temp_; }
    // Moves the complete file into place (or copies it to standard output).
    // onDisk: the writer has put the file on the disk itself, as every
    // writer of the core does, so it is not synced a second time.
    bool commit(std::string* reason, bool onDisk = false);
    // Removes the temporary file (also what the destructor does uncommitted).
    void discard();

private:
    std::string path_, temp_;
    int slot_ = -1;
    bool committed_ = false;
};

// An input file. "-" is standard input, copied to a temporary file first so
// that the core can read it by name.
class InputSource {
public:
    explicit InputSource(std::string path);
    ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    bool isStdin() const { return given_ == "-"; }
    // Checks that the file can be read (or takes standard input); false with
    // the system's reason.
    bool open(std::string* reason);
    // The path to read: the file itself, or the copy of standard input.
    const std::string& path() const { return path_; }
    const std::string& given() const { return given_; }

private:
    std::string given_, path_;
    int slot_ = -1;
};

// A folder of its own under the system's temporary folder, made on first
// use and removed with what it holds when the object goes.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path; "" when it cannot be made.
    const std::string& path();

private:
    std::string reserved_, path_;
    bool tried_ = false;
};

}  // namespace kh::cli
