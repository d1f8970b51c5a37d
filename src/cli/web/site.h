// The family as a static web site: an index with the surnames A-Z, a page
// per surname and per person, the chart, and a search page that works from
// a folder without a network. Pages are UTF-8 HTML5 with one style sheet;
// file names follow the person ids and the surnames, so a new run replaces
// the pages in place.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/collection.h"

namespace kh::cli::web {

struct SiteOptions {
    std::string title;  // "" takes the family record's name
    bool bUser1On = true, bUser2On = true;
    std::string szUser1Label, szUser2Label;  // "" shows "User 1" / "User 2"
    // The chart as an SVG document and the chart point at its top left; ""
    // for no chart page.
    std::string chartSvg;
    int chartLeft = 0, chartTop = 0;
    // Said on every page when living persons are hidden ("" for none).
    std::string livingNote;
};

// Writes one file of the site (a path relative to its folder, "/"
// separated); false when it could not be written.
using WriteFile = std::function<bool(const std::string& path, const std::string& bytes)>;
// A record's picture name as PNG bytes; nullopt when it cannot be read.
using PictureToPng = std::function<std::optional<std::string>(const std::string& name)>;
// Called after every page of a person: done, total.
using Progress = std::function<void(int, int)>;

// Writes the whole site; false after the first file that failed (error
// says which) or a failed read of the record store.
bool writeSite(Collection& c, const SiteOptions& options, const WriteFile& write, const PictureToPng& picture,
               const Progress& progress, std::string& error);

// The file name of a person's page and of a surname's page.
std::string personPage(int id);
std::string surnamePage(const std::string& surname);
// A Windows-1252 text folded for sorting and searching: accents dropped,
// letters in lower case ("Éluard" and "Eluard" both "eluard").
std::string foldText(const std::string& ansi);

}  // namespace kh::cli::web
