/*
 * Finds a text by scanning a table built from the included list; the first entry with the id wins.
 */
#include "core/port/strings.h"

namespace kh {
namespace {
struct StringEntry {
    int id;
    const char* text;
};
const StringEntry kStrings[] = {
#define KH_STRING(id, name, text) {id, text},
#include "reslib/string_list.inc"
#undef KH_STRING
};
}  // namespace

std::string BuiltinStrings::get(int id) const {
    for (const StringEntry& e : kStrings)
        if (e.id == id) return e.text;
    return {};
}

}  // namespace kh
