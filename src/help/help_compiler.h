// The help compiler: reads our plain-text help source and writes a Windows
// Help (.hlp, version 3.1 layout, uncompressed) file that winhlp32 opens.
//
// Source format, one directive or text line per line:
//   @helptitle <text>      title of the whole file (once, before any topic)
//   @topic <context>       starts a topic; <context> is its context string
//   @title <text>          the topic's title (shown as its heading)
//   @keyword <text>        an index keyword leading to this topic (repeatable)
//   @map <number>          a help context number opening this topic (repeatable)
//   # ...                  comment
// Other lines are text: consecutive lines form one paragraph, a blank line
// ends it, a line starting with "- " is a list item of its own (continued
// by indented lines), a line
// starting with "== " is a sub-heading. {Text|context} is a jump to another
// topic. The first topic is the contents topic.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kh::help {

struct Run {
    std::string text;
    std::string link;  // context string of the jump target; empty for plain text
};

struct Paragraph {
    enum class Kind { Heading, SubHeading, Body, Item };
    Kind kind = Kind::Body;
    std::vector<Run> runs;
};

struct Topic {
    std::string context;
    std::string title;
    std::vector<std::string> keywords;
    std::vector<uint32_t> maps;
    std::vector<Paragraph> paragraphs;
    int line = 0;  // source line of the @topic directive
};

struct HelpSource {
    std::string title;
    std::vector<Topic> topics;
};

// Parses the source text; on failure returns false with "line N: message".
bool parseHelpSource(std::string_view text, HelpSource& out, std::string& error);

// Builds the help file; on failure (a jump to an unknown topic, a context
// number or context string used twice) returns an empty vector and the error.
std::vector<uint8_t> buildHelpFile(const HelpSource& src, std::string& error);

// The hash under which a context string is stored and looked up.
int32_t contextHash(std::string_view context);

}  // namespace kh::help
