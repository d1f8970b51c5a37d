// Typed and GEDCOM dates from arbitrary text under any date settings: no
// crash, every accepted typed date is a valid value whose numeric text
// reads back to it, and every GEDCOM value can be shown in every style.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/dates/date.h"

using namespace kh;

namespace {

void writeSeeds(const char* dir) {
    const char* seeds[] = {"5/3/1850", "3/1850",  "1850",   "?/3/1850",  "aft 1850",   "AFT  1850", "bef 850",
                           "c 1850",   "Q1 1850", "q4 850", "29/2/1600", "5 MAR 1850", "ABT 1850",  "5 ___ 1850"};
    int i = 0;
    for (const char* s : seeds) {
        std::string path = std::string(dir) + "/seed" + std::to_string(i++);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fputc(1, f);  // day-month-year with "/"
            std::fputc('/', f);
            std::fputs(s, f);
            std::fclose(f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool seeded = [] {
        if (const char* dir = std::getenv("KH_WRITE_SEEDS")) writeSeeds(dir);
        return true;
    }();
    (void)seeded;
    if (size < 2) return 0;
    // The first two bytes are the Windows settings, which may hold anything:
    // the order (any small number) and the separator (any character, or none
    // for a zero byte); the rest is the text.
    FixedDateSettings settings(int8_t(data[0]), data[1] ? std::string(1, char(data[1])) : std::string());
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const CivilDate now{2024, 2, 29};
    BuiltinStrings strings;

    DateValue v = ParseDate(text, settings, &now);
    if (v != 0) {
        int code = dateDay(v), month = dateMonth(v), year = dateYear(v);
        bool qualified = code == DateAfter || code == DateBefore || code == DateCirca;
        bool valid = year >= 100 && year <= now.year &&
                     (qualified             ? month == 0
                      : code == DateQuarter ? month >= 1 && month <= 4
                                            : month <= 12 && code <= 31 && (code == 0 || month != 0));
        if (!valid) std::abort();
        if (ParseDate(FormatDate(v, Numeric, settings, strings), settings, &now) != v) std::abort();
    }

    DateValue g = ParseGedcomDate(text);
    if (datePresent(g))
        for (int style = LongMonth; style <= Gedcom; ++style) FormatDate(g, DateStyle(style), settings, strings);
    return 0;
}
