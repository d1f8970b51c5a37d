// Hostile GEDCOM files of a given size, one shape each: the inputs on which
// an import that is not linear in the file's size shows it. Header only: the
// shapes benchmark and the import's tests build the same files.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kh::shapes {

// One entry of the list. The name is also the -s argument and the file name that the benchmark
// writes, so it must be unique and fit for a file name.
struct GedcomShape {
    const char* name;
    const char* what;
    // A file of at least `bytes` bytes.
    std::function<std::string(size_t bytes)> make;
};

namespace detail {

// Leaves the file open: the trailer comes from fill, or from the shape itself where it does not
// use fill.
inline std::string head() { return "0 HEAD\n1 SOUR SHAPES\n1 CHAR ASCII\n"; }
// Ends inside the person's record, so level 1 lines appended after it belong to that person.
// Surnames repeat after 97 persons: 1 and 98 are both Smith1.
inline std::string indi(int i, const char* sex = "M") {
    return "0 @I" + std::to_string(i) + "@ INDI\n1 NAME John /Smith" + std::to_string(i % 97) + "/\n1 SEX " + sex +
           "\n";
}
// Lines made by line(k) until the file holds `bytes`, between start and the trailer.
inline std::string fill(std::string s, size_t bytes, const std::function<std::string(int)>& line,
                        const std::string& tail = "") {
    // k counts from 1. Whole pieces are added, so the text can pass the size by up to one piece,
    // and a start that is long enough gets none. line must not return an empty string, or the loop
    // would not end.
    for (int k = 1; s.size() + tail.size() < bytes; ++k) s += line(k);
    return s + tail + "0 TRLR\n";
}

}  // namespace detail

inline const std::vector<GedcomShape>& gedcomShapes() {
    using namespace detail;
    // Built once, at the first call; later calls return the same list.
    static const std::vector<GedcomShape> list =
        {
            {"plain", "persons of ordinary size with a family for each four",
             [](size_t n) {
        return fill(head(), n, [](int k) {
            std::string s =
                indi(k, k % 2 ? "M" : "F") +
                "1 BIRT\n2 DATE 4 MAR 1850\n2 PLAC Leeds\n1 OCCU Weaver\n1 NOTE A short note\n2 CONT on two lines\n";
            // The family closes a group of four: k = 4 makes 1 the husband, 2 the wife and 3 the
            // child, while 4 stays outside. Odd ids are men, which fits the roles.
            if (k % 4 == 0)
                s += "0 @F" + std::to_string(k) + "@ FAM\n1 HUSB @I" + std::to_string(k - 3) + "@\n1 WIFE @I" +
                     std::to_string(k - 2) + "@\n1 CHIL @I" + std::to_string(k - 1) + "@\n";
            return s;
        });
             }},
            {"one-line", "the whole file one line without a line end",
             [](size_t n) { return head() + "0 @I1@ INDI\n1 NOTE " + std::string(n, 'x'); }},
            {"long-lines", "note lines of 100 000 characters",
             [](size_t n) {
        // Each piece is 100 008 bytes, so a file of 1 MB holds 11 such lines.
        return fill(head() + indi(1), n, [](int) { return "1 NOTE " + std::string(100000, 'y') + "\n"; });
             }},
                                          {"deep-levels", "lines at levels 1 to 99 under each person",
                                           [](size_t n) {
        return fill(head(), n, [](int k) {
            std::string s = indi(k);
            // Each line is one level below the line before it, so all 99 are nested; the next
            // person's level 0 closes them together.
            for (int l = 1; l < 100; ++l) s += std::to_string(l) + " _DEEP level " + std::to_string(l) + "\n";
            return s;
        });
                                           }},
        {"conc-cont", "one note of one person continued by CONC and CONT lines",
         [](size_t n) {
        return fill(head() + indi(1) + "1 NOTE start\n", n,
                    [](int k) { return std::string(k % 2 ? "2 CONC" : "2 CONT") + " more text of the note\n"; });
         }},
        {"huge-note-record", "one NOTE record of the whole file, one person pointing to it",
         [](size_t n) {
        // The continuations are at level 1 here, not 2 as in conc-cont, because the note is itself
        // a level 0 record.
        return fill(head() + indi(1) + "1 NOTE @N1@\n0 @N1@ NOTE start\n", n,
                    [](int k) { return std::string(k % 2 ? "1 CONC" : "1 CONT") + " more text of the note\n"; });
         }},
        {"note-refs-person", "half the file one NOTE record, one person pointing to it on every line",
         [](size_t n) {
        // The note takes one half and the 12-byte pointers the other. At 1 MB that is about 43 000
        // pointers to half a megabyte of text: copying the note for each would move over 20 GB.
        std::string s = head() + "0 @N1@ NOTE x\n";
        while (s.size() < n / 2) s += "1 CONC " + std::string(200, 'z') + "\n";
        return fill(s + indi(1), n, [](int) { return "1 NOTE @N1@\n"; });
         }},
        {"note-refs-persons", "half the file one NOTE record, every person pointing to it",
         [](size_t n) {
        std::string s = head() + "0 @N1@ NOTE x\n";
        while (s.size() < n / 2) s += "1 CONC " + std::string(200, 'z') + "\n";
        return fill(s, n, [](int k) {
            // The long occupation makes a person about 135 bytes, so 1 MB has fewer than 4000
            // persons pointing to the note.
            return "0 @I" + std::to_string(k) + "@ INDI\n1 NOTE @N1@\n1 OCCU " + std::string(100, 'o') + "\n";
        });
         }},
        {"note-refs-blank", "half the file one NOTE record of blanks, one person pointing to it on every line",
         [](size_t n) {
        // After the x the text is runs of 200 blanks with line breaks between them, long stretches
        // for any step that strips or skips blanks.
        std::string s = head() + "0 @N1@ NOTE x\n";
        while (s.size() < n / 2) s += "1 CONC " + std::string(200, ' ') + "\n1 CONT\n";
        return fill(s + indi(1), n, [](int) { return "1 NOTE @N1@\n"; });
         }},
        {"note-refs-family", "half the file one NOTE record, one family pointing to it on every line",
         [](size_t n) {
        std::string s = head() + "0 @N1@ NOTE x\n";
        while (s.size() < n / 2) s += "1 CONC " + std::string(200, 'z') + "\n";
        // The family record comes last, so the pointers that follow belong to it and not to a
        // person.
        return fill(s + indi(1) + indi(2, "F") + "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n", n,
                    [](int) { return "1 NOTE @N1@\n"; });
         }},
        {"many-fams", "one man the husband of every family, each with a wife of its own",
         [](size_t n) {
        return fill(head() + indi(1) + "1 FAMS @F1@\n", n, [](int k) {
            // Family k has person k + 1 as the wife: F1 has I2, F2 has I3. The man's own record
            // names just F1; the other families reach him through their HUSB lines.
            return indi(k + 1, "F") + "1 FAMS @F" + std::to_string(k) + "@\n0 @F" + std::to_string(k) +
                   "@ FAM\n1 HUSB @I1@\n1 WIFE @I" + std::to_string(k + 1) +
                   "@\n1 MARR\n2 DATE 1 JAN 1900\n2 PLAC Leeds\n";
        });
         }},
        {"same-couple", "thousands of families of the same husband and wife",
         [](size_t n) {
        return fill(head() + indi(1) + indi(2, "F"), n, [](int k) {
            return "0 @F" + std::to_string(k) + "@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1 JAN 1900\n";
        });
         }},
        {"many-children", "one family with every person its child",
         [](size_t n) {
        std::string persons = head() + indi(1) + indi(2, "F"), fam = "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n";
        // Persons and family grow side by side, because each child adds a line to both and the
        // family must follow as one record. The cap keeps the ids below the limit of 32 767
        // persons; it is reached at a little over 2 MB, and larger sizes give the same file.
        for (int k = 3; persons.size() + fam.size() < n && k <= 32000; ++k) {
            persons += indi(k) + "1 FAMC @F1@\n";
            fam += "1 CHIL @I" + std::to_string(k) + "@\n";
        }
        return persons + fam + "0 TRLR\n";
         }},
        {"same-child", "one family listing one child on every line",
         [](size_t n) {
        return fill(head() + indi(1) + indi(2, "F") + indi(3) + "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n", n,
                    [](int) { return "1 CHIL @I3@\n"; });
         }},
        {"child-of-all", "every family listing the same children, each child naming every family",
         [](size_t n) {
        std::string s = head();
        for (int c = 1; c <= 50; ++c) {
            s += indi(c);
            // The 50 children name F1 to F200 whatever the size, about 290 KB of text. A smaller
            // size therefore gets no families at all, and families after F200 are linked from
            // their own side alone.
            for (int f = 1; f <= 200; ++f) s += "1 FAMC @F" + std::to_string(f) + "@\n2 PEDI adopted\n";
        }
        return fill(s, n, [](int k) {
            // The couples' ids start at 1002 and 1003, clear of the children's 1 to 50.
            std::string f = indi(1000 + 2 * k) + indi(1001 + 2 * k, "F") + "0 @F" + std::to_string(k) +
                            "@ FAM\n1 HUSB @I" + std::to_string(1000 + 2 * k) + "@\n1 WIFE @I" +
                            std::to_string(1001 + 2 * k) + "@\n";
            for (int c = 1; c <= 50; ++c) f += "1 CHIL @I" + std::to_string(c) + "@\n";
            return f;
        });
         }},
        {"many-marriages", "one family with a marriage and a divorce on every few lines",
         [](size_t n) {
        return fill(head() + indi(1) + indi(2, "F") + "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n", n, [](int k) {
            // Odd k is a marriage, even k a divorce: 1801 married, 1802 divorced, and so on to
            // 1999, then again from 1800.
            return std::string(k % 2 ? "1 MARR" : "1 DIV") + "\n2 DATE 3 MAR " + std::to_string(1800 + k % 200) +
                   "\n2 PLAC Church\n";
        });
         }},
        {"dates", "long and broken dates on every event",
         [](size_t n) {
        return fill(head(), n, [](int k) {
            std::string d = "BET @#DJULIAN@ 01 JAN 1700 AND ";
            // Adds 133 dates that do not exist and 67 calendar escapes, which makes a value of
            // about 2500 characters; each piece carries it three times, for birth, death and
            // marriage.
            for (int w = 0; w < 200; ++w) d += w % 3 ? "31 FEB 1800 " : "@#DGREGORIAN@ ";
            return indi(k) + "1 BIRT\n2 DATE " + d + "\n1 DEAT\n2 DATE " + d + "\n0 @F" + std::to_string(k) +
                   "@ FAM\n1 HUSB @I" + std::to_string(k) + "@\n1 MARR\n2 DATE " + d + "\n";
        });
         }},
        {"header-notes", "a header of notes and their continuations",
         [](size_t n) {
        // The person is passed as the tail, to follow the last header line; placed in the start
        // text, it would take the continuations away from the header.
        return fill(
            "0 HEAD\n1 SOUR SHAPES\n1 NOTE start\n", n,
            [](int k) { return std::string(k % 2 ? "2 CONC" : "2 CONT") + " more of the header's note\n"; }, indi(1));
         }},
        {"long-ids", "persons with identifiers of 255 characters pointing to each other",
         [](size_t n) {
        // 250 equal letters and five digits make 255 characters, so two ids differ only at their
        // very end and a comparison has to read that far.
        auto id = [](int k) { return std::string(250, 'I') + std::to_string(10000 + k); };
        return fill(head(), n, [&](int k) {
            // Neighbours name each other: 2 has 1 as father and 1 has 2 as mother, so the parent
            // links run in circles. The first father and the last mother point to ids that no
            // record has.
            return "0 @" + id(k) + "@ INDI\n1 FATH @" + id(k - 1) + "@\n1 MOTH @" + id(k + 1) + "@\n";
        });
         }},
        {"duplicate-ids", "every person under the same identifier",
         [](size_t n) {
        return fill(head(), n, [](int) {
            std::string s = "0 @I1@ INDI\n";
            // Every record also names its own identifier as father, ten times over.
            for (int k = 0; k < 10; ++k) s += "1 FATH @I1@\n";
            return s;
        });
         }},
        };
    return list;
}

}  // namespace kh::shapes
