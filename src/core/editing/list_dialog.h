// The person list dialog's modes: its caption and the persons it offers.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/collection.h"

namespace kh {

enum ListMode : int {
    ListDelete = 1,
    ListDescendants = 2,
    ListFind = 3,
    ListPedigree = 4,
    ListRestore = 5,
};

// The caption's string number of a mode (0 for an unknown mode).
int listDlgCaption(int mode);

// The ids the dialog lists in a mode, in table order.
std::vector<int> listDlgPersons(const Collection& c, int mode);

// A person picked by typing into a list of (id, item text): a number alone
// ("8" or "(8)") is that person when listed; otherwise the first item whose
// text holds every typed word, in any case. 0 when none does.
int matchTypedPerson(const std::vector<std::pair<int, std::string>>& items, std::string_view typed);

}  // namespace kh
