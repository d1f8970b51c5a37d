// The person list dialog's modes: its caption and the persons it offers.
#pragma once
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

}  // namespace kh
