// One open family: the record store (work file and record index) and the
// person table, with the counters the rest of the program reads. Core
// routines take it as a parameter; there is no global collection.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/person_record.h"
#include "core/port/canvas.h"
#include "core/port/errors.h"
#include "core/port/files.h"
#include "reslib/resource_ids.h"

namespace kh {

// Middle-name display modes: the settings file keeps the id of the
// configuration dialog's radio button.
enum : int { MiddleNone = IDC_CFG_MIDDLENONE, MiddleInitial = IDC_CFG_MIDDLEINITIAL, MiddleFull = IDC_CFG_MIDDLEFULL };

using NameField = std::array<char, 26>;

// The in-memory summary of one person (256 bytes in the original layout).
struct PersonTableEntry {
    int16_t iId = 0;
    uint16_t wFlags = 0;
    int16_t iPosX = 0, iPosY = 0;
    int16_t iSpare1 = 0, iSpare2 = 0;
    int16_t iVisited = 0;
    int32_t lAhnenNo = 0;
    int16_t iGeneration = 0;
    int16_t iBoxWidth = 0, iBoxHeight = 0;
    int16_t iWifeSlot = 0, iHusband = 0, iMother = 0, iFather = 0;
    DateValue dtBirth = 0, dtBaptism = 0, dtMarriage = 0, dtDivorce = 0, dtDeath = 0, dtBurial = 0;
    char cSex = 0;
    NameField szForename{}, szMiddle{}, szSurname{}, szOccupation{}, szUser2{};

    bool deleted() const { return wFlags & PF_DELETED; }
    bool placed() const { return wFlags & PF_PLACED; }
    DateValue date(Event e) const;
    void setDate(Event e, DateValue v);
};

// Text of a 26-byte table field up to its terminator or its 26th byte.
std::string fieldText(const NameField& f);

struct RecordIndexEntry {
    int16_t iId = 0;
    int32_t lOffset = 0;
    int16_t iLength = 0;
};

constexpr size_t kTableEntryBytes = 256;
constexpr size_t kTableGrowEntries = 256;  // 65 536 bytes

class Collection {
public:
    Collection(FileSystem& files, Errors& errors) : files(files), errors(errors) {}
    ~Collection();
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    FileSystem& files;
    Errors& errors;
    // The tree window's canvas, for measuring names in tree font one; null
    // where there is no display (names then measure 0 x 0).
    Canvas* treeCanvas = nullptr;

    // Work file and record index (record numbers 0 .. index.size()-1).
    std::unique_ptr<File> workFile;
    std::string workFileName;
    std::vector<RecordIndexEntry> index;
    // Records that could not be written to the work file (its disk full):
    // kept here, read and saved from here, and written out by the next
    // writekdf that finds room. Their index entries name the last image
    // that was written.
    std::map<int, std::vector<uint8_t>> pending;
    // At most this many bytes are kept so; a write beyond fails as before.
    size_t pendingLimit = size_t(64) << 20;
    size_t pendingBytes = 0;
    // The failed write has been reported; no box for every record after it.
    bool bPendingReported = false;

    // Person table: entry i describes PersonId i; entry 0 holds no person.
    // The vector's size is the size of the table's block in entries.
    std::vector<PersonTableEntry> table;

    int16_t iMaxId = 0;
    int16_t iPersons = 0;
    int16_t iCurrent = 0;
    int32_t lCreated = 0;

    // Display-name settings used by settabid.
    int iMiddleMode = MiddleNone;
    bool bShowId = false;

    PersonTableEntry& entry(int id) { return table[size_t(id)]; }
    const PersonTableEntry& entry(int id) const { return table[size_t(id)]; }
    bool validId(int id) const { return id >= 1 && id <= iMaxId; }
    // A valid id whose entry is not deleted.
    bool livePerson(int id) const { return validId(id) && !entry(id).deleted(); }
};

// Record store (work file).
int16_t initkdf(Collection& c, bool bNew);
int16_t readkdf(Collection& c, RecordBuffer& rec, int id);
// Reads the records of ids as readkdf does, records that lie close in the
// work file in one read, and gives each to got(id, rec): those held in
// memory first, then in the order of the file. 0 (with the error readkdf
// reports) when a read fails.
int16_t readkdfMany(Collection& c, std::vector<int> ids, const std::function<void(int, RecordBuffer&)>& got);
int16_t writekdf(Collection& c, const RecordBuffer& rec, int id);
// Appends many person records to the work file in one stream, as writekdf
// does one by one: recs[id] holds record id's bytes (empty: none). 1 when
// all were written; on a failure the index keeps the previous images.
int16_t appendkdf(Collection& c, const std::vector<std::vector<uint8_t>>& recs);
// Closes and deletes the work file (program exit).
void closekdf(Collection& c);
// Exchanges the families of a and b (work file, index, person table and
// counters); the ports and display settings stay with their collection. A
// file is read into a collection of its own and then swapped in, so that a
// failure leaves the open family untouched.
void swapFamily(Collection& a, Collection& b);

// Person table.
int16_t newtabid(Collection& c);
int16_t settabid(Collection& c, const RecordBuffer& rec, int id, bool bAll);
std::string getname(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode, bool bShowId);
std::string getoccpn(const Collection& c, int id);
std::string getuser2(const Collection& c, int id);
// Width in the low 16 bits, height in the high 16 bits.
uint32_t getnamext(const Collection& c, std::string_view szName);
// Grows the table block so that entry id exists (256 entries at a time).
bool growTable(Collection& c, int id, const char* module, int line);

}  // namespace kh
