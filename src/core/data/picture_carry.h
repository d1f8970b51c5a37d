// A family's pictures are stored by bare name and looked for beside its
// data file first. When the family is saved into another folder, the
// pictures found where the family found them so far go with it, so that
// the stored names still find them in the next session.
#pragma once
#include <string>
#include <vector>

#include "core/data/collection.h"

namespace kh {

struct PictureCarry {
    std::vector<std::string> copied;     // names now beside the data file
    std::vector<std::string> different;  // a different file of that name is there already; left as it is
    std::vector<std::string> failed;     // found, but could not be copied
    std::vector<std::string> missing;    // found in none of the folders
};

// For the family picture (record 0) and each live person's picture: looks
// for the bare name in the folders (in order, as the program looks for
// pictures before the save) and copies the file into newFolder unless that
// is where it was found or an identical file is there. Never replaces a
// file in newFolder. Names found nowhere are left alone and listed in
// missing (the program reports them when a picture is shown).
PictureCarry carryPictures(Collection& c, const std::vector<std::string>& folders, const std::string& newFolder);

}  // namespace kh
