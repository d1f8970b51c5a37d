// Times the duplicate finder on generated 32 767-person families: one with
// 400 surnames, one where everybody has the same surname (the blocks are
// then split by forename initial alone), and one of 400 surnames whose
// persons have parents among those before them (the relatives' rounds then
// have work). Every tenth person is a second copy of the person before it.
//   build/native/bench/bench_duplicates
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/dates/date.h"
#include "core/duplicates/duplicates.h"
#include "core/port/memory_temp_files.h"
#include "core/port/std_files.h"

using namespace kh;

namespace {

// The order matters, because build takes the sex from the index: entries 0 to 11 (John to Richard)
// and 26 to 32 (Walter to Harold) are men, the others women. A name added or moved needs the
// ranges in build changed with it.
const char* kForenames[] = {"John",    "William",  "Thomas", "James",   "George", "Henry",     "Charles", "Joseph",
                            "Robert",  "Edward",   "Samuel", "Richard", "Mary",   "Elizabeth", "Sarah",   "Ann",
                            "Jane",    "Margaret", "Hannah", "Emma",    "Alice",  "Ellen",     "Martha",  "Harriet",
                            "Frances", "Isabella", "Walter", "Arthur",  "Albert", "Frederick", "Alfred",  "Ernest",
                            "Harold",  "Florence", "Edith",  "Ada",     "Annie",  "Clara",     "Louisa",  "Agnes"};

// Surnames made of two syllables, as different to the ear as real ones are.
std::string surname(unsigned n) {
    static const char* first[] = {"Ash",  "Brad", "Car", "Dun", "Ell", "Fair", "Gar",   "Hol", "Ing", "Kel",
                                  "Lang", "Mor",  "Nor", "Pen", "Rad", "Sum",  "Thorn", "Wal", "Yar", "Whit"};
    static const char* second[] = {"ford",  "ley",  "ton",   "wood", "by",    "ham",   "field",
                                   "worth", "well", "more",  "dale", "croft", "stone", "bridge",
                                   "wick",  "shaw", "hurst", "cott", "land",  "ridge"};
    // n % 20 picks the first syllable and n / 20 the second, so 0 to 399 give 400 different names
    // and 400 starts again: 0 is Ashford, 21 is Bradley.
    return std::string(first[n % 20]) + second[(n / 20) % 20];
}

void build(Collection& c, int surnames, bool parents, unsigned seed) {
    std::mt19937 rnd(seed);
    auto b = newRecordBuffer();
    std::vector<int> men, women;
    for (int id = 1; id <= kMaxPersonId; ++id) {
        // Id 1 is no copy, so the buffer is filled before a copy needs it. A copy writes what the
        // buffer still holds from id - 1: 20 gets the names, sex, birth and parents of 19.
        bool copy = id % 10 == 0;
        if (!copy) {
            b->clear();
            PersonRecord r(*b);
            int f = int(rnd() % (sizeof kForenames / sizeof *kForenames));
            bool man = f < 12 || (f >= 26 && f < 33);
            // The draw is made even when surnames is 1, so the first two shapes in main have the
            // same persons but for the surname.
            r.setSurname(surname(rnd() % unsigned(surnames)));
            r.setForename(kForenames[f]);
            r.setCSex(man ? 'M' : 'F');
            // The id joins men or women after its parents are drawn, so parents have lower ids and
            // nobody is their own parent. Copies join neither list and are not drawn as parents.
            if (parents && !men.empty() && !women.empty()) {
                r.setIFather(int16_t(men[rnd() % men.size()]));
                r.setIMother(int16_t(women[rnd() % women.size()]));
            }
            (man ? men : women).push_back(id);
            // Days stop at 28, which every month has. The year is drawn without regard to the
            // parents.
            r.setDate(Event::Birth, makeDate(1700 + int(rnd() % 250), 1 + int(rnd() % 12), 1 + int(rnd() % 28)));
            r.setPlace(Event::Birth, "Leeds");
            r.setWFlags(PF_BURIED | PF_PLACED);
        }
        PersonRecord(*b).setIId(int16_t(id));
        PersonRecord(*b).setLengthFromNotes(464);
        if (!writekdf(c, *b, id) || !settabid(c, *b, id, true)) std::exit(1);
        ++c.iPersons;
    }
}

}  // namespace

int main() {
    struct Shape {
        int surnames;
        bool parents;
    };
    // Each shape gets a collection of its own, built outside the timed part.
    for (Shape shape : {Shape{400, false}, Shape{1, false}, Shape{400, true}}) {
        const int surnames = shape.surnames;
        StdFileSystem disk;
        MemoryTempFileSystem files(disk);
        RecordingErrors errors;
        Collection c(files, errors);
        if (!initkdf(c, true)) return 1;
        build(c, surnames, shape.parents, 42);
        double best = 1e9;
        size_t found = 0;
        for (int run = 0; run < 3; ++run) {
            auto t0 = std::chrono::steady_clock::now();
            auto pairs = findDuplicates(c, kDefaultDuplicateThreshold);
            found = pairs.size();
            // The clock is read while pairs still exists, so freeing the result is not counted.
            best = std::min(best,
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::printf("findDuplicates, 32767 persons, %d surname%s%s: %.1f ms (best of 3), %zu pairs (goal < 1000 ms)\n",
                    surnames, surnames == 1 ? "" : "s", shape.parents ? ", with parents" : "", best, found);
    }
    return 0;
}
