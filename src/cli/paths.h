// Paths as the commands hand them to the core: absolute, so that nothing the
// core derives from a path (the index file of an old data file, the backup
// name) depends on how the user wrote it.
#pragma once
#include <string>

namespace kh::cli {

// The path made absolute against the current directory, with "." and ".."
// steps resolved; bytes on Linux, the Windows code page on Windows.
std::string absolutePath(const std::string& path);

// True when both name the same file (or, for a file that does not exist
// yet, the same absolute path).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kh::cli
