// The program's version as it shows it: About box, page footers, the GEDCOM
// header and the CLI.
#pragma once

namespace kh {

inline constexpr char kVersion[] = "v1.4";

}  // namespace kh
