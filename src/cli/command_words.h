// Reading a command's words with CLI11, for the commands beyond unpack and import: their flags,
// positional words, usage line and the exit status of a usage error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/command_args.h"

namespace cli {

// "databin WORD", with WORD the command word as the user typed it (args[0]): "databin extract"
// for `databin extract ...`. The command's parser, its help and its error lines go by this name.
std::string commandName(const CommandArgs& args);

// Parses the words after the command word (args[1..]) into the options of `parser`, made by the
// adapter as `CLI::App parser{DESCRIPTION, commandName(args)}`. Returns nothing when the command
// should run; otherwise the exit status it ends with: kExitOk after printing the command's help
// for --help, kExitUsage after printing what is wrong and the usage line (reportUsageError).
std::optional<int> parseCommandWords(CLI::App& parser, const CommandArgs& args);

// Prints "databin WORD: WHAT" and the usage line "usage: databin WORD USAGE" on standard error,
// USAGE from the command table's row that args[0] names; returns kExitUsage. Also for a usage
// error found after parsing (a word of the wrong form).
int reportUsageError(const CommandArgs& args, std::string_view what);

}  // namespace cli
