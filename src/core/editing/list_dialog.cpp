/*
 * Picks the persons the list dialog offers in each mode, and finds the one meant when the user
 * types instead of choosing. The listing works on the person table alone, and an unknown mode
 * gives caption 0 and an empty list. The typed search works on finished item texts, so it can find
 * no one the caller did not put in the list.
 */
#include "core/editing/list_dialog.h"

#include "core/util/text.h"

namespace kh {

int listDlgCaption(int mode) {
    switch (mode) {
        case ListDelete: return IDS_DELETEPERSON;
        case ListDescendants: return IDS_DESCENDANTSTITLE;
        case ListFind: return IDS_FINDPERSON;
        case ListPedigree: return IDS_PEDIGREETITLE;
        case ListRestore: return IDS_RESTOREPERSON;
        default: return 0;
    }
}

std::vector<int> listDlgPersons(const Collection& c, int mode) {
    std::vector<int> out;
    // Delete mode: who is named as husband, mother or father by a live entry.
    std::vector<bool> named;
    if (mode == ListDelete) {
        // Ids start at 1 and index the vector directly, hence the extra element for the unused 0.
        named.assign(size_t(c.iMaxId) + 1, false);
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (e.deleted()) continue;
            for (int id : {int(e.iHusband), int(e.iMother), int(e.iFather)})
                if (c.validId(id)) named[size_t(id)] = true;
        }
    }
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        bool listed = false;
        switch (mode) {
            case ListDelete:
                // A live person qualifies when no link leads either way: no marriage, no parents,
                // and no live entry naming them. Links held by deleted entries do not count.
                listed = !e.deleted() && e.iWifeSlot <= 0 && e.iMother <= 0 && e.iFather <= 0 && !named[size_t(i)];
                break;
            case ListDescendants:
            case ListPedigree: listed = !e.deleted(); break;
            case ListFind: listed = !e.deleted() && e.placed(); break;
            // A deleted entry without a surname has nothing to show in the list, so it is passed
            // over.
            case ListRestore: listed = e.deleted() && e.szSurname[0] != 0; break;
            default: break;
        }
        if (listed) out.push_back(i);
    }
    return out;
}

namespace {

// Windows-1252 letters in lower case: ASCII and the accented capitals.
std::string folded(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        unsigned char u = static_cast<unsigned char>(ch);
        // In Windows-1252 the capitals C0 to DE lie 32 below their small letters, as in ASCII. D7
        // is the multiplication sign in the middle of that range and must stay unchanged.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) ch = char(u + 32);
    }
    return out;
}

}  // namespace

int matchTypedPerson(const std::vector<std::pair<int, std::string>>& items, std::string_view typed) {
    std::string t = folded(typed);
    std::vector<std::string> words;
    for (size_t at = 0; at < t.size();) {
        size_t end = t.find(' ', at);
        if (end == std::string::npos) end = t.size();
        if (end > at) words.push_back(t.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty()) return 0;
    std::string number = words.size() == 1 ? words[0] : "";
    // The length test leaves "()" alone; "(8)" has three characters and becomes "8".
    if (number.size() > 2 && number.front() == '(' && number.back() == ')')
        number = number.substr(1, number.size() - 2);
    if (allDigits(number)) {
        // Digits are compared as text, so "08" does not find person 8. A number that is not listed
        // ends the search with 0 instead of going on to the item texts, where "1850" could match
        // somebody's birth year.
        for (const auto& [id, text] : items)
            if (std::to_string(id) == number) return id;
        return 0;
    }
    for (const auto& [id, text] : items) {
        std::string f = folded(text);
        bool all = true;
        // Words may stand in any order and may be parts of words: "jo smi" finds "Smith, John
        // (12)". The first such item in list order wins.
        for (const std::string& w : words) all = all && f.find(w) != std::string::npos;
        if (all) return id;
    }
    return 0;
}

}  // namespace kh
