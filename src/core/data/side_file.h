// The plain-text files beside a family file in which the tools remember what
// the user told them (findings that are not faults, persons who are not the
// same). They are never part of the family file; a missing or damaged one
// reads as empty.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/port/files.h"

namespace kh {

// The family file's path with its extension replaced by ext (".KCK" beside
// "C:\FAMILY.KDF" is "C:\FAMILY.KCK"; a name without one gets ext added).
std::string sideFilePath(const std::string& familyPath, std::string_view ext);

// The whole text, or nothing for a file that is missing, unreadable, over
// 16 MB or holding a NUL byte (not one of ours).
std::optional<std::string> readSideFile(FileSystem& files, const std::string& path);

// Replaces the file only once the new text is complete; false leaves the
// old file as it was. Nothing a file call throws escapes.
bool writeSideFile(FileSystem& files, const std::string& path, std::string_view text);

}  // namespace kh
