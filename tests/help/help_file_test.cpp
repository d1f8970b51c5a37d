// The help compiler's output read back by a reader written from the file
// format, walking the file the way a help viewer does: the directory B+
// tree, |SYSTEM, the topic chain in |TOPIC, and the lookups by context
// number, context string and keyword.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/util/bytes.h"
#include "help/help_compiler.h"

namespace {

using kh::ByteReader;
using Bytes = std::vector<uint8_t>;

// One topic record together with the paragraph records that follow it in the chain. The offset
// counts characters within numbered blocks and is not a byte position in the file.
struct ReadTopic {
    uint32_t offset = 0;  // topic offset
    std::string title;
    std::string text;  // the strings of its paragraphs, paragraphs ended by '\n'
    // Context hashes as stored in the text; they are resolved through ReadFile::context.
    std::vector<int32_t> jumps;
};

// What readHelp found. When error is not empty, reading stopped early or a check failed, and the
// other fields may be incomplete.
struct ReadFile {
    std::string error;
    std::vector<std::string> names;                          // directory order
    std::map<std::string, std::pair<size_t, size_t>> files;  // content start, size
    std::string title;
    // Keeps this value if |SYSTEM has no contents record.
    uint32_t contents = 0xFFFFFFFF;
    std::vector<ReadTopic> topics;
    // Context string hash to topic offset; the next map goes from context number to topic offset.
    std::map<int32_t, uint32_t> context;
    std::map<uint32_t, uint32_t> map;
    std::map<std::string, std::vector<uint32_t>> keywords;
};

// Walks a B+ tree: down the leftmost path to the first leaf, then along
// the leaves; calls leaf(entry) which returns the entry's size.
template <class Leaf>
bool walkTree(const ByteReader& r, size_t at, Leaf leaf, std::string& error) {
    if (r.u16(at) != 0x293B) return error = "bad B+ tree magic", false;
    uint16_t pageSize = r.u16(at + 4);
    uint16_t page = r.u16(at + 26);
    uint16_t levels = r.u16(at + 32);
    uint32_t total = r.u32(at + 34);
    size_t pages = at + 38;
    // On an index page the word at 4 names the leftmost child. With one level the loop does not
    // run, because the root is already the leaf.
    for (uint16_t l = 1; l < levels; ++l) page = r.u16(pages + size_t(page) * pageSize + 4);
    uint32_t seen = 0;
    // 0xFFFF ends the chain of leaves; the guard stops a chain that runs in a circle.
    for (int guard = 0; page != 0xFFFF && guard < 1000; ++guard) {
        size_t p = pages + size_t(page) * pageSize;
        if (!r.has(p, pageSize)) return error = "B+ tree page outside the file", false;
        // A leaf page has an 8-byte header with the entry count at 2 and the next leaf at 6; the
        // entries follow it.
        int16_t n = r.i16(p + 2);
        size_t e = p + 8;
        for (int i = 0; i < n; ++i) {
            size_t len = leaf(e);
            // The callback returns 0 for an entry it cannot read. A zero size would also keep the
            // walk on the same spot.
            if (len == 0 || e + len > p + pageSize) return error = "bad B+ tree entry", false;
            e += len;
            ++seen;
        }
        page = r.u16(p + 6);
    }
    // The header's total catches leaves that the chain misses or visits twice.
    if (seen != total) return error = "B+ tree entry count mismatch", false;
    return true;
}

// The lowest bit of the first byte gives the size: clear for one byte, set for two. The value is
// stored doubled with a bias, so 0x86 reads as (134 - 128) / 2 = 3. The position moves past the
// bytes read, which is all the paragraph reader needs from it.
int fetchShort(const ByteReader& r, size_t& at) {
    if (r.u8(at) & 1) {
        int v = (int(r.u16(at)) - 0x8000) / 2;
        at += 2;
        return v;
    }
    int v = (int(r.u8(at)) - 0x80) / 2;
    at += 1;
    return v;
}
// The unsigned form has no bias: the byte 0x14 reads as 10. Two bytes reach up to 32767.
unsigned fetchUShort(const ByteReader& r, size_t& at) {
    if (r.u8(at) & 1) {
        unsigned v = r.u16(at) / 2u;
        at += 2;
        return v;
    }
    unsigned v = r.u8(at) / 2u;
    at += 1;
    return v;
}
// The same scheme one size up: two bytes, or four when the lowest bit is set.
long fetchLong(const ByteReader& r, size_t& at) {
    if (r.u8(at) & 1) {
        long v = (long(r.u32(at)) - 0x80000000L) / 2;
        at += 4;
        return v;
    }
    long v = (long(r.u16(at)) - 0x8000) / 2;
    at += 2;
    return v;
}

// Reads in order of dependence: the file header, the directory that locates the internal files,
// |SYSTEM, the topic chain and last the lookup tables. It collects offsets and hashes without
// resolving them; the tests do that with topicAt.
ReadFile readHelp(const Bytes& data) {
    ReadFile f;
    ByteReader r(data.data(), data.size());
    auto fail = [&](const std::string& e) {
        f.error = e;
        return f;
    };
    if (r.u32(0) != 0x00035F3F) return fail("bad file magic");
    if (r.u32(12) != data.size()) return fail("file size field wrong");
    size_t dir = r.u32(4);
    // An internal file starts with a 9-byte header, so the directory's tree begins at dir + 9.
    if (!r.has(dir, 9)) return fail("directory outside the file");
    std::string prev;
    if (!walkTree(
            r, dir + 9,
            [&](size_t e) -> size_t {
                size_t len = r.terminatedLength(e);
                if (len == std::string::npos) return 0;
                std::string name = r.text(e, len + 1);
                // The comparison is strict, so a name that appears twice counts as unsorted too.
                if (!f.names.empty() && !(prev < name)) f.error = "directory not sorted";
                prev = name;
                f.names.push_back(name);
                // An entry is the name, its zero byte and a 4-byte offset: "|TOPIC" takes 6 + 5 =
                // 11 bytes.
                size_t off = r.u32(e + len + 1);
                uint32_t reserved = r.u32(off), used = r.u32(off + 4);
                if (!r.has(off, reserved) || reserved < used + 9) f.error = "internal file " + name + " does not fit";
                // The stored range leaves out the 9-byte header, so later reads start at the
                // content itself.
                f.files[name] = {off + 9, reserved - 9};
                return len + 5;
            },
            f.error))
        return f;
    // The callback can set an error while walkTree still returns true, so the text is checked as
    // well.
    if (!f.error.empty()) return f;
    // Checked before the lookups below, because [] on a missing name would quietly add an empty
    // range at position 0.
    for (const char* need : {"|SYSTEM", "|TOPIC", "|FONT", "|CONTEXT", "|CTXOMAP", "|KWBTREE", "|KWDATA"})
        if (!f.files.count(need)) return fail(std::string("missing ") + need);

    auto [sys, sysSize] = f.files["|SYSTEM"];
    if (r.u16(sys) != 0x036C || r.u16(sys + 4) != 1 || r.u16(sys + 2) <= 16) return fail("bad |SYSTEM header");
    if (r.u16(sys + 10) != 0) return fail("|SYSTEM says compressed");
    // The records are a type word, a size word and the data, so each step is 4 plus the size. Type
    // 1 holds the title and type 3 the contents topic's offset.
    for (size_t p = sys + 12; p + 4 <= sys + sysSize; p += 4 + r.u16(p + 2)) {
        if (r.u16(p) == 1) f.title = r.text(p + 4, r.u16(p + 2));
        if (r.u16(p) == 3) f.contents = r.u32(p + 4);
    }

    // |TOPIC: 4096-byte blocks, each a 12-byte header and 4084 data bytes.
    auto [top, topSize] = f.files["|TOPIC"];
    if (topSize % 4096 != 0) return fail("|TOPIC not whole blocks");
    // With the block headers dropped, a record that runs over the end of a block lies in one piece
    // here.
    Bytes stream;
    for (size_t b = 0; b < topSize / 4096; ++b) {
        auto blk = r.bytes(top + b * 4096 + 12, 4084);
        stream.insert(stream.end(), blk.begin(), blk.end());
    }
    ByteReader t(stream.data(), stream.size());
    // Positions in the chain count the 12-byte block header, so the first record is at 0x0C.
    uint32_t ref = 0x0C;
    size_t oldBlock = SIZE_MAX, chars = 0;
    for (int guard = 0; ref != 0xFFFFFFFF; ++guard) {
        if (guard > 100000) return fail("topic chain does not end");
        // The block number is above bit 14 and the place within the block below it: 0x400C means
        // block 1, place 0, which is byte 4084 of the stream.
        size_t block = (ref - 0x0C) >> 14, inBlock = (ref - 0x0C) & 0x3FFF;
        if (inBlock >= 4084) return fail("topic position outside its block");
        size_t at = block * 4084 + inBlock;
        if (!t.has(at, 21)) return fail("topic record outside |TOPIC");
        // len1 covers the 21-byte record header and the formatting data, len2 the text after them.
        // Together they must fill the record, as nothing is compressed.
        uint32_t blockSize = t.u32(at), len2 = t.u32(at + 4), len1 = t.u32(at + 16);
        if (!t.has(at, blockSize) || len1 + len2 != blockSize) return fail("topic record sizes wrong");
        // Characters are counted afresh in each block, since a topic offset names the block and
        // the characters before the topic in it.
        if (block != oldBlock) {
            oldBlock = block;
            chars = 0;
        }
        uint8_t type = t.u8(at + 20);
        if (type == 0x02) {
            ReadTopic topic;
            // A topic in block 1 with 120 characters before it gets 32768 + 120 = 32888.
            topic.offset = uint32_t(block * 0x8000 + chars);
            topic.title = t.text(at + len1, len2);
            f.topics.push_back(topic);
        } else if (type == 0x20) {
            if (f.topics.empty()) return fail("paragraph before the first topic");
            ReadTopic& topic = f.topics.back();
            size_t p = at + 21;
            // Read only to move past it: its length varies, and the character count comes straight
            // after.
            fetchLong(t, p);
            chars += fetchUShort(t, p);
            p += 4;
            uint16_t bits = t.u16(p);
            p += 2;
            // Each of these bits announces one packed short, which has to be skipped to reach the
            // first format command.
            for (uint16_t bit : {0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040})
                if (bits & bit) fetchShort(t, p);
            if (bits & ~0x007E) return fail("unexpected paragraph bits");
            size_t s = at + len1, end1 = at + len1, end2 = at + blockSize;
            // Two cursors move together: s through the zero-terminated strings and p through the
            // format commands, with one command after each string.
            while (s < end2 && p < end1) {
                size_t n = t.terminatedLength(s);
                if (n == std::string::npos || s + n >= end2) return fail("unterminated text");
                topic.text += t.text(s, n + 1);
                s += n + 1;
                // 0xFF ends the record, 0x80 carries two bytes, 0x82 ends a paragraph, 0xE3 opens
                // a jump with a 4-byte hash, and 0x89 has no data. An unknown command is an error
                // because its length would be unknown and p would lose its place.
                uint8_t cmd = t.u8(p++);
                if (cmd == 0xFF) break;
                if (cmd == 0x80)
                    p += 2;
                else if (cmd == 0x82)
                    topic.text += '\n';
                else if (cmd == 0xE3) {
                    topic.jumps.push_back(t.i32(p));
                    p += 4;
                } else if (cmd != 0x89)
                    return fail("unknown format command");
            }
        } else {
            return fail("unknown topic record type");
        }
        ref = t.u32(at + 12);
    }

    auto [ctx, ctxSize] = f.files["|CONTEXT"];
    int32_t lastHash = INT32_MIN;
    walkTree(
        r, ctx,
        [&](size_t e) -> size_t {
            // Hashes are ordered as signed numbers, so those with the top bit set come first.
            int32_t h = r.i32(e);
            if (h < lastHash) f.error = "|CONTEXT not sorted";
            lastHash = h;
            f.context[h] = r.u32(e + 4);
            return 8;
        },
        f.error);
    auto [cmap, cmapSize] = f.files["|CTXOMAP"];
    // A count word is followed by pairs of 8 bytes, the context number and then the topic offset.
    for (size_t i = 0; i < r.u16(cmap); ++i) f.map[r.u32(cmap + 2 + 8 * i)] = r.u32(cmap + 6 + 8 * i);
    auto [kwd, kwdSize] = f.files["|KWDATA"];
    auto [kwb, kwbSize] = f.files["|KWBTREE"];
    walkTree(
        r, kwb,
        [&](size_t e) -> size_t {
            size_t len = r.terminatedLength(e);
            if (len == std::string::npos) return 0;
            std::string word = r.text(e, len + 1);
            // After the word and its zero byte come a count and a position in |KWDATA, where that
            // many topic offsets stand. The entry is therefore len + 1 + 2 + 4 bytes.
            int16_t count = r.i16(e + len + 1);
            uint32_t at = r.u32(e + len + 3);
            if (count < 1 || at + 4u * unsigned(count) > kwdSize) f.error = "keyword data outside |KWDATA";
            for (int i = 0; i < count; ++i) f.keywords[word].push_back(r.u32(kwd + at + 4 * i));
            return len + 7;
        },
        f.error);
    return f;
}

// The topic a viewer shows for a topic offset: the last one starting at or before it.
const ReadTopic* topicAt(const ReadFile& f, uint32_t offset) {
    // With topics at 0 and 120, offset 100 gives the first. The result is null if no topic starts
    // early enough, and it points into f.topics, so f must outlive it.
    const ReadTopic* found = nullptr;
    for (const ReadTopic& t : f.topics)
        if (t.offset <= offset && (!found || found->offset < t.offset)) found = &t;
    return found;
}

// Failure in either step shows as an empty result with the reason in error.
Bytes compile(const std::string& text, std::string& error) {
    kh::help::HelpSource src;
    if (!kh::help::parseHelpSource(text, src, error)) return {};
    return kh::help::buildHelpFile(src, error);
}

// A file that cannot be opened gives an empty string; the minimum counts in the program help test
// keep that from passing unnoticed.
std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The help context numbers the program passes: every IDH_ definition of the
// resource header, so that a dialog given a new number is checked too.
std::map<uint32_t, std::string> programContexts() {
    std::map<uint32_t, std::string> out;
    std::istringstream in(readText(KH_RESOURCE_IDS));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string define, name;
        uint32_t number = 0;
        // The third word must read as a number, so guards and other definitions drop out. If two
        // names share a number, the first one is kept.
        if (words >> define >> name >> number && define == "#define" && name.rfind("IDH_", 0) == 0)
            out.emplace(number, name);
    }
    return out;
}

// The text of every menu command of the resource library, without its
// accelerator mark and dots.
std::vector<std::string> menuCommands() {
    std::vector<std::string> out;
    std::istringstream in(readText(KH_MENU_RC));
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find("MENUITEM \"");
        // Popup titles count as commands too. A separator has no quoted text after MENUITEM and is
        // passed over.
        if (at == std::string::npos) at = line.find("POPUP \"");
        if (at == std::string::npos) continue;
        size_t open = line.find('"', at), close = line.find('"', open + 1);
        std::string text;
        // The shortcut key after the tab is not part of the command's name.
        std::string item = line.substr(open + 1, close - open - 1);
        // The resource script spells the tab as a backslash and a t, so those two characters are
        // searched for. Without them the whole text stays.
        item = item.substr(0, item.find("\\t"));
        for (char c : item)
            if (c != '&' && c != '.') text += c;
        out.push_back(text);
    }
    return out;
}

TEST(HelpFile, ProgramHelpAnswersEveryContextNumberAndKeyword) {
    std::string error;
    Bytes file = compile(readText(KH_HELP_TEXT), error);
    ASSERT_FALSE(file.empty()) << error;
    ReadFile f = readHelp(file);
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.names,
              (std::vector<std::string>{"|CONTEXT", "|CTXOMAP", "|FONT", "|KWBTREE", "|KWDATA", "|SYSTEM", "|TOPIC"}));
    EXPECT_EQ(f.title, "Kinhaven Help");
    const ReadTopic* contents = topicAt(f, f.contents);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->title, "Kinhaven Help Contents");

    // Each number the program uses opens the start of a topic with a body;
    // the help maps no number that the program does not use.
    std::map<uint32_t, std::string> used = programContexts();
    // Without a minimum, an unreadable header would leave the loops below with nothing to check.
    ASSERT_GE(used.size(), 20u);
    for (uint32_t fixed : {41005u, 41012u, 41017u, 41021u, 41022u, 41025u}) EXPECT_TRUE(used.count(fixed)) << fixed;
    for (const auto& [number, name] : used) {
        ASSERT_TRUE(f.map.count(number)) << name << " " << number << " opens no topic";
        const ReadTopic* t = topicAt(f, f.map[number]);
        ASSERT_TRUE(t) << name;
        // topicAt also accepts an offset in the middle of a topic, so equality is needed to prove
        // that the number opens its start.
        EXPECT_EQ(t->offset, f.map[number]) << name << " points inside a topic";
        // The body must begin with the title as its own paragraph and, by the next check, go on
        // for more than 100 characters.
        EXPECT_EQ(t->text.substr(0, t->title.size() + 1), t->title + "\n") << name;
        EXPECT_GT(t->text.size(), t->title.size() + 100) << name << ": " << t->title;
    }
    for (const auto& [number, offset] : f.map) EXPECT_TRUE(used.count(number)) << number << " is not used";
    EXPECT_EQ(topicAt(f, f.map[41000])->title, "Getting Started");

    // Every keyword of the index leads to at least one topic, at its start.
    ASSERT_GE(f.keywords.size(), 150u);
    for (const auto& [word, offsets] : f.keywords) {
        ASSERT_FALSE(offsets.empty()) << word;
        for (uint32_t o : offsets) {
            const ReadTopic* t = topicAt(f, o);
            ASSERT_TRUE(t) << word;
            EXPECT_EQ(t->offset, o) << word;
        }
    }
    ASSERT_EQ(f.keywords["getting started"].size(), 1u);
    EXPECT_EQ(topicAt(f, f.keywords["getting started"][0])->title, "Getting Started");

    // Every jump lands on a topic, and every topic is reachable from the
    // contents by jumps.
    std::map<uint32_t, const ReadTopic*> byOffset;
    for (const ReadTopic& t : f.topics) byOffset[t.offset] = &t;
    // A walk along the jumps from the contents topic. A topic is queued only when first reached,
    // so topics that point at each other do not keep it going.
    std::vector<const ReadTopic*> todo{contents};
    std::set<uint32_t> reached{contents->offset};
    while (!todo.empty()) {
        const ReadTopic* t = todo.back();
        todo.pop_back();
        for (int32_t h : t->jumps) {
            ASSERT_TRUE(f.context.count(h)) << "jump in " << t->title;
            const ReadTopic* target = topicAt(f, f.context[h]);
            ASSERT_TRUE(target && target->offset == f.context[h]) << "jump in " << t->title;
            if (reached.insert(target->offset).second) todo.push_back(target);
        }
    }
    for (const ReadTopic& t : f.topics) EXPECT_TRUE(reached.count(t.offset)) << t.title << " cannot be reached";

    // The manual names every command of the menus, and the index has it.
    std::string all;
    for (const ReadTopic& t : f.topics) all += t.text;
    auto lower = [](std::string s) {
        // The cast is needed because tolower is undefined for negative values, which accented
        // letters have where char is signed.
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::set<std::string> index;
    for (const auto& [word, offsets] : f.keywords) index.insert(lower(word));
    std::vector<std::string> commands = menuCommands();
    ASSERT_GE(commands.size(), 50u);
    for (const std::string& c : commands) {
        // The text must contain the command in its exact case, while the index is compared in
        // lower case.
        EXPECT_NE(all.find(c), std::string::npos) << "menu command " << c;
        EXPECT_TRUE(index.count(lower(c))) << "menu command " << c << " is not in the index";
    }
}

TEST(HelpFile, ContextHashFollowsTheViewersRule) {
    using kh::help::contextHash;
    // Each character multiplies the hash by 43 and adds its own value: a is 17 in either case, so
    // "ab" gives 17 * 43 + 18 = 749.
    EXPECT_EQ(contextHash("a"), 17);
    EXPECT_EQ(contextHash("A"), 17);
    EXPECT_EQ(contextHash("ab"), 17 * 43 + 18);
    // The digit 0 counts as 10 and 9 as 9, the dot as 12 and the underscore as 13.
    EXPECT_EQ(contextHash("_0.9"), ((13 * 43 + 10) * 43 + 12) * 43 + 9);
    // Long strings wrap in 32 bits, as the viewer's arithmetic does.
    uint32_t h = 0;
    // Unsigned arithmetic makes the wrap well defined; the result is read as signed only at the
    // end.
    for (char c : std::string("getting_started")) h = h * 43 + uint32_t(c == '_' ? 13 : c - 'a' + 17);
    EXPECT_EQ(contextHash("getting_started"), int32_t(h));
}

// Enough text to fill several topic blocks and enough keywords for a B+
// tree of two levels: offsets stay distinct and every lookup still lands.
TEST(HelpFile, LargeFileSpansBlocksAndTreePages) {
    std::string text = "@helptitle Big\n";
    for (int t = 0; t < 40; ++t) {
        text += "@topic t" + std::to_string(t) + "\n@title Topic " + std::to_string(t) + "\n";
        text += "@map " + std::to_string(1000 + t) + "\n";
        // Topic t gets numbers 12t to 12t + 11, so the 40 topics share no keyword and 480 are
        // expected at the end.
        for (int k = 0; k < 12; ++k)
            text += "@keyword keyword number " + std::to_string(t * 12 + k) + " of a long index\n";
        for (int p = 0; p < 6; ++p)
            text += "Paragraph " + std::to_string(p) + " of topic " + std::to_string(t) +
                    " has some words in it to take up room in the block.\n\n";
        // The remainder sends the last topic's jump back to t0, so no jump lacks a target.
        text += "See {the next topic|t" + std::to_string((t + 1) % 40) + "}.\n";
    }
    std::string error;
    Bytes file = compile(text, error);
    ASSERT_FALSE(file.empty()) << error;
    ReadFile f = readHelp(file);
    ASSERT_EQ(f.error, "");
    ASSERT_GE(f.files["|TOPIC"].second / 4096, 4u);
    ASSERT_EQ(f.topics.size(), 40u);
    // Offsets must rise strictly, also where the chain passes into a new block and the character
    // count restarts.
    for (size_t i = 1; i < f.topics.size(); ++i) ASSERT_LT(f.topics[i - 1].offset, f.topics[i].offset);
    for (int t = 0; t < 40; ++t) {
        const ReadTopic* topic = topicAt(f, f.map[uint32_t(1000 + t)]);
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->title, "Topic " + std::to_string(t));
        // The space after the number keeps topic 3 from matching the text of topic 30.
        EXPECT_NE(topic->text.find("Paragraph 5 of topic " + std::to_string(t) + " "), std::string::npos);
        std::string kw = "keyword number " + std::to_string(t * 12 + 11) + " of a long index";
        ASSERT_TRUE(f.keywords.count(kw)) << kw;
        EXPECT_EQ(topicAt(f, f.keywords[kw][0])->title, topic->title);
    }
    EXPECT_EQ(f.keywords.size(), 480u);
}

TEST(HelpFile, SourceErrorsNameTheLine) {
    // Mistakes tied to one line are reported with its number, and those between topics with the
    // topic's name. The last case clashes because the context hash ignores case, so "a" and "A"
    // both give 17.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"@helptitle T\nloose text\n", "line 2: text before the first @topic"},
        {"@helptitle T\n@topic a\n@title A\n@frobnicate\n", "line 4: unknown directive @frobnicate"},
        {"@helptitle T\n@topic a b\n", "line 2: @topic needs a context string"},
        {"@helptitle T\n@topic a\n@title A\nsee {here\n", "line 4: a jump must be written {text|context}"},
        {"@helptitle T\n@topic a\n@map x1\n", "line 3: @map needs a positive context number"},
        {"@helptitle T\n@topic a\n", "line 2: topic a has no @title"},
        {"@topic a\n@title A\n", "line 1: the file needs a @helptitle"},
        {"@helptitle T\n@topic a\n@title A\nsee {b|nowhere}\n", "topic a: jump to unknown topic nowhere"},
        {"@helptitle T\n@topic a\n@title A\n@map 5\n@topic b\n@title B\n@map 5\n",
         "topic b: context number 5 used twice"},
        {"@helptitle T\n@topic a\n@title A\n@topic A\n@title B\n", "topic A: context string clashes with a"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(compile(c.text, error).empty()) << c.text;
        // Only the start of the message is compared, so it may go on with further detail.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

}  // namespace
