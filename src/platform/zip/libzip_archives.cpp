/*
 * Reads and builds ZIP archives with libzip behind the port's reader and writer interfaces. For
 * reading, libzip calls back into an open File, the entries are listed once at opening, and a
 * chosen entry is then unpacked in chunks into another File. For writing, start opens an archive
 * over a memory buffer, add queues entries, and finish closes the archive into that buffer before
 * copying it out. The File given for reading is borrowed and must outlive the reader.
 */
#include "platform/zip/libzip_archives.h"

#include <zip.h>

#include <cstring>

namespace kh {
namespace {

// libzip reads the archive through the Files port: a source over an open
// File, so that no path goes through the library's own file access (which
// takes names as UTF-8 on Windows).
struct FileSource {
    File& file;
    int64_t length = 0;
    zip_error_t error{};

    // Serves libzip's requests from the File behind user. A failure returns -1 and leaves its code
    // in s.error, which libzip fetches afterwards with ZIP_SOURCE_ERROR.
    static zip_int64_t callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto& s = *static_cast<FileSource*>(user);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                if (!s.file.seek(0)) return fail(s, ZIP_ER_SEEK);
                return 0;
            case ZIP_SOURCE_READ: {
                int64_t n = s.file.read(data, size_t(len));
                return n < 0 ? fail(s, ZIP_ER_READ) : n;
            }
            case ZIP_SOURCE_CLOSE: return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s.error);
                if (!st) return -1;
                zip_stat_init(st);
                st->size = zip_uint64_t(s.length);
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&s.error, data, len);
            // Nothing is released here: the File belongs to the caller, and the FileSource is a
            // member of its LibzipReader.
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_SEEK: {
                // data carries an offset and its origin, which the helper turns into an absolute
                // position within the length. With tell() at 100, an offset of 20 from the current
                // position gives 120.
                zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(s.file.tell()), zip_uint64_t(s.length),
                                                                data, len, &s.error);
                if (at < 0) return -1;
                return s.file.seek(at) ? 0 : fail(s, ZIP_ER_SEEK);
            }
            case ZIP_SOURCE_TELL: return s.file.tell();
            case ZIP_SOURCE_SUPPORTS:
                // The list holds no write commands, so libzip treats the source as read-only; -1
                // ends the list.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default: return fail(s, ZIP_ER_OPNOTSUPP);
        }
    }
    static zip_int64_t fail(FileSource& s, int code) {
        zip_error_set(&s.error, code, 0);
        return -1;
    }
};

// The file type bits of a Unix mode, in octal: a link's 0120777 masked with 0170000 leaves
// 0120000, a plain file's 0100644 leaves 0100000.
constexpr uint32_t kUnixTypeMask = 0170000, kUnixSymlink = 0120000;

class LibzipReader : public ZipReader {
public:
    LibzipReader(File& file) : source_{file, file.size()} { zip_error_init(&source_.error); }
    ~LibzipReader() override {
        // The archive goes first, because discarding it releases the source, which calls back into
        // source_ while its error must still be usable.
        if (za_) zip_discard(za_);
        zip_error_fini(&source_.error);
    }

    bool open(std::string& why) {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src =
            source_.length < 0 ? nullptr : zip_source_function_create(FileSource::callback, &source_, &err);
        if (src) {
            za_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
            // A successful open hands the source to the archive; after a failed one it is still
            // ours to free.
            if (!za_) zip_source_free(src);
        }
        // The message is copied into why before zip_error_fini releases the text that err may own.
        if (!za_)
            why = source_.length < 0                          ? "its size cannot be read"
                  : zip_error_code_zip(&err) == ZIP_ER_EXISTS ? "it names an entry twice"
                                                              : zip_error_strerror(&err);
        zip_error_fini(&err);
        return za_ && list(why);
    }

    const std::vector<ZipEntry>& entries() const override { return entries_; }

    // Unpacks entry i in chunks of at most 64 KB, counting the bytes that really come out rather
    // than relying on the size the archive states. The limit is tested before each write: with a
    // limit of 100000, a chunk of 65536 is written, and a second that brings the total to 131072
    // ends in TooLarge unwritten. An entry of exactly the limit passes. On failure, out keeps the
    // chunks already written.
    ZipRead read(size_t i, File& out, uint64_t limit) override {
        zip_file_t* f = zip_fopen_index(za_, i, 0);
        if (!f) return ZipRead::Damaged;
        ZipRead result = ZipRead::Ok;
        std::vector<uint8_t> buf(64 * 1024);
        uint64_t total = 0;
        for (;;) {
            zip_int64_t n = zip_fread(f, buf.data(), buf.size());
            if (n < 0) {
                result = ZipRead::Damaged;
                break;
            }
            if (n == 0) break;
            total += uint64_t(n);
            if (total > limit) {
                result = ZipRead::TooLarge;
                break;
            }
            if (!out.write(buf.data(), size_t(n))) {
                result = ZipRead::WriteFailed;
                break;
            }
        }
        // Closing can still report an error in the entry's data, but it must not replace an
        // earlier, more specific result.
        if (zip_fclose(f) != 0 && result == ZipRead::Ok) result = ZipRead::Damaged;
        return result;
    }

private:
    // Fills entries_ in archive order, so that an entry's position there is the index read takes.
    // A size the archive does not state is listed as 0.
    bool list(std::string& why) {
        zip_int64_t n = zip_get_num_entries(za_, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            if (zip_stat_index(za_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
                zip_file_get_external_attributes(za_, zip_uint64_t(i), 0, &opsys, &attributes) != 0) {
                why = zip_strerror(za_);
                return false;
            }
            ZipEntry e;
            e.name = st.name;
            e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
            e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
            // The Unix mode sits in the upper 16 bits of the attributes, and only when the entry
            // was made on Unix.
            e.symlink = opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixSymlink;
            entries_.push_back(std::move(e));
        }
        return true;
    }

    FileSource source_;
    zip_t* za_ = nullptr;
    std::vector<ZipEntry> entries_;
};

// Built in memory and copied to the file once complete: an archive of a
// family and its pictures is small beside the memory of today's machines.
class LibzipWriter : public ZipWriter {
public:
    ~LibzipWriter() override {
        if (za_) zip_discard(za_);
        // Drops the reference kept in start, or the original one when opening the archive failed
        // there.
        if (src_) zip_source_free(src_);
    }

    bool start() {
        src_ = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        if (!src_) return false;
        za_ = zip_open_from_source(src_, ZIP_TRUNCATE, nullptr);
        if (!za_) return false;
        zip_source_keep(src_);  // outlives the archive, which is closed into it
        return true;
    }

    // libzip does not copy the bytes but reads them when the archive is closed, so they are parked
    // in data_ until then. Growth of data_ moves the inner vectors without moving their contents,
    // which keeps earlier pointers valid. A name already in the archive is refused.
    bool add(const std::string& name, std::vector<uint8_t> bytes, bool deflate) override {
        if (!za_) return false;
        data_.push_back(std::move(bytes));
        const std::vector<uint8_t>& d = data_.back();
        zip_source_t* s = zip_source_buffer(za_, d.data(), d.size(), 0);
        if (!s) return false;
        zip_int64_t i = zip_file_add(za_, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            // The archive takes over the source only when the entry was added.
            zip_source_free(s);
            return false;
        }
        return zip_set_file_compression(za_, zip_uint64_t(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0;
    }

    bool finish(File& out) override {
        if (!za_) return false;
        int closed = zip_close(za_);
        // A failed close leaves the archive open, so za_ stays set for the destructor to discard.
        if (closed != 0) return false;
        // zip_close has freed the archive; the null also makes later calls of add and finish
        // return false.
        za_ = nullptr;
        data_.clear();
        if (zip_source_open(src_) != 0) return false;
        std::vector<uint8_t> buf(64 * 1024);
        bool ok = true;
        for (;;) {
            zip_int64_t n = zip_source_read(src_, buf.data(), buf.size());
            if (n < 0) ok = false;
            if (n <= 0) break;
            if (!out.write(buf.data(), size_t(n))) {
                ok = false;
                break;
            }
        }
        zip_source_close(src_);
        return ok;
    }

private:
    zip_source_t* src_ = nullptr;
    zip_t* za_ = nullptr;
    std::vector<std::vector<uint8_t>> data_;
};

}  // namespace

std::unique_ptr<ZipReader> LibzipArchives::open(File& file, std::string& why) {
    auto r = std::make_unique<LibzipReader>(file);
    if (!r->open(why)) return nullptr;
    return r;
}

std::unique_ptr<ZipWriter> LibzipArchives::create() {
    auto w = std::make_unique<LibzipWriter>();
    if (!w->start()) return nullptr;
    return w;
}

}  // namespace kh
