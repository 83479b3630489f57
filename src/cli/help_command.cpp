// The help and version commands.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/command_table.h"
#include "cli/commands.h"
#include "platform/thread_count.h"

namespace cli {
namespace {

// The help fits a console that is 80 columns wide without wrapping there: 79 at most, since a
// character in the last column already moves the cursor to the next row.
constexpr std::size_t kWidth = 79;

// A synopsis names this many options at most: a command with more shows "[OPTION ...]" in their
// place, and its summary sends the reader to the command's own --help.
constexpr std::size_t kMostOptionsShown = 3;

// The row's word and usage, with the options folded as above.
std::string synopsis(const CommandRow& row) {
    std::string_view usage = row.usage;
    std::size_t options = 0;
    for (std::size_t at = usage.find("[--"); at != std::string_view::npos; at = usage.find("[--", at + 1)) ++options;
    const bool folded = options > kMostOptionsShown;
    if (folded) usage = usage.substr(0, usage.find(" [--"));
    std::string text(row.word);
    if (!usage.empty()) text.append(" ").append(usage);
    if (folded) text.append(" [OPTION ...]");
    return text;
}

// Prints `text` after `lead`, broken at blanks into lines of kWidth columns at most; each line
// after the first starts with `indent` blanks.
void printWrapped(const std::string& lead, std::string_view text, std::size_t indent) {
    std::string line = lead;
    bool lineHasWord = false;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (lineHasWord && line.size() + 1 + word.size() > kWidth) {
            std::printf("%s\n", line.c_str());
            line.assign(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord) line += ' ';
        line.append(word);
        lineHasWord = true;
    }
    std::printf("%s\n", line.c_str());
}

// The words beyond the archive commands, by what they do. The help's closing line names, for
// each, every row that runs it: "help, --help, -h: this help; --version: the version".
struct OtherWords {
    int (*handler)(const CommandArgs&);
    std::string_view what;
};
constexpr OtherWords kOtherWords[] = {{helpCommand, "this help"}, {versionCommand, "the version"}};

std::string otherWordsLine() {
    std::string line;
    for (const OtherWords& other : kOtherWords) {
        if (!line.empty()) line += "; ";
        bool first = true;
        for (const CommandRow& row : commandTable()) {
            if (row.handler != other.handler) continue;
            line.append(first ? "" : ", ").append(row.word);
            first = false;
        }
        line.append(": ").append(other.what);
    }
    return line;
}

}  // namespace

int helpCommand(const CommandArgs&) {
    std::printf("databin %s: unpack, inspect and edit a game's databin archive\n\n", DATABIN_VERSION);
    std::printf(
        "usage: databin COMMAND [ARGUMENTS]\n\n"
        "commands (the short word or the full one, matched without regard to case):\n");
    std::size_t aliasWidth = 0;
    for (const CommandRow& row : commandTable()) aliasWidth = std::max(aliasWidth, row.alias.size());
    // Each command: its short word and synopsis, then its summary on lines of its own, indented
    // under the synopsis; a synopsis too long for a line goes on two steps further in.
    const std::size_t summaryIndent = 2 + aliasWidth + 2;
    for (const CommandRow& row : commandTable()) {
        if (row.summary.empty()) continue;
        std::string lead = "  " + std::string(row.alias);
        lead.resize(summaryIndent, ' ');
        printWrapped(lead, synopsis(row), summaryIndent + 2);
        printWrapped(std::string(summaryIndent, ' '), row.summary, summaryIndent);
    }
    const std::string threads = std::string(platform::kThreadsVariable) + "=N: ";
    std::printf("\n%s\n%sthreads that decode and compress\n%*s(default: one per hardware thread)\n",
                otherWordsLine().c_str(), threads.c_str(), static_cast<int>(threads.size()), "");
    return kExitOk;
}

int versionCommand(const CommandArgs&) {
    std::printf("databin %s\n", DATABIN_VERSION);
    return kExitOk;
}

}  // namespace cli
