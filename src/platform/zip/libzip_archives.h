// The ZIP archives of the core's port, read and written with libzip.
#pragma once
#include "core/port/zip_archive.h"

namespace kh {

class LibzipArchives : public ZipArchives {
public:
    std::unique_ptr<ZipReader> open(File& file, std::string& why) override;
    std::unique_ptr<ZipWriter> create() override;
};

}  // namespace kh
