// The ngpcCompact command: "ngpcCompact ARCHIVE [--force] [--dry-run]".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/event_lines.h"
#include "databin/write/compact.h"

namespace cli {

// 0 compacted (or nothing to reclaim), 1 a write failed and the archive is as it was, 2 the words
// were wrong or the archive cannot be read or is damaged.
int compactCommand(const CommandArgs& args) {
    CLI::App parser{"Rewrite ARCHIVE without the bytes no entry uses", "databin ngpcCompact"};
    std::string archivePath;
    databin::CompactOptions options;
    parser.add_option("ARCHIVE", archivePath, "the databin archive")->required();
    parser.add_flag("--force", options.force,
                    "compact an archive of no entries, or one that would lose more than half");
    parser.add_flag("--dry-run", options.dryRun, "print what would be reclaimed and change nothing");
    if (const std::optional<int> status = parseCommandWords(parser, args, "ARCHIVE [--force] [--dry-run]")) {
        return *status;
    }
    ConsoleEvents events;
    switch (databin::compactArchive(archivePath, events, options)) {
        case databin::CompactStatus::Compacted:
            return kExitOk;
        case databin::CompactStatus::WriteFailed:
        case databin::CompactStatus::Cancelled:  // only a window cancels; the archive is as it was
            return kExitDamaged;
        case databin::CompactStatus::Refused:
            return kExitUsage;
    }
    return kExitUsage;
}

}  // namespace cli
