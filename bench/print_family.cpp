// Writes the family of the print benchmark: 32 767 persons in a full
// pedigree (person i's parents are 2i and 2i + 1, married to each other),
// each with dates, places, an occupation and a line of notes, laid out on
// the chart in generation rows.
//   build/native/bench/bench_print_family OUT.kdf [SURNAME]
// Every surname starts with SURNAME (default "Surname"), so that a printed
// report can be told from another family's.
#include <cstdio>
#include <string>

#include "core/data/data_file.h"
#include "core/port/std_files.h"

using namespace kh;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: bench_print_family OUT.kdf [SURNAME]\n", stderr);
        return 2;
    }
    constexpr int kPersons = 32767;
    const std::string stem = argc > 2 ? argv[2] : "Surname";
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    DataFileState st;
    setDefaultFonts(st);
    if (!initkdf(c, true)) return 1;
    auto b = newRecordBuffer();
    for (int id = 1; id <= kPersons; ++id) {
        b->clear();
        PersonRecord r(*b);
        int gen = 0;
        while ((2 << gen) <= id) ++gen;  // generation of id: 0 for 1, 1 for 2..3, ...
        int inRow = id - (1 << gen);
        r.setIId(int16_t(id));
        r.setWFlags(PF_BURIED | PF_PLACED);
        r.setIPosX(int16_t(inRow * 260 % 30000));
        r.setIPosY(int16_t((gen * 8 + inRow * 260 / 30000) * 90 % 30000));
        bool man = id % 2 == 0 || id == 1;
        r.setCSex(man ? 'M' : 'F');
        if (2 * id + 1 <= kPersons) {
            r.setIFather(int16_t(2 * id));
            r.setIMother(int16_t(2 * id + 1));
        }
        // A couple: the wife names her husband and her place among his
        // wives, the husband counts his one wife.
        if (!man) {
            r.setIHusband(int16_t(id - 1));
            r.setIWifeSlot(1);
            r.setDate(Event::Marriage, (uint32_t(1900 - 25 * gen) << 16) | (6u << 8) | 12u);
        } else if (id > 1 && id + 1 <= kPersons) {
            r.setIWifeSlot(1);
        }
        r.setSurname(stem + std::to_string(id % 977));
        r.setForename("Forename" + std::to_string(id % 101));
        r.setOccupation("Weaver and clothier");
        r.setDate(Event::Birth,
                  (uint32_t(1880 - 25 * gen) << 16) | (uint32_t(1 + id % 12) << 8) | uint32_t(1 + id % 28));
        r.setPlace(Event::Birth, "Leeds");
        r.setDate(Event::Death,
                  (uint32_t(1940 - 25 * gen) << 16) | (uint32_t(1 + id % 12) << 8) | uint32_t(1 + id % 27));
        r.setPlace(Event::Death, "Halifax");
        r.setNotes("Lived at Mill Lane and worked at the mill for most of a long life.");
        r.setLengthFromNotes(464);
        if (!writekdf(c, *b, id) || !settabid(c, *b, id, true)) return 1;
        ++c.iPersons;
    }
    b->clear();
    FamilyRecord f(*b);
    f.setFamily("The benchmark family");
    f.setLengthFromNotes(147);
    if (!writekdf(c, *b, 0) || savekdf(c, argv[1], st, false) != 1) {
        std::fprintf(stderr, "bench_print_family: cannot write %s (error %d)\n", argv[1], errors.lastCode());
        return 1;
    }
    return 0;
}
