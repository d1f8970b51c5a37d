// A FileSystem held in memory, so that fuzzing touches no disk and leaves
// nothing behind, whatever way the process ends.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/port/errors.h"
#include "core/port/files.h"

namespace kh::fuzz {

// Maps each path to a shared byte vector. Open files hold the same vector, so a write through one
// is seen by the others, and an open file keeps its bytes after its path is removed, renamed or
// replaced.
class MemoryFileSystem : public FileSystem {
public:
    using Data = std::shared_ptr<std::vector<uint8_t>>;

    void put(const std::string& path, const uint8_t* data, size_t size) {
        files_[path] = std::make_shared<std::vector<uint8_t>>(data, data + size);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, data] : files_) out.push_back(name);
        return out;
    }
    // Null when there is no such file. The pointer does not own the bytes: it can dangle once the
    // path is removed or replaced by put or create.
    const std::vector<uint8_t>* get(const std::string& path) const {
        auto it = files_.find(path);
        return it == files_.end() ? nullptr : it->second.get();
    }

    std::unique_ptr<File> openRead(const std::string& path) override { return open(path); }
    // Unlike create, this does not make a missing file; the result is then null.
    std::unique_ptr<File> openReadWrite(const std::string& path) override { return open(path); }
    std::unique_ptr<File> create(const std::string& path) override {
        // A new vector rather than a cleared one, so files already open on this path keep the old
        // content.
        files_[path] = std::make_shared<std::vector<uint8_t>>();
        return open(path);
    }
    std::string createTempFile(const std::string& prefix) override {
        // The counter only goes up, so a name is not reused after its file is removed. With the
        // prefix "x" the first name is "/tmp/x1.tmp".
        std::string name = "/tmp/" + prefix + std::to_string(++temp_) + ".tmp";
        files_[name] = std::make_shared<std::vector<uint8_t>>();
        return name;
    }
    bool remove(const std::string& path) override { return files_.erase(path) > 0; }
    bool rename(const std::string& from, const std::string& to) override {
        auto it = files_.find(from);
        if (it == files_.end()) return false;
        // Holding the pointer keeps the bytes alive across the erase. An existing file at the
        // target path is replaced.
        Data d = it->second;
        files_.erase(it);
        files_[to] = d;
        return true;
    }
    bool exists(const std::string& path) override { return files_.count(path) > 0; }

private:
    class MemFile : public File {
    public:
        explicit MemFile(Data d) : d_(std::move(d)) {}
        int64_t read(void* buf, size_t n) override {
            // Besides ending the read, this keeps the subtraction below from wrapping when a seek
            // went past the end. With 10 bytes and the position at 8, a read of 5 returns 2.
            if (pos_ >= d_->size()) return 0;
            size_t k = std::min(n, d_->size() - pos_);
            std::memcpy(buf, d_->data() + pos_, k);
            pos_ += k;
            return int64_t(k);
        }
        bool write(const void* buf, size_t n) override {
            // Caps a file at 1 GiB, so that damaged input cannot use up memory; a refused write
            // changes neither content nor position.
            if (pos_ + n > (size_t(1) << 30)) return false;
            // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte
            // file make it 12 long, with bytes 4 to 9 zero.
            if (d_->size() < pos_ + n) d_->resize(pos_ + n);
            if (n) std::memcpy(d_->data() + pos_, buf, n);
            pos_ += n;
            return true;
        }
        bool seek(int64_t offset) override {
            if (offset < 0) return false;
            pos_ = size_t(offset);
            return true;
        }
        bool seekEnd() override {
            pos_ = d_->size();
            return true;
        }
        int64_t tell() override { return int64_t(pos_); }
        int64_t size() override { return int64_t(d_->size()); }
        bool truncate(int64_t length) override {
            d_->resize(size_t(length));
            // The position goes back to the start, so a caller that wants to append must seek
            // first.
            pos_ = 0;
            return true;
        }
        bool flush() override { return true; }

    private:
        Data d_;
        size_t pos_ = 0;
    };

    // Each call gives a new position at 0 over the shared bytes.
    std::unique_ptr<File> open(const std::string& path) {
        auto it = files_.find(path);
        if (it == files_.end()) return nullptr;
        return std::make_unique<MemFile>(it->second);
    }

    std::map<std::string, Data> files_;
    unsigned temp_ = 0;
};

// Counts the reports and keeps nothing.
class QuietErrors : public Errors {
public:
    // The code of the latest report; each new one overwrites it. FatalError returns to its caller,
    // so the run goes on after a report.
    int last = 0;
    void FatalError(int iCode, const char*, int, bool) override { last = iCode; }
};

}  // namespace kh::fuzz
