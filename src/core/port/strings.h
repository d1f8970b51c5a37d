// The string table of the resource library, by number.
#pragma once
#include <string>

#include "reslib/message_ids.h"

namespace kh {

class Strings {
public:
    virtual ~Strings() = default;
    // The text of string id, or "" when the table has none.
    virtual std::string get(int id) const = 0;
};

// The table compiled into the program from the same list as the resource
// library's STRINGTABLE (src/reslib/string_list.inc).
class BuiltinStrings : public Strings {
public:
    std::string get(int id) const override;
};

}  // namespace kh
