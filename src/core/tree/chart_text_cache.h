// The measured widths of each person's texts on the tree window, kept from
// one paint to the next so that a paint measures and formats only the
// persons it draws. A width is used again only while the texts it was
// measured from, the display-name settings, the date settings and the name
// font's metrics are the same; the window forgets everything (clear) when it
// makes new fonts.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/port/canvas.h"

namespace kh {

class ChartTextCache {
public:
    struct Widths {
        int name = 0, dates = 0, occupation = 0, user2 = 0, label = 0;
    };
    // What every width depends on besides the person's own texts.
    struct Setting {
        int iMiddleMode = 0;
        bool bShowId = false;
        int dateOrder = 0;
        std::string dateSeparator;
        std::array<int, 5> nameFont{};  // the name font's metrics
        int eqWidth = 0;
        bool operator==(const Setting&) const = default;
    };

    void clear() { people_.clear(); }
    // Starts a paint: forgets every width measured under another setting.
    void begin(const Collection& c, const Setting& s);
    // Id's widths if its texts are the same as when they were stored.
    const Widths* find(const Collection& c, int id) const;
    void store(const Collection& c, int id, const Widths& w);

private:
    // The fields the texts are made of.
    struct Source {
        NameField fore{}, middle{}, sur{}, occupation{}, user2{};
        DateValue birth = 0, baptism = 0, marriage = 0, divorce = 0, death = 0, burial = 0;
        bool buried = false;
        int16_t iId = 0;
        bool operator==(const Source&) const = default;
    };
    static Source sourceOf(const PersonTableEntry& e);
    struct Person {
        bool valid = false;
        Source source;
        Widths widths;
    };
    Setting setting_;
    std::vector<Person> people_;
};

}  // namespace kh
