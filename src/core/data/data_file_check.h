// Checks shared by loading and merging: nothing read from a data file is
// used before it is known to fit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/person_record.h"
#include "core/util/bytes.h"
#include "reslib/message_ids.h"

namespace kh::kdf {

// The data-file routines fail with a message id (reslib/message_ids.h), or
// with this one when the routine that failed has already reported.
enum : int { ErrReported = -1 };

// True when the first 12 bytes carry the signature; version receives the
// version word.
bool hasSignature(const uint8_t* probe, int16_t& version);

// The smallest stored length of a current-layout record.
inline size_t fixedSize(int id) { return id == 0 ? kFamilyFixedSize : kPersonFixedSize; }

// Checks a current-layout record of len bytes in b as record id of a file
// whose highest id is maxId: its own length and id words, terminated text
// fields, notes that end within their limit, links within 1..maxId.
// Returns 0 when sound, else IDS_NOTDATAFILE.
int checkRecord(const RecordBuffer& b, int id, int len, int maxId);

// A parsed index: lengths and offsets, checked against the record area.
struct IndexEntry {
    int32_t lOffset = 0;
    int16_t iLength = 0;
};
// Checks every entry: lengths 0 or between the fixed part (fixedFamily for
// record 0, fixedPerson otherwise) and a record buffer, offsets and
// lengths inside an area of areaSize bytes (39), and the lengths together
// no more than the area (92). Returns 0 when sound.
int checkIndex(const IndexEntry* entries, size_t count, int64_t areaSize, size_t fixedFamily, size_t fixedPerson);
// The count entries of a stored index (raw holds count entries, unchecked).
std::vector<IndexEntry> decodeIndex(const std::vector<uint8_t>& raw, size_t count);

}  // namespace kh::kdf
