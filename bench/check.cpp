// The family check over a 32 767-person family: a full pedigree (person i's
// parents are 2i and 2i + 1, married to each other), each generation about
// 28 years before the one below, every fifth date "about", a stored age at
// death in every record, and a few planted faults. The work file is a real
// temporary file, as in the program. Prints the time of the whole check
// and the findings by rule.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/check/check.h"
#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"

using namespace kh;

int main() {
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    if (!initkdf(c, true)) return 1;
    const int n = kMaxPersonId;
    auto rec = newRecordBuffer();
    for (int i = 1; i <= n; ++i) {
        int depth = 0;
        for (int k = i; k > 1; k >>= 1) ++depth;
        const int born = 1990 - 28 * depth + i % 5, lived = 55 + i % 30;
        rec->bytes.fill(0);
        PersonRecord r(*rec);
        r.setIId(int16_t(i));
        r.setForename((i % 2 ? "Anna" : "Carl") + std::to_string(i));
        r.setSurname("Family");
        r.setCSex(i == 1 || i % 2 == 0 ? 'M' : 'F');
        r.setWFlags(PF_BURIED | PF_PLACED);
        r.setDate(Event::Birth, i % 5 ? makeDate(born, 1 + i % 12, 1 + i % 28) : makeDate(born, 0, DateCirca));
        r.setDate(Event::Baptism, makeDate(born, 0, 0));
        if (born + lived < 2020) {
            r.setDate(Event::Death, makeDate(born + lived, 1 + i % 12, 1));
            r.setDate(Event::Burial, makeDate(born + lived, 0, 0));
            r.setWAge(uint16_t(i % 97 ? lived : lived + 7));  // a few disagree
        }
        if (2 * i + 1 <= n) {
            r.setIFather(int16_t(2 * i));
            r.setIMother(int16_t(2 * i + 1));
        }
        if (i > 1 && i % 2 == 1) {
            r.setIHusband(int16_t(i - 1));
            r.setIWifeSlot(1);
            r.setDate(Event::Marriage, makeDate(born + 22, 0, 0));
        } else if (i > 1 && i + 1 <= n) {
            r.setIWifeSlot(1);
        }
        if (i % 4099 == 0) r.setSurname(""), r.setForename("");  // no name
        r.setLengthFromNotes(464);
        if (!writekdf(c, *rec, i) || !settabid(c, *rec, i, true)) return 1;
    }
    c.iPersons = int16_t(n);

    const CheckRules rules;
    const CivilDate today{2026, 12, 25};
    std::vector<double> times;
    std::vector<CheckFinding> found;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        found = checkFamily(c, rules, today);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("check of %d persons: %.1f ms median, %.1f ms fastest of %zu runs (goal < 150 ms)\n", n,
                times[times.size() / 2], times.front(), times.size());
    std::map<std::string, int> byRule;
    for (const CheckFinding& f : found) ++byRule[checkRuleInfo(f.rule).name];
    std::printf("%zu findings:", found.size());
    for (const auto& [rule, count] : byRule) std::printf(" %s %d", rule.c_str(), count);
    std::printf("\n");
    return errors.reports.empty() ? 0 : 1;
}
