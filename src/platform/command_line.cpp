// The Windows command line's words, split here so that every platform can test the rules.
#include "platform/command_line.h"

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The program name: up to the next quote when it starts with one, else up to the first blank.
std::size_t afterProgramName(std::string_view line) {
    std::size_t pos = 0;
    if (!line.empty() && line[0] == '"') {
        pos = line.find('"', 1);
        pos = pos == std::string_view::npos ? line.size() : pos + 1;
    }
    while (pos < line.size() && !isBlank(line[pos])) ++pos;
    return pos;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = afterProgramName(line);
    while (true) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos >= line.size()) return words;
        std::string word;
        bool quoted = false;
        bool heldQuote = false;  // the word holds a quote that its writer escaped
        while (pos < line.size() && (quoted || !isBlank(line[pos]))) {
            if (line[pos] == '\\') {
                std::size_t run = 0;
                while (pos < line.size() && line[pos] == '\\') ++run, ++pos;
                if (pos >= line.size() || line[pos] != '"') {
                    word.append(run, '\\');
                } else if (run % 2 == 0) {
                    word.append(run / 2, '\\');  // the quote is taken below
                } else {
                    const bool endsWord = pos + 1 >= line.size() || isBlank(line[pos + 1]);
                    if (quoted && endsWord && !heldQuote) {
                        word.append(run / 2 + 1, '\\');
                        quoted = false;
                    } else {
                        word.append(run / 2, '\\');
                        word += '"';
                        heldQuote = true;
                    }
                    ++pos;
                }
                continue;
            }
            if (line[pos] == '"') {
                if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                    word += '"';  // "" inside quotes: a quote, and the quotes go on
                    heldQuote = true;
                    ++pos;
                } else {
                    quoted = !quoted;
                }
                ++pos;
                continue;
            }
            word += line[pos++];
        }
        words.push_back(std::move(word));
    }
}

}  // namespace platform
