// Command words through CLI11. CLI11 reports through exceptions; they end here.
#include "cli/command_words.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/commands.h"
#include "databin/base/printable.h"

namespace cli {

std::string commandName(const CommandArgs& args) { return "databin " + (args.empty() ? std::string() : args[0]); }

std::optional<int> parseCommandWords(CLI::App& parser, const CommandArgs& args) {
    // CLI11 takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend() - 1);
    try {
        parser.parse(words);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::fputs(parser.help().c_str(), stdout);
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        return reportUsageError(args, error.what());
    }
}

// The parser's complaint may quote a word as typed: its control bytes are escaped like a name's.
// The command word itself named a row, so it is printable already.
int reportUsageError(const CommandArgs& args, std::string_view what) {
    const std::string name = commandName(args);
    const CommandRow* row = args.empty() ? nullptr : findRow(args[0]);
    const std::string_view usage = row != nullptr ? row->usage : std::string_view();
    const std::string shown = databin::printable(what);
    std::fprintf(stderr, "%s: %s\nusage: %s %.*s\n", name.c_str(), shown.c_str(), name.c_str(),
                 static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

}  // namespace cli
