// Reading the plain-text help source into topics and paragraphs.
#include "help/help_compiler.h"

#include <cctype>
#include <cstdlib>

namespace kh::help {

namespace {

// Dropping '\r' here lets sources with CRLF line ends parse like those with plain newlines.
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// These are the characters contextHash gives a value; it skips others, so "a-b" would hash like
// "ab". The cast keeps negative char values out of isalnum, where they are undefined.
bool validContext(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return true;
}

// Splits "text {Link text|target} more" into runs.
bool parseRuns(std::string_view text, std::vector<Run>& runs, std::string& error) {
    // Literal text gathers here until a jump or the end of the paragraph closes the run. "See
    // {Setup|setup.1} now" gives "See ", then "Setup" linked to "setup.1", then " now".
    std::string plain;
    while (!text.empty()) {
        size_t open = text.find('{');
        if (open == std::string_view::npos) {
            plain += text;
            break;
        }
        plain += text.substr(0, open);
        size_t close = text.find('}', open);
        size_t bar = text.find('|', open);
        // A bar beyond the closing brace belongs to later text, so "{a} b|c" is refused too.
        if (close == std::string_view::npos || bar == std::string_view::npos || bar > close) {
            error = "a jump must be written {text|context}";
            return false;
        }
        // An empty link marks a run as plain text; jump targets are checked for existence only
        // when the help file is built.
        if (!plain.empty()) runs.push_back({plain, {}});
        plain.clear();
        std::string_view label = text.substr(open + 1, bar - open - 1);
        std::string_view target = text.substr(bar + 1, close - bar - 1);
        if (label.empty() || !validContext(target)) {
            error = "a jump needs a text and a context string of letters, digits, '_' or '.'";
            return false;
        }
        runs.push_back({std::string(label), std::string(target)});
        text.remove_prefix(close + 1);
    }
    if (!plain.empty()) runs.push_back({plain, {}});
    return true;
}

}  // namespace

// Works line by line: directives fill the topic, while text lines collect in pending until flush
// turns them into a paragraph. On failure, out may hold part of the source.
bool parseHelpSource(std::string_view text, HelpSource& out, std::string& error) {
    out = HelpSource{};
    Topic* topic = nullptr;
    Paragraph::Kind kind = Paragraph::Kind::Body;
    std::string pending;  // text of the paragraph being collected
    bool open = false;
    int lineNo = 0;

    auto fail = [&](const std::string& msg) {
        error = "line " + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    // Ends the open paragraph, if there is one, and adds it to the current topic. Paragraphs open
    // only after the check for a topic, so topic is set here.
    auto flush = [&]() -> bool {
        if (!open) return true;
        open = false;
        Paragraph p;
        p.kind = kind;
        std::string err;
        if (!parseRuns(pending, p.runs, err)) return fail(err);
        pending.clear();
        if (!p.runs.empty()) topic->paragraphs.push_back(std::move(p));
        return true;
    };

    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // The last line may lack a newline; then everything left is consumed and the loop ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        std::string_view line = trimRight(raw);

        // A comment line does not flush, so a paragraph carries on across it. An indented '#' is
        // ordinary text.
        if (!line.empty() && line.front() == '#') continue;
        if (!line.empty() && line.front() == '@') {
            // Flushing comes before the directive is handled, so that the text above "@topic"
            // still goes to the previous topic.
            if (!flush()) return false;
            size_t sp = line.find(' ');
            // For "@topic setup" the space is at 6, so the name is the 5 characters from 1.
            std::string_view name = line.substr(1, sp == std::string_view::npos ? line.npos : sp - 1);
            std::string_view arg = sp == std::string_view::npos ? std::string_view{} : trimLeft(line.substr(sp));
            if (name == "helptitle") {
                if (arg.empty()) return fail("@helptitle needs a text");
                out.title = arg;
            } else if (name == "topic") {
                if (!validContext(arg)) return fail("@topic needs a context string of letters, digits, '_' or '.'");
                out.topics.push_back(Topic{});
                // push_back may move the topics, so the pointer is taken afresh after each one.
                topic = &out.topics.back();
                topic->context = arg;
                topic->line = lineNo;
            } else if (!topic) {
                return fail("@" + std::string(name) + " outside a topic");
            } else if (name == "title") {
                if (arg.empty()) return fail("@title needs a text");
                topic->title = arg;
            } else if (name == "keyword") {
                if (arg.empty()) return fail("@keyword needs a text");
                topic->keywords.emplace_back(arg);
            } else if (name == "map") {
                char* end = nullptr;
                std::string num(arg);
                unsigned long v = std::strtoul(num.c_str(), &end, 10);
                // strtoul stops at the first non-digit, so "12x" leaves end on 'x' and fails.
                // Empty text needs its own test, as end would then sit on the terminator.
                if (num.empty() || *end != 0 || v == 0 || v > 0xFFFFFFFFul)
                    return fail("@map needs a positive context number");
                topic->maps.push_back(uint32_t(v));
            } else {
                return fail("unknown directive @" + std::string(name));
            }
            continue;
        }
        if (line.empty()) {
            if (!flush()) return false;
            continue;
        }
        if (!topic) return fail("text before the first @topic");
        // Indentation is read from raw, because body has already lost it.
        bool continuation = raw.front() == ' ' || raw.front() == '\t';
        std::string_view body = trimLeft(line);
        if (body.substr(0, 2) == "- ") {
            if (!flush()) return false;
            kind = Paragraph::Kind::Item;
            pending = trimLeft(body.substr(2));
            open = true;
        } else if (body.substr(0, 3) == "== ") {
            if (!flush()) return false;
            kind = Paragraph::Kind::SubHeading;
            pending = trimLeft(body.substr(3));
            open = true;
            // A sub-heading is a single line, so it closes at once and the next text line starts a
            // new paragraph.
            if (!flush()) return false;
        } else if (open && (continuation || kind == Paragraph::Kind::Body)) {
            pending += ' ';
            pending += body;
        } else {
            if (!flush()) return false;
            kind = Paragraph::Kind::Body;
            pending = body;
            open = true;
        }
    }
    // The last paragraph may have no blank line or directive after it to close it.
    if (topic && !flush()) return false;

    if (out.title.empty()) {
        lineNo = 1;
        return fail("the file needs a @helptitle");
    }
    // buildHelpFile takes the first topic as the contents topic, so there must be one.
    if (out.topics.empty()) {
        lineNo = 1;
        return fail("the file has no topic");
    }
    for (const Topic& t : out.topics) {
        if (t.title.empty()) {
            // Points the message at the line of the topic's "@topic".
            lineNo = t.line;
            return fail("topic " + t.context + " has no @title");
        }
    }
    return true;
}

}  // namespace kh::help
