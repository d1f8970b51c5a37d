/*
 * Checks that compareNames and nameSortsBefore put Windows-1252 names into the order of several
 * hand-written lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/util/collate.h"

namespace kh {
namespace {

// Windows-1252 names, each list in the order people look them up.
TEST(CompareNames, SortsAccentedLettersWithTheirBaseLetter) {
    const std::vector<std::vector<std::string>> orders = {
        {"\xE1"
         "balos",
         "Adams", "Eliot", "\xC9luard", "Evans", "Olsen", "\xD8stergaard", "Ozanne", "Zola"},
        {"Nu\xF1"
         "ez",
         "N\xFA\xF1"
         "ez",
         "N\xFA\xF1"
         "ez M\xFCller",
         "Nunn"},
        {"N\xFA\xF1"
         "ez, Ana",
         "N\xFA\xF1"
         "ez M\xFCller, Ana"},
        {"Strass",
         "Stra\xDF"
         "e",
         "Strasser"},
        {"Aebi",
         "\xC6"
         "bi",
         "Afton"},
        {"de la Cruz", "De la Cruz", "Delacroix"},
        {"Muller", "M\xFCller", "Mullins"},
    };
    for (const auto& order : orders) {
        // Each neighbouring pair is compared both ways round, so a result of 0 for names that
        // differ only in accent or case fails.
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_LT(compareNames(order[i], order[i + 1]), 0) << order[i] << " | " << order[i + 1];
            EXPECT_GT(compareNames(order[i + 1], order[i]), 0) << order[i + 1] << " | " << order[i];
        }
        // Starting from the reverse order makes the sort do real work: a stable sort would leave
        // names it takes for equal reversed, and the comparison with the list would show it.
        std::vector<std::string> shuffled(order.rbegin(), order.rend());
        std::stable_sort(shuffled.begin(), shuffled.end(), nameSortsBefore);
        EXPECT_EQ(shuffled, order);
    }
    EXPECT_EQ(compareNames("Br\xF6nte", "Br\xF6nte"), 0);
}

}  // namespace
}  // namespace kh
