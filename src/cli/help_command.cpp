// The help and version commands.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/command_table.h"
#include "cli/commands.h"

namespace cli {
namespace {

std::string synopsis(const CommandRow& row) {
    std::string text(row.word);
    if (!row.usage.empty()) text.append(" ").append(row.usage);
    return text;
}

}  // namespace

int helpCommand(const CommandArgs&) {
    std::printf("databin %s: unpack, inspect and edit a game's databin archive\n\n", DATABIN_VERSION);
    std::printf(
        "usage: databin COMMAND [ARGUMENTS]\n\n"
        "commands (the short word or the full one, matched without regard to case):\n");
    std::size_t aliasWidth = 0;
    std::size_t synopsisWidth = 0;
    for (const CommandRow& row : commandTable()) {
        if (row.summary.empty()) continue;
        aliasWidth = std::max(aliasWidth, row.alias.size());
        synopsisWidth = std::max(synopsisWidth, synopsis(row).size());
    }
    for (const CommandRow& row : commandTable()) {
        if (row.summary.empty()) continue;
        std::printf("  %-*.*s  %-*s  %.*s\n", static_cast<int>(aliasWidth), static_cast<int>(row.alias.size()),
                    row.alias.data(), static_cast<int>(synopsisWidth), synopsis(row).c_str(),
                    static_cast<int>(row.summary.size()), row.summary.data());
    }
    std::printf(
        "\nhelp, --help, -h: this help; --version: the version\n"
        "DATABIN_THREADS=N: threads that decode and compress (default: one per hardware thread)\n");
    return kExitOk;
}

int versionCommand(const CommandArgs&) {
    std::printf("databin %s\n", DATABIN_VERSION);
    return kExitOk;
}

}  // namespace cli
