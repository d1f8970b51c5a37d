// Test doubles for the core's ports.
#pragma once
#include <cerrno>
#include <string>
#include <vector>

#include "core/port/canvas.h"
#include "core/port/std_files.h"

namespace kh::test {

// Records the drawing calls and answers with fixed, documented metrics:
// every character is kCharWidth pixels wide, a line kLineHeight high
// (ascent 10, descent 3, external leading 2, average width 7).
class RecordingCanvas : public Canvas {
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kLineHeight = 13;

    // What arg holds depends on op: the font role, the pen kind, or the right edge of a rectangle.
    // A rectangle's bottom edge is not recorded.
    struct Call {
        std::string op;  // "text", "move", "line", "font", "pen", "rect"
        int x = 0, y = 0;
        std::string text{};
        int arg = 0;
    };

    void selectFont(FontRole role) override {
        font = role;
        calls.push_back({"font", 0, 0, "", int(role)});
    }
    FontMetrics fontMetrics() override { return {kLineHeight, 10, 3, 2, kCharWidth}; }
    TextSize textExtent(std::string_view text) override { return {int(text.size()) * kCharWidth, kLineHeight}; }
    void textOut(int x, int y, std::string_view text) override { calls.push_back({"text", x, y, std::string(text)}); }
    void selectPen(PenKind pen) override { calls.push_back({"pen", 0, 0, "", int(pen)}); }
    void moveTo(int x, int y) override { calls.push_back({"move", x, y}); }
    void lineTo(int x, int y) override { calls.push_back({"line", x, y}); }
    // x and y take the left and top edges, and arg the right one.
    void rectangle(const Rect& r) override { calls.push_back({"rect", r.left, r.top, "", r.right}); }
    // Rectangles that merely touch the clip edge do not count as visible, because the comparisons
    // are strict.
    bool rectVisible(const Rect& r) override {
        return r.right > clip.left && r.left < clip.right && r.bottom > clip.top && r.top < clip.bottom;
    }

    FontRole font = FontRole::TreeName;
    // Large enough that ordinary drawing is visible; a test narrows it to see what is skipped.
    Rect clip{-100000, -100000, 100000, 100000};
    std::vector<Call> calls;
};

// Real files, with the k-th read, write, seek, rename, create, sync or link
// made to fail (counted from 1 over the whole file system; 0 means never).
// A failed call leaves failErrno in errno, as the system's would. Paths
// longer than maxPath (0: no limit) cannot be used, as under Windows.
class FailingFileSystem : public StdFileSystem {
public:
    // A setting fails one call: once the count has passed it, later calls work again. To fail
    // another call of the same kind, set the matching counter back as well.
    int failRead = 0, failWrite = 0, failSeek = 0, failRename = 0, failCreate = 0, failSync = 0, failLink = 0;
    int reads = 0, writes = 0, seeks = 0, renames = 0, creates = 0, syncs = 0, links = 0;
    int failErrno = EIO;
    size_t maxPath = 0;

    std::unique_ptr<File> openRead(const std::string& path) override {
        if (tooLong(path)) return nullptr;
        return wrap(StdFileSystem::openRead(path));
    }
    std::unique_ptr<File> openReadWrite(const std::string& path) override {
        if (tooLong(path)) return nullptr;
        return wrap(StdFileSystem::openReadWrite(path));
    }
    // The length check comes first, so a path that is too long is refused without being counted.
    // createNew shares this counter with create.
    std::unique_ptr<File> create(const std::string& path) override {
        if (tooLong(path) || failed(failCreate, creates)) return nullptr;
        return wrap(StdFileSystem::create(path));
    }
    std::unique_ptr<File> createNew(const std::string& path) override {
        if (tooLong(path) || failed(failCreate, creates)) return nullptr;
        return wrap(StdFileSystem::createNew(path));
    }
    // The failure comes before the real call, so the files on disk stay as they were.
    bool rename(const std::string& from, const std::string& to) override {
        if (tooLong(from) || tooLong(to) || failed(failRename, renames)) return false;
        return StdFileSystem::rename(from, to);
    }
    bool link(const std::string& from, const std::string& to) override {
        if (tooLong(from) || tooLong(to) || failed(failLink, links)) return false;
        return StdFileSystem::link(from, to);
    }
    bool exists(const std::string& path) override { return !tooLong(path) && StdFileSystem::exists(path); }

    bool failed(int fail, int& count) {
        // The count goes up only while a failure is set. Calls made before a test sets fail are
        // therefore not counted: with 3, the third call after that fails.
        if (!fail || ++count != fail) return false;
        errno = failErrno;
        return true;
    }
    bool tooLong(const std::string& path) {
        // A path of exactly maxPath characters is still accepted.
        if (!maxPath || path.size() <= maxPath) return false;
        errno = ENAMETOOLONG;
        return true;
    }

private:
    class Wrapped : public File {
    public:
        // Keeps a reference to the file system, whose counters are shared by its open files. The
        // file system must therefore outlive them.
        Wrapped(std::unique_ptr<File> f, FailingFileSystem& fs) : f_(std::move(f)), fs_(fs) {}
        int64_t read(void* b, size_t n) override {
            // A failed read reports half the bytes, for example 5 of 10, without filling the
            // buffer or moving the file position. For one byte it reports 0.
            if (fs_.failed(fs_.failRead, fs_.reads)) return n > 0 ? int64_t(n / 2) : 0;
            return f_->read(b, n);
        }
        bool write(const void* b, size_t n) override {
            // Looks ahead at the count without changing it, so that the partial write can come
            // first. failed() then counts the call and sets errno last, where the real write
            // cannot overwrite it. Of 10 bytes 5 reach the file; of a single byte, none.
            if (fs_.failWrite && fs_.writes + 1 == fs_.failWrite) {
                if (n > 1) f_->write(b, n / 2);  // a short write leaves part of the data
                fs_.failed(fs_.failWrite, fs_.writes);
                return false;
            }
            // Counts the writes that succeed, since failed() is called here just for the failing
            // one.
            if (fs_.failWrite) ++fs_.writes;
            return f_->write(b, n);
        }
        bool seek(int64_t o) override {
            if (fs_.failed(fs_.failSeek, fs_.seeks)) return false;
            return f_->seek(o);
        }
        // Shares the counter with seek, so failSeek counts both kinds together.
        bool seekEnd() override {
            if (fs_.failed(fs_.failSeek, fs_.seeks)) return false;
            return f_->seekEnd();
        }
        bool sync() override {
            if (fs_.failed(fs_.failSync, fs_.syncs)) return false;
            return f_->sync();
        }
        // This call and the three below go straight to the real file; no failure can be set for
        // them.
        int64_t tell() override { return f_->tell(); }
        int64_t size() override { return f_->size(); }
        bool truncate(int64_t l) override { return f_->truncate(l); }
        bool flush() override { return f_->flush(); }

    private:
        std::unique_ptr<File> f_;
        FailingFileSystem& fs_;
    };
    std::unique_ptr<File> wrap(std::unique_ptr<File> f) {
        // A file that could not be opened stays null, so callers see the same result as from the
        // real file system.
        if (!f) return nullptr;
        return std::make_unique<Wrapped>(std::move(f), *this);
    }
};

}  // namespace kh::test
