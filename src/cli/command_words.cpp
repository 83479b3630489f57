// Command words through CLI11. CLI11 reports through exceptions; they end here.
#include "cli/command_words.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "databin/base/printable.h"

namespace cli {

std::optional<int> parseCommandWords(CLI::App& parser, const CommandArgs& args, std::string_view usage) {
    // CLI11 takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend() - 1);
    try {
        parser.parse(words);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::fputs(parser.help().c_str(), stdout);
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        return reportUsageError(parser, error.what(), usage);
    }
}

// The parser's complaint may quote a word as typed: its control bytes are escaped like a name's.
int reportUsageError(const CLI::App& parser, std::string_view what, std::string_view usage) {
    const std::string shown = databin::printable(what);
    std::fprintf(stderr, "%s: %s\nusage: %s %.*s\n", parser.get_name().c_str(), shown.c_str(),
                 parser.get_name().c_str(), static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

}  // namespace cli
