// Reading a command's words with CLI11, for the commands beyond unpack and import: their flags,
// positional words, usage line and the exit status of a usage error.
#pragma once

#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/command_args.h"

namespace cli {

// Parses the words after the command word (args[1..]) into the options of `parser`, made by the
// adapter as `CLI::App parser{SUMMARY, "databin WORD"}`. Returns nothing
// when the command should run; otherwise the exit status it ends with: kExitOk after printing
// the command's help for --help, kExitUsage after printing what is wrong and the usage line
// "usage: databin WORD USAGE" on standard error.
std::optional<int> parseCommandWords(CLI::App& parser, const CommandArgs& args, std::string_view usage);

// Prints "databin WORD: WHAT" and the usage line on standard error, as a usage error found
// after parsing (a word of the wrong form); returns kExitUsage.
int reportUsageError(const CLI::App& parser, std::string_view what, std::string_view usage);

}  // namespace cli
