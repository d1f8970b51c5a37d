#include "cli/conventions.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kh::cli {

bool gQuiet = false;

bool progressOnTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(2) != 0;
#endif
}

int fail(const char* command, const std::string& text) {
    std::fprintf(stderr, "kinhaven-cli %s: %s\n", command, text.c_str());
    return kFailed;
}

int cannotWrite(const char* command, const std::string& path, const std::string& reason) {
    return fail(command, "cannot write '" + path + "': " + reason);
}

int cannotOpen(const char* command, const std::string& path, const std::string& reason) {
    return fail(command, "cannot open '" + path + "': " + reason);
}

void warn(const char* command, const std::string& text) {
    std::fprintf(stderr, "kinhaven-cli %s: warning: %s\n", command, text.c_str());
}

// --- the command line ------------------------------------------------------

CommandLine::CommandLine(const char* command, const char* usage, std::vector<std::string> args)
    : command_(command), usage_(usage), args_(std::move(args)) {
    for (const std::string& a : args_)
        if (a == "--help" || a == "-h") help_ = true;
    if (flag("--quiet")) gQuiet = true;
}

int CommandLine::help() const {
    std::fputs(usage_, stdout);
    return kSucceeded;
}

bool CommandLine::flag(const char* name) {
    bool found = false;
    for (size_t i = 0; i < args_.size();) {
        if (args_[i] == name) {
            args_.erase(args_.begin() + long(i));
            found = true;
        } else {
            ++i;
        }
    }
    return found;
}

std::optional<std::string> CommandLine::value(const char* name) {
    std::optional<std::string> v;
    for (size_t i = 0; i < args_.size();) {
        if (args_[i] != name) {
            ++i;
            continue;
        }
        if (i + 1 >= args_.size()) {
            wrong(std::string(name) + " needs a value");
            args_.erase(args_.begin() + long(i));
            return std::nullopt;
        }
        v = args_[i + 1];
        args_.erase(args_.begin() + long(i), args_.begin() + long(i) + 2);
    }
    return v;
}

void CommandLine::refuse(const char* name, const std::string& why) {
    for (const std::string& a : args_)
        if (a == name) {
            wrong(std::string(name) + " " + why);
            return;
        }
}

void CommandLine::wrong(const std::string& why) {
    if (why_.empty()) why_ = why;
}

bool CommandLine::finish(size_t min, size_t max) {
    positional_.clear();
    for (const std::string& a : args_) {
        if (a.size() > 1 && a[0] == '-') {
            wrong("unknown option " + a);
            continue;
        }
        positional_.push_back(a);
    }
    if (ok() && positional_.size() < min) wrong("too few arguments");
    if (ok() && positional_.size() > max) wrong("too many arguments: '" + positional_[max] + "'");
    return ok();
}

int CommandLine::usageError() const {
    std::string first = usage_;
    first = first.substr(0, first.find('\n'));
    if (first.rfind("usage: ", 0) != 0 && first.rfind("Usage: ", 0) != 0) first = "usage: " + first;
    std::fprintf(stderr, "kinhaven-cli %s: %s\n%s\n(kinhaven-cli %s --help for more)\n", command_,
                 why_.empty() ? "wrong command line" : why_.c_str(), first.c_str(), command_);
    return kWrongUsage;
}

// --- temporary files, removed on the signals that end a run ----------------

namespace {

constexpr int kSlots = 8;
char gSlotPath[kSlots][4096];
volatile std::sig_atomic_t gSlotUsed[kSlots];

extern "C" void removeTemporaries(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (gSlotUsed[i]) {
#ifdef _WIN32
            _unlink(gSlotPath[i]);
#else
            unlink(gSlotPath[i]);
#endif
        }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

int holdTemporary(const std::string& path) {
    static bool installed = [] {
        // A signal the caller ignores (nohup, a background job's SIGINT)
        // stays ignored.
        auto install = [](int sig) {
            if (std::signal(sig, removeTemporaries) == SIG_IGN) std::signal(sig, SIG_IGN);
        };
        install(SIGINT);
        install(SIGTERM);
#ifndef _WIN32
        install(SIGHUP);
#endif
        return true;
    }();
    (void)installed;
    if (path.size() >= sizeof gSlotPath[0]) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (!gSlotUsed[i]) {
            std::memcpy(gSlotPath[i], path.c_str(), path.size() + 1);
            gSlotUsed[i] = 1;
            return i;
        }
    return -1;
}

void releaseTemporary(int& slot, bool remove) {
    if (slot < 0) return;
    if (remove) std::remove(gSlotPath[slot]);
    gSlotUsed[slot] = 0;
    slot = -1;
}

int processId() {
#ifdef _WIN32
    return _getpid();
#else
    return int(getpid());
#endif
}

// Makes a new empty file; false with errno set.
bool createNew(const std::string& path) {
#ifdef _WIN32
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    _close(fd);
#else
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    ::close(fd);
#endif
    return true;
}

// A new file in the system's temporary folder, ending in suffix; "" on failure.
std::string systemTemporary(const char* suffix) {
#ifdef _WIN32
    char dir[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) return {};
    std::string base = dir;
#else
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? std::string(t) + "/" : "/tmp/";
#endif
    for (int i = 0; i < 1000; ++i) {
        std::string p = base + "kinhaven-cli-" + std::to_string(processId()) + "-" + std::to_string(i) + suffix;
        if (createNew(p)) return p;
        if (errno != EEXIST) return {};
    }
    return {};
}

bool copyStream(std::FILE* from, std::FILE* to) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
        if (std::fwrite(buf, 1, n, to) != n) return false;
    return !std::ferror(from);
}

}  // namespace

// --- outputs -----------------------------------------------------------------

OutputTarget::OutputTarget(std::string path) : path_(std::move(path)) {}

OutputTarget::~OutputTarget() {
    if (!committed_) discard();
}

bool OutputTarget::open(std::string* reason) {
    if (isStdout()) {
        temp_ = systemTemporary(".out");
        if (temp_.empty()) {
            *reason = std::strerror(errno);
            return false;
        }
        slot_ = holdTemporary(temp_);
        return true;
    }
    // A file the user made read-only is kept, not replaced behind their back.
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0) {
        bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
#ifndef _WIN32
        readOnly = readOnly || access(path_.c_str(), W_OK) != 0;
#endif
        if (S_ISDIR(st.st_mode)) {
            *reason = std::strerror(EISDIR);
            return false;
        }
        if (readOnly) {
            *reason = std::strerror(EACCES);
            return false;
        }
    }
    temp_ = path_ + ".part" + std::to_string(processId());
    if (!createNew(temp_)) {
        int e = errno;
        temp_.clear();
        *reason = std::strerror(e);
        return false;
    }
    slot_ = holdTemporary(temp_);
    return true;
}

bool OutputTarget::commit(std::string* reason, bool onDisk) {
    if (temp_.empty()) {
        *reason = "not opened";
        return false;
    }
    if (isStdout()) {
        std::FILE* f = std::fopen(temp_.c_str(), "rb");
        bool ok = f && copyStream(f, stdout) && std::fflush(stdout) == 0;
        if (f) std::fclose(f);
        if (!ok) *reason = std::strerror(errno);
        discard();
        committed_ = ok;
        return ok;
    }
#ifndef _WIN32
    // On the disk before it takes the name, so that a crash leaves the old
    // file or the new one.
    if (int fd = onDisk ? -1 : ::open(temp_.c_str(), O_RDONLY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // The file keeps the permissions it had.
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0) ::chmod(temp_.c_str(), st.st_mode & 07777);
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
#else
    (void)onDisk;
    if (!MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        errno = EACCES;
#endif
        *reason = std::strerror(errno);
        discard();
        return false;
    }
    releaseTemporary(slot_, false);
    temp_.clear();
    committed_ = true;
    return true;
}

void OutputTarget::discard() {
    if (slot_ >= 0)
        releaseTemporary(slot_, true);
    else if (!temp_.empty())
        std::remove(temp_.c_str());
    temp_.clear();
}

// --- a scratch folder --------------------------------------------------------

const std::string& ScratchFolder::path() {
    if (tried_) return path_;
    tried_ = true;
    // The name is reserved by a file of its own, so that no other run
    // takes the folder beside it.
    reserved_ = systemTemporary(".tmp");
    if (reserved_.empty()) return path_;
    std::error_code ec;
    if (std::filesystem::create_directory(reserved_ + ".d", ec)) path_ = reserved_ + ".d";
    return path_;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    if (!reserved_.empty()) std::remove(reserved_.c_str());
}

// --- inputs ------------------------------------------------------------------

InputSource::InputSource(std::string path) : given_(std::move(path)) {}

InputSource::~InputSource() { releaseTemporary(slot_, true); }

bool InputSource::open(std::string* reason) {
    if (isStdin()) {
        // Standard input is a GEDCOM file wherever it is allowed.
        path_ = systemTemporary(".ged");
        if (path_.empty()) {
            *reason = std::strerror(errno);
            return false;
        }
        slot_ = holdTemporary(path_);
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        bool ok = f && copyStream(stdin, f);
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) *reason = std::strerror(errno);
        return ok;
    }
    path_ = given_;
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *reason = std::strerror(EISDIR);
        return false;
    }
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) {
        *reason = std::strerror(errno);
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace kh::cli
