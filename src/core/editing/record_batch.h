// The records one linking change rewrites, read before anything changes and
// written together: when a write fails, the records already written get
// their previous images back, so a link is never left on one side only.
#pragma once
#include <memory>
#include <vector>

#include "core/data/collection.h"

namespace kh {

class RecordBatch {
public:
    explicit RecordBatch(Collection& c) : c_(c) {}

    // Reads record id; the record to change, or null after a reported failure.
    PersonRecord* read(int id);
    // Writes every record read, in the order read. False after a reported
    // failure, with the records restored as far as the store allows.
    bool commit();

private:
    struct Item {
        int id;
        std::unique_ptr<RecordBuffer> before, after;
        std::unique_ptr<PersonRecord> view;
    };
    Collection& c_;
    std::vector<Item> items_;
};

// Chart positions stay within the 16-bit range the layouts use.
constexpr int kChartLimit = 32700;
constexpr int16_t clampChart(int v) {
    return int16_t(v > kChartLimit ? kChartLimit : v < -kChartLimit ? -kChartLimit : v);
}

}  // namespace kh
