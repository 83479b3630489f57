// The ngpcCompact command: "ngpcCompact ARCHIVE [--force] [--dry-run]".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "databin/write/compact.h"

namespace cli {

// 0 compacted (or nothing to reclaim), 1 a write failed and the archive is as it was, 2 the words
// were wrong or the archive cannot be read or is damaged.
int compactCommand(const CommandArgs& args) {
    CLI::App parser{"Rewrite ARCHIVE without the bytes no entry uses", commandName(args)};
    std::string archivePath;
    databin::CompactOptions options;
    parser.add_option("ARCHIVE", archivePath, "the databin archive")->required();
    parser.add_flag("--force", options.force,
                    "compact an archive of no entries, or one that would lose more than half");
    parser.add_flag("--dry-run", options.dryRun, "print what would be reclaimed and change nothing");
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    ConsoleEvents events;
    return exitStatusFor(databin::compactArchive(archivePath, events, options));
}

}  // namespace cli
