// Writing a Windows Help file: an internal file system (a B+ tree directory
// of named internal files) holding |SYSTEM, |TOPIC, |FONT, |CONTEXT,
// |CTXOMAP, |KWBTREE and |KWDATA. The topic text is stored uncompressed
// (no phrase table, no LZ77), which the 3.1 layout allows.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/util/bytes.h"
#include "help/help_compiler.h"

namespace kh::help {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kFileMagic = 0x00035F3F;
constexpr uint16_t kBtreeMagic = 0x293B;
constexpr uint16_t kSystemMagic = 0x036C;
constexpr uint16_t kHelpMinor = 21;  // 3.1 layout
constexpr size_t kTopicBlockSize = 4096;
constexpr size_t kTopicBlockHeader = 12;
constexpr size_t kTopicBlockData = kTopicBlockSize - kTopicBlockHeader;

// Fonts of the |FONT descriptors; the topic text refers to them by index.
enum FontIndex : uint16_t { FontBody = 0, FontHeading = 1, FontSubHeading = 2 };

// Appending little-endian values; every field goes through ByteWriter.
void put8(Bytes& b, uint8_t v) { b.push_back(v); }
void put16(Bytes& b, uint16_t v) {
    size_t at = b.size();
    b.resize(at + 2);
    ByteWriter(b.data() + at, 2).u16(0, v);
}
void put32(Bytes& b, uint32_t v) {
    size_t at = b.size();
    b.resize(at + 4);
    ByteWriter(b.data() + at, 4).u32(0, v);
}
void putText(Bytes& b, std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The variable-length numbers of the topic records: the low bit of the
// first byte says whether the short or the long form follows.
void putCompressedUShort(Bytes& b, uint16_t v) {
    if (v < 0x80)
        put8(b, uint8_t(v * 2));
    else
        put16(b, uint16_t(v * 2 + 1));
}
void putCompressedShort(Bytes& b, int16_t v) {  // v >= -64; readers truncate odd negatives
    if (v >= -64 && v < 64)
        put8(b, uint8_t(0x80 + v * 2));
    else
        put16(b, uint16_t(0x8000 + v * 2 + 1));
}
void putCompressedLong(Bytes& b, uint32_t v) {
    if (v < 0x4000)
        put16(b, uint16_t(0x8000 + v * 2));
    else
        put32(b, 0x80000000u + v * 2 + 1);
}

// One B+ tree entry: its bytes in a leaf page and its key in an index page.
struct TreeEntry {
    Bytes leaf;
    Bytes key;
};

// A B+ tree of one or two levels over entries already in key order.
bool buildBtree(const std::vector<TreeEntry>& entries, uint16_t pageSize, bool directory, std::string_view structure,
                Bytes& out, std::string& error) {
    std::vector<std::vector<const TreeEntry*>> leaves(1);
    size_t used = 8;
    for (const TreeEntry& e : entries) {
        if (e.leaf.size() + 8 > pageSize) {
            error = "a B+ tree entry is larger than its page";
            return false;
        }
        if (used + e.leaf.size() > pageSize) {
            leaves.emplace_back();
            used = 8;
        }
        leaves.back().push_back(&e);
        used += e.leaf.size();
    }
    Bytes pages;
    size_t nLeaves = leaves.size();
    for (size_t i = 0; i < nLeaves; ++i) {
        Bytes page;
        size_t fill = 8;
        for (const TreeEntry* e : leaves[i]) fill += e->leaf.size();
        put16(page, uint16_t(pageSize - fill));
        put16(page, uint16_t(leaves[i].size()));
        put16(page, i == 0 ? 0xFFFF : uint16_t(i - 1));
        put16(page, i + 1 == nLeaves ? 0xFFFF : uint16_t(i + 1));
        for (const TreeEntry* e : leaves[i]) append(page, e->leaf);
        page.resize(pageSize, 0);
        append(pages, page);
    }
    uint16_t levels = 1, root = 0, total = uint16_t(nLeaves);
    if (nLeaves > 1) {
        // One index page: the first leaf before any key, then each later
        // leaf under the key of its first entry.
        Bytes page;
        size_t fill = 6;
        for (size_t i = 1; i < nLeaves; ++i) fill += leaves[i].front()->key.size() + 2;
        if (fill > pageSize) {
            error = "too many B+ tree entries for one index page";
            return false;
        }
        put16(page, uint16_t(pageSize - fill));
        put16(page, uint16_t(nLeaves - 1));
        put16(page, 0);
        for (size_t i = 1; i < nLeaves; ++i) {
            append(page, leaves[i].front()->key);
            put16(page, uint16_t(i));
        }
        page.resize(pageSize, 0);
        append(pages, page);
        levels = 2;
        root = uint16_t(nLeaves);
        total = uint16_t(nLeaves + 1);
    }
    out.clear();
    put16(out, kBtreeMagic);
    put16(out, uint16_t(0x0002 | (directory ? 0x0400 : 0)));
    put16(out, pageSize);
    std::string s(structure);
    s.resize(16, '\0');
    out.insert(out.end(), s.begin(), s.end());
    put16(out, 0);  // must be zero
    put16(out, 0);  // page splits
    put16(out, root);
    put16(out, 0xFFFF);  // must be -1
    put16(out, total);
    put16(out, levels);
    put32(out, uint32_t(entries.size()));
    append(out, pages);
    return true;
}

// The records of |TOPIC before they are cut into blocks: a topic header
// (type 2) then one display record (type 0x20) per paragraph.
struct Record {
    uint8_t type = 0;
    Bytes data1;             // after the 21-byte link header
    Bytes data2;             // title or paragraph text strings
    uint16_t charCount = 0;  // text characters of a paragraph
    size_t topic = 0;
};

// Builds the text part (strings) and format part of one paragraph: each
// string is followed by one formatting command, and 0xFF ends them.
class ParagraphWriter {
public:
    void text(std::string_view s) { pending_ += s; }
    void command(std::initializer_list<uint8_t> bytes) {
        strings_.insert(strings_.end(), pending_.begin(), pending_.end());
        strings_.push_back(0);
        chars_ += pending_.size();
        pending_.clear();
        format_.insert(format_.end(), bytes);
    }
    void font(uint16_t f) { command({0x80, uint8_t(f), uint8_t(f >> 8)}); }
    void jump(int32_t hash) {
        uint32_t h = uint32_t(hash);
        command({0xE3, uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)});
    }
    void endJump() { command({0x89}); }
    void endParagraph() {
        command({0x82});
        ++chars_;
        command({0xFF});
    }
    const Bytes& strings() const { return strings_; }
    const Bytes& format() const { return format_; }
    size_t chars() const { return chars_; }

private:
    std::string pending_;
    Bytes strings_, format_;
    size_t chars_ = 0;
};

Record paragraphRecord(const Paragraph& p, size_t topic) {
    ParagraphWriter w;
    uint16_t font = FontBody;
    int16_t spaceBefore = 12, leftIndent = 0;  // the viewer scales these by ten into twips
    std::string prefix;
    switch (p.kind) {
        case Paragraph::Kind::Heading:
            font = FontHeading;
            spaceBefore = 6;
            break;
        case Paragraph::Kind::SubHeading:
            font = FontSubHeading;
            spaceBefore = 18;
            break;
        case Paragraph::Kind::Body: break;
        case Paragraph::Kind::Item:
            leftIndent = 36;
            spaceBefore = 6;
            prefix = "\x95  ";
            break;
    }
    w.font(font);
    w.text(prefix);
    for (const Run& r : p.runs) {
        if (r.link.empty()) {
            w.text(r.text);
            continue;
        }
        w.jump(contextHash(r.link));
        w.text(r.text);
        w.endJump();
        w.font(font);
    }
    w.endParagraph();

    Record rec;
    rec.type = 0x20;
    rec.topic = topic;
    rec.charCount = uint16_t(w.chars());
    rec.data2 = w.strings();
    putCompressedLong(rec.data1, uint32_t(rec.data2.size()));
    putCompressedUShort(rec.data1, rec.charCount);
    put8(rec.data1, 0x00);
    put8(rec.data1, 0x80);
    put16(rec.data1, 0);
    uint16_t bits = 0x0002 | (leftIndent ? 0x0010 : 0);
    put16(rec.data1, bits);
    putCompressedShort(rec.data1, spaceBefore);
    if (leftIndent) putCompressedShort(rec.data1, leftIndent);
    append(rec.data1, w.format());
    return rec;
}

// Where each record lies in the block-structured |TOPIC: TOPICPOS is the
// block number times 0x4000 plus the offset inside the block, header included.
uint32_t topicPos(size_t streamOffset) {
    size_t block = streamOffset / kTopicBlockData;
    size_t inBlock = streamOffset % kTopicBlockData;
    return uint32_t((block << 14) + kTopicBlockHeader + inBlock);
}

Bytes systemFile(const std::string& title, uint32_t contentsOffset) {
    Bytes b;
    put16(b, kSystemMagic);
    put16(b, kHelpMinor);
    put16(b, 1);  // major version
    put32(b, 0);  // generation date: none, so builds are reproducible
    put16(b, 0);  // flags: topic text not compressed
    put16(b, 1);  // record 1: title
    put16(b, uint16_t(title.size() + 1));
    putText(b, title);
    put16(b, 3);  // record 3: contents topic
    put16(b, 4);
    put32(b, contentsOffset);
    return b;
}

Bytes fontFile() {
    // One face name and three descriptors: body 10 pt, heading 14 pt bold,
    // sub-heading 10 pt bold.
    constexpr size_t kFaceLen = 20;
    Bytes b;
    put16(b, 1);                       // face names
    put16(b, 3);                       // descriptors
    put16(b, 8);                       // face names offset
    put16(b, uint16_t(8 + kFaceLen));  // descriptors offset
    std::string face = "Arial";
    face.resize(kFaceLen, '\0');
    b.insert(b.end(), face.begin(), face.end());
    struct Desc {
        uint8_t attr, halfPoints;
    };
    for (Desc d : {Desc{0, 20}, Desc{1, 28}, Desc{1, 20}}) {
        put8(b, d.attr);
        put8(b, d.halfPoints);
        put8(b, 3);   // swiss family
        put16(b, 0);  // face name index
        put8(b, 0);
        put8(b, 0);
        put8(b, 0);  // text colour black
        put8(b, 255);
        put8(b, 255);
        put8(b, 255);  // background white
    }
    return b;
}

bool lessKeyword(const std::string& a, const std::string& b) {
    auto low = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string la = low(a), lb = low(b);
    return la != lb ? la < lb : a < b;
}

}  // namespace

int32_t contextHash(std::string_view context) {
    uint32_t hash = 0;
    for (char c : context) {
        uint32_t x = 0;
        if (c >= 'A' && c <= 'Z')
            x = uint32_t(c - 'A' + 17);
        else if (c >= 'a' && c <= 'z')
            x = uint32_t(c - 'a' + 17);
        else if (c >= '1' && c <= '9')
            x = uint32_t(c - '0');
        else if (c == '0')
            x = 10;
        else if (c == '.')
            x = 12;
        else if (c == '_')
            x = 13;
        if (x) hash = hash * 43 + x;
    }
    return int32_t(hash);
}

namespace {

// Topics by the hash of their context string and by their context numbers.
struct TopicNames {
    std::map<int32_t, size_t> byHash;
    std::map<uint32_t, size_t> byMap;
};

// Context strings and numbers must be unique, jumps must land somewhere.
bool nameTopics(const HelpSource& src, TopicNames& names, std::string& error) {
    for (size_t i = 0; i < src.topics.size(); ++i) {
        const Topic& t = src.topics[i];
        auto [it, fresh] = names.byHash.emplace(contextHash(t.context), i);
        if (!fresh) {
            error = "topic " + t.context + ": context string clashes with " + src.topics[it->second].context;
            return false;
        }
        for (uint32_t m : t.maps) {
            if (!names.byMap.emplace(m, i).second) {
                error = "topic " + t.context + ": context number " + std::to_string(m) + " used twice";
                return false;
            }
        }
    }
    for (const Topic& t : src.topics)
        for (const Paragraph& p : t.paragraphs)
            for (const Run& r : p.runs)
                if (!r.link.empty() && !names.byHash.count(contextHash(r.link))) {
                    error = "topic " + t.context + ": jump to unknown topic " + r.link;
                    return false;
                }
    return true;
}

// The records in order: each topic's header, its title as a heading, then
// one record per paragraph.
std::vector<Record> topicRecords(const HelpSource& src) {
    std::vector<Record> records;
    for (size_t i = 0; i < src.topics.size(); ++i) {
        const Topic& t = src.topics[i];
        Record head;
        head.type = 0x02;
        head.topic = i;
        putText(head.data2, t.title);
        records.push_back(std::move(head));
        Paragraph heading;
        heading.kind = Paragraph::Kind::Heading;
        heading.runs.push_back({t.title, {}});
        records.push_back(paragraphRecord(heading, i));
        for (const Paragraph& p : t.paragraphs) records.push_back(paragraphRecord(p, i));
    }
    return records;
}

// Where the records lie in the block data, and the topic offsets that name
// topics in |CONTEXT, |CTXOMAP and |KWDATA.
struct TopicLayout {
    std::vector<size_t> at;             // each record's position in the block data
    size_t stream = 0;                  // the block data's length
    std::vector<uint32_t> topicOffset;  // block number * 0x8000 + characters before the topic in its block
    std::vector<size_t> headerRecord;   // each topic's header record
};

bool layOutTopics(const std::vector<Record>& records, size_t topics, TopicLayout& layout, std::string& error) {
    // The topic header's own data refers to positions, so sizes come first.
    constexpr size_t kLinkHeader = 21;
    constexpr size_t kTopicHeaderData = 28;
    layout.at.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        layout.at[i] = layout.stream;
        size_t data1 = records[i].type == 0x02 ? kTopicHeaderData : records[i].data1.size();
        layout.stream += kLinkHeader + data1 + records[i].data2.size();
    }
    layout.topicOffset.assign(topics, 0);
    layout.headerRecord.assign(topics, 0);
    size_t block = SIZE_MAX, chars = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        size_t b = layout.at[i] / kTopicBlockData;
        if (b != block) {
            block = b;
            chars = 0;
        }
        if (records[i].type == 0x02) {
            layout.topicOffset[records[i].topic] = uint32_t(block * 0x8000 + chars);
            layout.headerRecord[records[i].topic] = i;
        } else {
            chars += records[i].charCount;
        }
    }
    if (chars >= 0x8000 || layout.stream / kTopicBlockData >= 0x10000) {
        error = "help text too long";
        return false;
    }
    return true;
}

// The records one after another, each behind its link header; a topic
// header's data names its neighbours and its regions.
Bytes topicStream(std::vector<Record>& records, size_t topics, const TopicLayout& layout) {
    constexpr size_t kLinkHeader = 21;
    const std::vector<size_t>& at = layout.at;
    Bytes topicData;
    for (size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        if (r.type == 0x02) {
            size_t t = r.topic;
            size_t nextHeader = t + 1 < topics ? layout.headerRecord[t + 1] : records.size();
            Bytes d;
            put32(d, uint32_t((nextHeader < records.size() ? at[nextHeader] : layout.stream) - at[i]));
            put32(d, t > 0 ? layout.topicOffset[t - 1] : 0xFFFFFFFF);           // browse back
            put32(d, t + 1 < topics ? layout.topicOffset[t + 1] : 0xFFFFFFFF);  // browse forward
            put32(d, uint32_t(t));                                              // topic number
            put32(d, 0xFFFFFFFF);                                               // no non-scrolling region
            put32(d, topicPos(at[i + 1]));                                      // scrolling region
            put32(d, nextHeader < records.size() ? topicPos(at[nextHeader]) : 0xFFFFFFFF);
            r.data1 = std::move(d);
        }
        Bytes link;
        put32(link, uint32_t(kLinkHeader + r.data1.size() + r.data2.size()));
        put32(link, uint32_t(r.data2.size()));
        put32(link, i > 0 ? topicPos(at[i - 1]) : 0xFFFFFFFF);
        put32(link, i + 1 < records.size() ? topicPos(at[i + 1]) : 0xFFFFFFFF);
        put32(link, uint32_t(kLinkHeader + r.data1.size()));
        put8(link, r.type);
        append(link, r.data1);
        append(link, r.data2);
        topicData.insert(topicData.end(), link.begin(), link.end());
    }
    return topicData;
}

// |TOPIC: the stream cut into blocks of 4096 bytes, each with its 12-byte
// header; the last block is padded so that readers may copy whole blocks.
Bytes topicFile(const Bytes& topicData, const std::vector<Record>& records, const TopicLayout& layout) {
    Bytes out;
    size_t nBlocks = (topicData.size() + kTopicBlockData - 1) / kTopicBlockData;
    for (size_t b = 0; b < nBlocks; ++b) {
        size_t start = b * kTopicBlockData, end = start + kTopicBlockData;
        uint32_t lastLink = 0xFFFFFFFF, firstLink = 0xFFFFFFFF, lastHeader = 0xFFFFFFFF;
        for (size_t i = 0; i < records.size(); ++i) {
            if (layout.at[i] < start) {
                lastLink = topicPos(layout.at[i]);
                if (records[i].type == 0x02) lastHeader = topicPos(layout.at[i]);
            } else if (layout.at[i] < end && firstLink == 0xFFFFFFFF) {
                firstLink = topicPos(layout.at[i]);
            }
        }
        put32(out, lastLink);
        put32(out, firstLink);
        put32(out, lastHeader);
        size_t n = std::min(end, topicData.size()) - start;
        out.insert(out.end(), topicData.begin() + long(start), topicData.begin() + long(start + n));
        out.resize((b + 1) * kTopicBlockSize, 0);
    }
    return out;
}

// |CONTEXT: a B+ tree from the context strings' hashes to topic offsets.
bool contextFile(const TopicNames& names, const TopicLayout& layout, Bytes& out, std::string& error) {
    std::vector<TreeEntry> entries;
    for (auto [hash, t] : names.byHash) {  // ascending signed hash order
        TreeEntry e;
        put32(e.leaf, uint32_t(hash));
        put32(e.leaf, layout.topicOffset[t]);
        put32(e.key, uint32_t(hash));
        entries.push_back(std::move(e));
    }
    return buildBtree(entries, 2048, false, "L4", out, error);
}

// |CTXOMAP: the context numbers and their topic offsets.
Bytes contextMapFile(const TopicNames& names, const TopicLayout& layout) {
    Bytes map;
    put16(map, uint16_t(names.byMap.size()));
    for (auto [number, t] : names.byMap) {
        put32(map, number);
        put32(map, layout.topicOffset[t]);
    }
    return map;
}

// |KWBTREE and |KWDATA: the keyword index in the viewer's sort order, each
// keyword with the offsets of its topics.
bool keywordFiles(const HelpSource& src, const TopicLayout& layout, Bytes& tree, Bytes& data, std::string& error) {
    std::map<std::string, std::vector<size_t>, decltype(&lessKeyword)> keywords(&lessKeyword);
    for (size_t i = 0; i < src.topics.size(); ++i)
        for (const std::string& k : src.topics[i].keywords) {
            auto& list = keywords[k];
            if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
        }
    data.clear();
    std::vector<TreeEntry> entries;
    for (const auto& [word, topics] : keywords) {
        TreeEntry e;
        putText(e.leaf, word);
        put16(e.leaf, uint16_t(topics.size()));
        put32(e.leaf, uint32_t(data.size()));
        putText(e.key, word);
        for (size_t t : topics) put32(data, layout.topicOffset[t]);
        entries.push_back(std::move(e));
    }
    return buildBtree(entries, 2048, false, "F24", tree, error);
}

// The file: header, each internal file with its 9-byte header, then the
// directory, whose leaf entries name each file and give its offset.
bool fileSystem(const std::map<std::string, Bytes>& files, Bytes& out, std::string& error) {
    out.assign(16, 0);
    auto putInternal = [&](const Bytes& content) {
        size_t offset = out.size();
        put32(out, uint32_t(content.size() + 9));  // reserved space
        put32(out, uint32_t(content.size()));      // used space
        put8(out, 4);
        append(out, content);
        return offset;
    };
    std::vector<TreeEntry> dir;
    for (const auto& [name, content] : files) {  // std::map: byte order of the names
        size_t offset = putInternal(content);
        TreeEntry e;
        putText(e.leaf, name);
        put32(e.leaf, uint32_t(offset));
        putText(e.key, name);
        dir.push_back(std::move(e));
    }
    Bytes dirTree;
    if (!buildBtree(dir, 1024, true, "z4", dirTree, error)) return false;
    size_t dirOffset = putInternal(dirTree);
    ByteWriter header(out.data(), 16);
    header.u32(0, kFileMagic);
    header.u32(4, uint32_t(dirOffset));
    header.u32(8, 0xFFFFFFFF);  // no free blocks
    header.u32(12, uint32_t(out.size()));
    return true;
}

}  // namespace

std::vector<uint8_t> buildHelpFile(const HelpSource& src, std::string& error) {
    TopicNames names;
    if (!nameTopics(src, names, error)) return {};
    std::vector<Record> records = topicRecords(src);
    TopicLayout layout;
    if (!layOutTopics(records, src.topics.size(), layout, error)) return {};
    Bytes topicData = topicStream(records, src.topics.size(), layout);

    std::map<std::string, Bytes> files;
    files["|SYSTEM"] = systemFile(src.title, layout.topicOffset[0]);
    files["|TOPIC"] = topicFile(topicData, records, layout);
    files["|FONT"] = fontFile();
    files["|CTXOMAP"] = contextMapFile(names, layout);
    if (!contextFile(names, layout, files["|CONTEXT"], error)) return {};
    if (!keywordFiles(src, layout, files["|KWBTREE"], files["|KWDATA"], error)) return {};
    Bytes out;
    if (!fileSystem(files, out, error)) return {};
    return out;
}

}  // namespace kh::help
