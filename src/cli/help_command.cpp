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
    std::printf("usage: databin COMMAND [ARGUMENTS]\n\ncommands (matched without regard to case):\n");
    std::size_t width = 0;
    for (const CommandRow& row : commandTable()) {
        if (!row.summary.empty()) width = std::max(width, synopsis(row).size());
    }
    for (const CommandRow& row : commandTable()) {
        if (row.summary.empty()) continue;
        std::printf("  %-*s  %.*s\n", static_cast<int>(width), synopsis(row).c_str(),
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
