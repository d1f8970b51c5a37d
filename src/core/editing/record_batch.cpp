// Reading and writing the records of one linking change together.
#include "core/editing/record_batch.h"

#include <new>

namespace kh {

PersonRecord* RecordBatch::read(int id) {
    Item item{id, newRecordBuffer(), nullptr, nullptr};
    if (!readkdf(c_, *item.before, id)) return nullptr;
    item.after = std::make_unique<RecordBuffer>(*item.before);
    item.view = std::make_unique<PersonRecord>(*item.after);
    items_.push_back(std::move(item));
    return items_.back().view.get();
}

bool RecordBatch::commit() {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (writekdf(c_, *items_[i].after, items_[i].id)) continue;
        // The failed one too: an overwrite in place may have left part of its image.
        for (size_t j = 0; j <= i; ++j) writekdf(c_, *items_[j].before, items_[j].id);
        return false;
    }
    return true;
}

}  // namespace kh
