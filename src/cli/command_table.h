// The command table: one row per command word, and the dispatcher that picks a row.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/command_args.h"

namespace cli {

struct CommandRow {
    std::string_view word;                    // matched without regard to ASCII case
    std::string_view alias;                   // a short word that runs the same row, matched the same way; may be empty
    std::size_t minWordCount;                 // words needed, the command word included; with fewer, nothing is done
    int (*handler)(const CommandArgs& args);  // returns the exit status
    std::string_view usage;                   // the words after the command word, as its usage line shows them
                                              // (the help folds a long list of options: help_command.cpp)
    std::string_view summary;                 // one line for help; rows without one are left out of it
};

// The rows, in the order they are tried.
std::span<const CommandRow> commandTable();

// True when `a` and `b` are equal once ASCII letters are folded to one case.
bool sameCommandWord(std::string_view a, std::string_view b);

// True when `word` names `row`: its word or its alias, without regard to ASCII case.
bool namesRow(std::string_view word, const CommandRow& row);

// The first row that `word` names, or nullptr when none does.
const CommandRow* findRow(std::string_view word);

// True when `word` names a row of the table.
bool namesAnyRow(std::string_view word);

// Runs the handler of the first row whose word or alias matches word 0, if enough words are there, and
// returns its exit status; otherwise does nothing at all and returns 0.
int dispatch(const CommandArgs& args);

// The process entry: dispatches the arguments (or, started from the file manager, takes them
// for dropped files: drop_start.h) and returns the exit status.
int runEntry(int argc, const char* const* argv);

}  // namespace cli
