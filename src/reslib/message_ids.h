// The string table's numbers by name, made from the one list of strings.
// FatalError codes, dialog titles and message texts all use these names.
#pragma once

namespace kh {

enum MessageId : int {
#define KH_STRING(id, name, text) name = id,
#include "reslib/string_list.inc"
#undef KH_STRING
};

}  // namespace kh
