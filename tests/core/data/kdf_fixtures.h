// Data files of every version, laid down byte by byte from the format's
// layout tables. Deliberately independent of the loader's own layout
// header: the offsets here are written out again, so that a wrong offset in
// either place shows up as a failing conversion.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kh::fixture {

using Bytes = std::vector<uint8_t>;

// Replaces an existing file. The result is false when the file could not be opened, as the stream
// then stays in its failed state.
inline bool writeFile(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

// Low byte first, growing the buffer when the field lies past its end. Only the low 16 bits are
// kept, so -3 is stored as FD FF.
inline void put16(Bytes& b, size_t off, int v) {
    if (b.size() < off + 2) b.resize(off + 2);
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(unsigned(v) >> 8);
}
// Low byte first as in put16: date(1820, 3, 4) is 0x071C0304 and is stored as 04 03 1C 07.
inline void put32(Bytes& b, size_t off, uint32_t v) {
    if (b.size() < off + 4) b.resize(off + 4);
    for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(v >> (8 * i));
}
// Writes the text and one closing zero and leaves the rest of the slot as it was. The slot width
// is not known here: a text that fills its slot or exceeds it runs into the next field, so callers
// keep it at least one character shorter.
inline void putText(Bytes& b, size_t off, const std::string& s) {
    if (b.size() < off + s.size() + 1) b.resize(off + s.size() + 1);
    std::memcpy(b.data() + off, s.data(), s.size());
    b[off + s.size()] = 0;
}

// smallFamily fills this by position, so the order of the members must not change.
struct Font {
    int height = -13, width = 0, escapement = 0, orientation = 0, weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0, quality = 0,
            pitchAndFamily = 0;
    std::string face = "Arial";
};

// LOGFONT, 50 bytes.
inline void putFont(Bytes& b, size_t off, const Font& f) {
    // Five words take bytes 0 to 9, eight single bytes 10 to 17, and the face 18 to 49, which
    // leaves 31 characters and the closing zero.
    put16(b, off + 0, f.height);
    put16(b, off + 2, f.width);
    put16(b, off + 4, f.escapement);
    put16(b, off + 6, f.orientation);
    put16(b, off + 8, f.weight);
    uint8_t bytes[8] = {f.italic,       f.underline,     f.strikeOut, f.charSet,
                        f.outPrecision, f.clipPrecision, f.quality,   f.pitchAndFamily};
    // putText grows the buffer only to the end of its text: with Arial that would be 24 bytes, not
    // the full 50.
    if (b.size() < off + 50) b.resize(off + 50);
    for (int i = 0; i < 8; ++i) b[off + 10 + i] = bytes[i];
    putText(b, off + 18, f.face);
}

struct Person {
    // Must be 1 or more to reach the file, because dataFile gives record 0 to the family.
    int id = 0;
    std::string surname, forename, middle, occupation, picture, user1, user2, notes;
    char sex = 'M';
    int x = 0, y = 0, spare1 = 0, spare2 = 0, mother = 0, father = 0, husband = 0, wifeSlot = 0;
    // Birth, baptism, marriage, divorce, death, burial.
    uint32_t dates[6] = {};
    // Indexed by event like dates. Sources are written by person140 only; the older layouts have
    // no slot for them.
    std::string places[6], sources[6];
    int age = 0;
    // Version 140: wFlags; version 130: the old flags word.
    int flags = 0;
    bool deleted = false, placed = false, mark = false, buried = false;  // marks of 110-130
};

// text2 is written by family140 only.
struct Family {
    std::string family, picture, text1, text2, notes;
};

struct File {
    int version = 140;
    int32_t lCreated = 0;
    // Sizes the index and the record table, maxId + 1 entries with the family at 0. A person with
    // a higher id is left out.
    int maxId = 0;
    // Written as given and not counted from persons, so a test can make the header disagree with
    // the records; only version 140 stores it.
    int headerPersons = 0;
    int headerFlags = 0;
    // Version 140 stores all four, versions 110 to 130 the first three, version 100 none.
    Font fonts[4];
    Family family;
    std::vector<Person> persons;  // by id; ids up to maxId without a person have no record
};

// Version 140 person record: 462-byte fixed part, notes, terminator.
inline Bytes person140(const Person& p) {
    // Zero-filled, so that gaps and the unused ends of text slots are always the same bytes.
    Bytes b(462, 0);
    put16(b, 0, p.id);
    put16(b, 4, p.flags);
    put16(b, 6, p.x);
    put16(b, 8, p.y);
    put16(b, 10, p.spare1);
    put16(b, 12, p.spare2);
    put16(b, 14, p.mother);
    put16(b, 16, p.father);
    put16(b, 18, p.husband);
    put16(b, 20, p.wifeSlot);
    putText(b, 22, p.surname);
    putText(b, 48, p.forename);
    putText(b, 74, p.middle);
    // An event takes 46 bytes: date 4, place 26, source 16. Death, at 284, also holds the age word
    // between place and source, so its source starts at 32 instead of 30 and burial follows 48
    // bytes later, at 332.
    const size_t slots[6] = {100, 146, 192, 238, 284, 332};
    for (int e = 0; e < 6; ++e) {
        put32(b, slots[e], p.dates[e]);
        putText(b, slots[e] + 4, p.places[e]);
        putText(b, slots[e] + (e == 4 ? 32 : 30), p.sources[e]);
    }
    put16(b, 284 + 30, p.age);
    putText(b, 378, p.occupation);
    b[404] = uint8_t(p.sex);
    putText(b, 406, p.picture);
    putText(b, 434, p.user1);
    putText(b, 436, p.user2);
    putText(b, 462, p.notes);
    b.push_back(0);  // the dialogs store one further zero: 464 + n
    // The length word comes last because the notes decide the size: a person without notes has 462
    // + 1 + 1 = 464 bytes, one with 200 characters of notes 664.
    put16(b, 2, int(b.size()));
    return b;
}

inline Bytes family140(const Family& f) {
    Bytes b(146, 0);
    putText(b, 2, f.family);
    putText(b, 28, f.picture);
    putText(b, 42, f.text1);
    putText(b, 94, f.text2);
    putText(b, 146, f.notes);
    // Set after the notes have grown the record. The 28 characters of notes in smallFamily give
    // 146 + 28 + 1 = 175; unlike a person, the family gets no second zero.
    put16(b, 0, int(b.size()));
    return b;
}

// Versions 110 to 130: the older person layout.
inline Bytes person110(const Person& p, int version) {
    // Bytes 2 and 3 stay zero, as this layout keeps no length in the record; the length stands in
    // the index alone.
    Bytes b(358, 0);
    put16(b, 0, p.id);
    put16(b, 4, p.deleted);
    put16(b, 6, p.placed);
    put16(b, 8, p.x);
    put16(b, 10, p.y);
    put16(b, 12, p.mark);
    put16(b, 14, p.spare1);
    put16(b, 16, p.spare2);
    put16(b, 18, p.mother);
    put16(b, 20, p.father);
    // In versions 110 and 120 this word stays zero, whatever flags holds.
    if (version == 130) put16(b, 22, p.flags);
    put16(b, 24, p.husband);
    put16(b, 26, p.wifeSlot);
    // The dates stand together in one block here, 28 to 51, and the places in another from 132,
    // where version 140 keeps each event in one piece.
    for (int e = 0; e < 6; ++e) put32(b, 28 + 4 * e, p.dates[e]);
    put16(b, 52, p.buried);
    putText(b, 54, p.surname);
    putText(b, 80, p.forename);
    putText(b, 106, p.middle);
    for (int e = 0; e < 6; ++e) putText(b, 132 + 26 * e, p.places[e]);
    putText(b, 288, p.occupation);
    // A whole word here, while versions 100 and 140 use a single byte.
    put16(b, 314, uint8_t(p.sex));
    putText(b, 316, p.picture);
    putText(b, 330, p.user1);
    putText(b, 332, p.user2);
    putText(b, 358, p.notes);
    return b;
}

inline Bytes family110(const Family& f) {
    // The first word stays zero, where version 140 has the record length.
    Bytes b(94, 0);
    putText(b, 2, f.family);
    putText(b, 28, f.picture);
    putText(b, 42, f.text1);
    putText(b, 94, f.notes);
    return b;
}

// Version 100: no divorce, no user fields, no spare words.
inline Bytes person100(const Person& p) {
    Bytes b(316, 0);
    put16(b, 0, p.id);
    put16(b, 6, p.x);
    put16(b, 8, p.y);
    put16(b, 10, p.mother);
    put16(b, 12, p.father);
    put16(b, 14, p.husband);
    put16(b, 16, p.wifeSlot);
    // Maps the stored position to the index in Person and leaves out 3, the divorce. Position 3 is
    // therefore event 4, with its date at 18 + 12 = 30 and its place at 116 + 78 = 194.
    const int events[5] = {0, 1, 2, 4, 5};
    for (int k = 0; k < 5; ++k) {
        put32(b, 18 + 4 * k, p.dates[events[k]]);
        putText(b, 116 + 26 * k, p.places[events[k]]);
    }
    putText(b, 38, p.surname);
    putText(b, 64, p.forename);
    putText(b, 90, p.middle);
    putText(b, 246, p.occupation);
    b[272] = uint8_t(p.sex);
    putText(b, 274, p.picture);
    putText(b, 316, p.notes);
    return b;
}

// Record 0 of version 100 doubles as the header.
inline Bytes family100(const File& file) {
    // The notes start at 110, so the 111 bytes already include the closing zero of empty notes.
    Bytes b(111, 0);
    putText(b, 0, "Kinhaven");
    put16(b, 10, 100);
    put16(b, 12, file.maxId);
    putText(b, 18, file.family.family);
    putText(b, 44, file.family.picture);
    putText(b, 58, file.family.text1);
    putText(b, 110, file.family.notes);
    return b;
}

// Null for an id without a person; with duplicate ids the first one wins. The pointer leads into
// f.persons and is good only while that vector is unchanged.
inline const Person* find(const File& f, int id) {
    for (const Person& p : f.persons)
        if (p.id == id) return &p;
    return nullptr;
}

// The whole data file; for version 100 the index goes to kif.
inline Bytes dataFile(const File& f, Bytes* kif = nullptr) {
    // An entry left empty marks an id without a record.
    std::vector<Bytes> records(size_t(f.maxId) + 1);
    for (int i = 0; i <= f.maxId; ++i) {
        if (i == 0) {
            records[0] = f.version == 140 ? family140(f.family) : f.version == 100 ? family100(f) : family110(f.family);
        } else if (const Person* p = find(f, i)) {
            records[size_t(i)] = f.version == 140   ? person140(*p)
                                 : f.version == 100 ? person100(*p)
                                                    : person110(*p, f.version);
        }
    }
    // Eight bytes an entry: id 2, offset 4, length 2. Offsets count from the first record, not
    // from the start of the file. In smallFamily(140) the family has offset 0 and length 175, id 1
    // offset 175, id 2 offset 639, id 3 offset 1103 and id 5 offset 1567.
    Bytes index((size_t(f.maxId) + 1) * 8, 0);
    uint32_t offset = 0;
    for (int i = 0; i <= f.maxId; ++i) {
        put16(index, size_t(i) * 8, i);
        // The family also has offset 0, so a gap such as id 4 is told apart by its length of 0.
        put32(index, size_t(i) * 8 + 2, records[size_t(i)].empty() ? 0 : offset);
        put16(index, size_t(i) * 8 + 6, int(records[size_t(i)].size()));
        offset += uint32_t(records[size_t(i)].size());
    }
    Bytes out;
    if (f.version == 140) {
        // 22 bytes of fields and four fonts of 50 make 222; the index follows directly, then the
        // records.
        out.assign(222, 0);
        putText(out, 0, "Kinhaven");
        put16(out, 10, 140);
        put32(out, 12, uint32_t(f.lCreated));
        put16(out, 16, f.maxId);
        put16(out, 18, f.headerPersons);
        put16(out, 20, f.headerFlags);
        for (int k = 0; k < 4; ++k) putFont(out, 22 + 50 * size_t(k), f.fonts[k]);
        out.insert(out.end(), index.begin(), index.end());
    } else if (f.version != 100) {
        // Here the fonts start at 26, and three of them end the header at 176. Bytes 18 to 25 stay
        // zero.
        out.assign(176, 0);
        putText(out, 0, "Kinhaven");
        put16(out, 10, f.version);
        put32(out, 12, uint32_t(f.lCreated));
        put16(out, 16, f.maxId);
        for (int k = 0; k < 3; ++k) putFont(out, 26 + 50 * size_t(k), f.fonts[k]);
        out.insert(out.end(), index.begin(), index.end());
    } else if (kif) {
        *kif = index;
    }
    // Must run in the order of the index loop, because the offsets were added up that way. For
    // version 100 these records are the whole output, with the header fields inside record 0.
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Year in the upper 16 bits, then month and day with 8 bits each, so that plain numbers sort by
// date: date(1845, 6, 7) is 0x07350607.
constexpr uint32_t date(int year, int month, int day) {
    return (uint32_t(uint16_t(year)) << 16) | (uint32_t(uint8_t(month)) << 8) | uint8_t(day);
}

// A small family used by the tests and the fuzz seeds: a man with one wife,
// their son, a gap at id 4, and a woman with long notes and dates carrying
// the old qualifier letters (in versions 100-120 the letter sits in the
// month byte; from 130 on in the day byte).
inline File smallFamily(int version) {
    File f;
    f.version = version;
    f.lCreated = version == 100 ? 0 : 787654321;
    // One more than the four persons, because id 4 is left free to give an index entry without a
    // record.
    f.maxId = 5;
    f.headerPersons = 4;
    f.headerFlags = 0x50;
    // The four fonts differ in weight, italic, underline and strike-out, so that mixed-up fonts or
    // flag offsets show.
    f.fonts[0] = Font{-13, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 34, "Times New Roman"};
    f.fonts[1] = Font{-11, 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, 0, 34, "Arial"};
    f.fonts[2] = Font{-9, 0, 0, 0, 400, 0, 1, 0, 0, 0, 0, 0, 18, "Courier New"};
    f.fonts[3] = Font{-12, 0, 0, 0, 400, 0, 0, 1, 0, 0, 0, 0, 34, "Arial"};
    // The second line is filled for version 140 only, as the older family records cannot store it.
    f.family = {"Smith of Leeds", "SMITH.BMP", "Collected by Ann", version == 140 ? "Second line" : "",
                "Family notes\r\nover two lines"};
    bool old = version <= 120;
    Person john;
    john.id = 1;
    john.surname = "Smith";
    john.forename = "John";
    john.middle = "William";
    john.occupation = "Weaver";
    john.picture = "JOHN.BMP";
    john.sex = 'M';
    john.x = 40;
    john.y = 30;
    john.wifeSlot = 1;
    john.dates[0] = date(1820, 3, 4);
    john.places[0] = "Leeds";
    john.dates[4] = date(1880, 12, 1);
    john.places[4] = "Bradford";
    john.placed = true;
    john.buried = true;
    // The flags differ by version because the word has another meaning in 140; versions 100 to 120
    // do not store it at all.
    john.flags = version == 140 ? 0x17 : 0x03;
    Person mary;
    mary.id = 2;
    mary.surname = "Smith";
    mary.forename = "Mary";
    mary.sex = 'F';
    mary.x = 140;
    mary.y = 30;
    mary.husband = 1;
    mary.wifeSlot = 1;
    mary.dates[2] = date(1845, 6, 7);
    mary.places[2] = "St Peter, Leeds";
    mary.dates[3] = date(1850, 1, 2);
    mary.places[3] = "York";
    mary.placed = true;
    mary.flags = version == 140 ? 0x13 : 0x01;
    Person tom;
    tom.id = 3;
    tom.surname = "Smith";
    tom.forename = "Thomas";
    tom.sex = 'M';
    tom.mother = 2;
    tom.father = 1;
    tom.x = 90;
    tom.y = 120;
    tom.spare1 = 7;
    // Negative, to show whether the word is read back with its sign.
    tom.spare2 = -3;
    // One character and its zero fill the two-byte slot completely.
    tom.user1 = "X";
    tom.user2 = "Parish clerk";
    tom.dates[1] = date(1847, 5, 0);
    tom.places[1] = "Leeds Minster";
    tom.mark = true;
    tom.placed = true;
    tom.flags = version == 140 ? 0x13 : 0x02;
    Person ann;
    ann.id = 5;
    ann.surname = "Brown";
    ann.forename = "Ann";
    ann.middle = "Elizabeth";
    ann.sex = 'F';
    ann.occupation = "Schoolmistress";
    ann.notes = std::string(200, 'n');
    // Two characters replace two, so the notes keep their length of 200 and contain a line break.
    ann.notes.replace(50, 2, "\r\n");
    // 1850 is 0x073A, so the old form gives 0x073A6300 and the newer one 0x073A0063.
    ann.dates[0] = old ? date(1850, 0x63, 0) : date(1850, 0, 0x63);  // circa 1850
    ann.places[0] = "Halifax";
    ann.dates[4] = old ? date(1901, 0x61, 0) : date(1901, 0, 0x61);  // after 1901
    ann.places[4] = "Halifax";
    ann.dates[5] = old ? date(1902, 0x62, 0) : date(1902, 0, 0x62);  // before 1902
    ann.places[5] = "Halifax";
    ann.flags = version == 140 ? 0x07 : 0x03;
    ann.buried = true;
    if (version == 140) {
        john.sources[0] = "Parish reg.";
        mary.sources[2] = "Certificate";
        // The shift binds tighter than the or: 0x6D00 | 3 is 0x6D03, stored as 03 6D.
        ann.age = 'm' << 8 | 3;
    }
    // The persons are copied into the vector, so every change to them has to come before this
    // line.
    f.persons = {john, mary, tom, ann};
    return f;
}

}  // namespace kh::fixture
