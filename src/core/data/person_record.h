// The stored byte layouts of the person and family records. A record lives
// in a zero-filled 32 500-byte buffer; the accessors read and write its
// fields in place at their fixed offsets, little-endian.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/util/bytes.h"

namespace kh {

using PersonId = int16_t;
using DateValue = uint32_t;  // see core/dates/date.h

constexpr size_t kRecordBufferSize = 32500;
constexpr size_t kPersonFixedSize = 462;
constexpr size_t kFamilyFixedSize = 146;
constexpr size_t kMaxNotesLength = 32034;  // characters, without the terminator
constexpr int kMaxPersonId = 32767;
// A record's iLength is a base and the length of its notes. The base is what
// the writer of the record has always put there, so files stay as they were.
constexpr int kPersonLengthBase = 464;           // the person dialogs, GEDCOM import
constexpr int kPersonLengthBaseConverted = 463;  // a person converted from an older version
constexpr int kFamilyLengthBase = 147;           // the family dialog, conversions
constexpr int kFamilyLengthBaseImport = 148;     // GEDCOM import

// Flag bits of wFlags, shared by records and person table entries.
enum : uint16_t {
    PF_NOSTROKE = 0x01,
    PF_SOLIDLINE = 0x02,
    PF_BURIED = 0x04,
    PF_DELETED = 0x08,
    PF_PLACED = 0x10,
    PF_CONVERTED = 0x20,
};

// The six event slots in record order.
enum class Event { Birth = 0, Baptism, Marriage, Divorce, Death, Burial };
constexpr int kEventCount = 6;

// Record offsets, as stored.
namespace rec {
constexpr size_t iId = 0, iLength = 2, wFlags = 4, iPosX = 6, iPosY = 8, iSpare1 = 10, iSpare2 = 12, iMother = 14,
                 iFather = 16, iHusband = 18, iWifeSlot = 20, szSurname = 22, szForename = 48, szMiddle = 74,
                 szOccupation = 378, cSex = 404, szPicture = 406, szUser1 = 434, szUser2 = 436, szNotes = 462;
// The first reserved byte: one bit per event, 1 << Event, for a date read in
// the Julian calendar (GEDCOM import), so that the export names it again.
constexpr size_t bJulian = 420;
constexpr size_t kEventOffsets[kEventCount] = {100, 146, 192, 238, 284, 332};
// Within an event slot (46 bytes) and the death slot (48 bytes).
constexpr size_t slotDate = 0, slotPlace = 4, slotSource = 30;
constexpr size_t deathAge = 30, deathSource = 32;
constexpr size_t kNameWidth = 26, kPlaceWidth = 26, kSourceWidth = 16, kPictureWidth = 14, kUser1Width = 2;
}  // namespace rec

namespace famrec {
constexpr size_t iLength = 0, szFamily = 2, szPicture = 28, szText1 = 42, szText2 = 94, szNotes = 146;
constexpr size_t kFamilyWidth = 26, kTextWidth = 52;
}  // namespace famrec

// A record buffer: the caller's zero-filled block that readkdf fills and
// writekdf stores.
struct RecordBuffer {
    std::array<uint8_t, kRecordBufferSize> bytes{};
    void clear() { bytes.fill(0); }
    ByteReader reader() const { return ByteReader(bytes.data(), bytes.size()); }
    ByteWriter writer() { return ByteWriter(bytes.data(), bytes.size()); }
};

inline std::unique_ptr<RecordBuffer> newRecordBuffer() { return std::make_unique<RecordBuffer>(); }

// Typed view of a person record in a buffer.
class PersonRecord {
public:
    explicit PersonRecord(RecordBuffer& b) : b_(b) {}

    int16_t iId() const { return r().i16(rec::iId); }
    int16_t iLength() const { return r().i16(rec::iLength); }
    uint16_t wFlags() const { return r().u16(rec::wFlags); }
    int16_t iPosX() const { return r().i16(rec::iPosX); }
    int16_t iPosY() const { return r().i16(rec::iPosY); }
    int16_t iSpare1() const { return r().i16(rec::iSpare1); }
    int16_t iSpare2() const { return r().i16(rec::iSpare2); }
    int16_t iMother() const { return r().i16(rec::iMother); }
    int16_t iFather() const { return r().i16(rec::iFather); }
    int16_t iHusband() const { return r().i16(rec::iHusband); }
    int16_t iWifeSlot() const { return r().i16(rec::iWifeSlot); }
    std::string surname() const { return r().text(rec::szSurname, rec::kNameWidth); }
    std::string forename() const { return r().text(rec::szForename, rec::kNameWidth); }
    std::string middle() const { return r().text(rec::szMiddle, rec::kNameWidth); }
    std::string occupation() const { return r().text(rec::szOccupation, rec::kNameWidth); }
    char cSex() const { return char(r().u8(rec::cSex)); }
    std::string picture() const { return r().text(rec::szPicture, rec::kPictureWidth); }
    std::string user1() const { return r().text(rec::szUser1, rec::kUser1Width); }
    std::string user2() const { return r().text(rec::szUser2, rec::kNameWidth); }
    // The notes end at their terminator, never beyond the buffer.
    std::string notes() const { return r().text(rec::szNotes, kRecordBufferSize - rec::szNotes); }

    DateValue date(Event e) const { return r().u32(slot(e) + rec::slotDate); }
    std::string place(Event e) const { return r().text(slot(e) + rec::slotPlace, rec::kPlaceWidth); }
    std::string source(Event e) const {
        return r().text(slot(e) + (e == Event::Death ? rec::deathSource : rec::slotSource), rec::kSourceWidth);
    }
    uint16_t wAge() const { return r().u16(rec::kEventOffsets[int(Event::Death)] + rec::deathAge); }
    bool julian(Event e) const { return (r().u8(rec::bJulian) >> int(e)) & 1; }

    void setIId(int16_t v) { w().i16(rec::iId, v); }
    void setILength(int16_t v) { w().i16(rec::iLength, v); }
    void setWFlags(uint16_t v) { w().u16(rec::wFlags, v); }
    void setIPosX(int16_t v) { w().i16(rec::iPosX, v); }
    void setIPosY(int16_t v) { w().i16(rec::iPosY, v); }
    void setISpare1(int16_t v) { w().i16(rec::iSpare1, v); }
    void setISpare2(int16_t v) { w().i16(rec::iSpare2, v); }
    void setIMother(int16_t v) { w().i16(rec::iMother, v); }
    void setIFather(int16_t v) { w().i16(rec::iFather, v); }
    void setIHusband(int16_t v) { w().i16(rec::iHusband, v); }
    void setIWifeSlot(int16_t v) { w().i16(rec::iWifeSlot, v); }
    void setSurname(std::string_view s) { w().text(rec::szSurname, rec::kNameWidth, s); }
    void setForename(std::string_view s) { w().text(rec::szForename, rec::kNameWidth, s); }
    void setMiddle(std::string_view s) { w().text(rec::szMiddle, rec::kNameWidth, s); }
    void setOccupation(std::string_view s) { w().text(rec::szOccupation, rec::kNameWidth, s); }
    void setCSex(char c) { w().u8(rec::cSex, uint8_t(c)); }
    void setPicture(std::string_view s) { w().text(rec::szPicture, rec::kPictureWidth, s); }
    void setUser1(std::string_view s) { w().text(rec::szUser1, rec::kUser1Width, s); }
    void setUser2(std::string_view s) { w().text(rec::szUser2, rec::kNameWidth, s); }
    // Stores at most kMaxNotesLength characters and the terminator.
    void setNotes(std::string_view s) { w().text(rec::szNotes, kMaxNotesLength + 1, s); }
    void setDate(Event e, DateValue v) { w().u32(slot(e) + rec::slotDate, v); }
    void setPlace(Event e, std::string_view s) { w().text(slot(e) + rec::slotPlace, rec::kPlaceWidth, s); }
    void setSource(Event e, std::string_view s) {
        w().text(slot(e) + (e == Event::Death ? rec::deathSource : rec::slotSource), rec::kSourceWidth, s);
    }
    void setWAge(uint16_t v) { w().u16(rec::kEventOffsets[int(Event::Death)] + rec::deathAge, v); }
    void setJulian(Event e, bool on) {
        uint8_t bits = r().u8(rec::bJulian);
        w().u8(rec::bJulian, uint8_t(on ? bits | (1u << int(e)) : bits & ~(1u << int(e))));
    }

    // Sets iLength to base + length of the notes (kPersonLengthBase...).
    void setLengthFromNotes(int base) { setILength(int16_t(base + int(notes().size()))); }

private:
    static size_t slot(Event e) { return rec::kEventOffsets[int(e)]; }
    ByteReader r() const { return b_.reader(); }
    ByteWriter w() { return b_.writer(); }
    RecordBuffer& b_;
};

// Typed view of the family record (record 0).
class FamilyRecord {
public:
    explicit FamilyRecord(RecordBuffer& b) : b_(b) {}
    int16_t iLength() const { return b_.reader().i16(famrec::iLength); }
    std::string family() const { return b_.reader().text(famrec::szFamily, famrec::kFamilyWidth); }
    std::string picture() const { return b_.reader().text(famrec::szPicture, rec::kPictureWidth); }
    std::string text1() const { return b_.reader().text(famrec::szText1, famrec::kTextWidth); }
    std::string text2() const { return b_.reader().text(famrec::szText2, famrec::kTextWidth); }
    std::string notes() const { return b_.reader().text(famrec::szNotes, kRecordBufferSize - famrec::szNotes); }

    void setILength(int16_t v) { b_.writer().i16(famrec::iLength, v); }
    void setFamily(std::string_view s) { b_.writer().text(famrec::szFamily, famrec::kFamilyWidth, s); }
    void setPicture(std::string_view s) { b_.writer().text(famrec::szPicture, rec::kPictureWidth, s); }
    void setText1(std::string_view s) { b_.writer().text(famrec::szText1, famrec::kTextWidth, s); }
    void setText2(std::string_view s) { b_.writer().text(famrec::szText2, famrec::kTextWidth, s); }
    void setNotes(std::string_view s) { b_.writer().text(famrec::szNotes, kMaxNotesLength + 1, s); }
    // kFamilyLengthBase or kFamilyLengthBaseImport.
    void setLengthFromNotes(int base) { setILength(int16_t(base + int(notes().size()))); }

private:
    RecordBuffer& b_;
};

// The stored length of a record in a buffer: the first word for record 0,
// the second word for every other record.
inline int16_t recordLength(const RecordBuffer& b, int id) { return id == 0 ? b.reader().i16(0) : b.reader().i16(2); }

}  // namespace kh
