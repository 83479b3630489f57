// The ngpcImportDir command: "ngpcImportDir DIR ARCHIVE [--dry-run] [--backup BACKUPDIR] [--force]".
#include <string>

#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "cli/progress_line.h"
#include "databin/write/import_dir.h"
#include "platform/thread_count.h"

namespace cli {

// Binds the command's words to local variables and option fields through a CLI11 parser, hands
// them to databin::importDir and turns its outcome into the exit status. Parsing comes first, so a
// bad command line ends the command before the import starts.
int importDirCommand(const CommandArgs& args) {
    std::string dir;
    std::string archive;
    databin::ImportDirOptions options;
    CLI::App parser{"put the files of DIR, named as ngpcUnpack names them, back into their entries of ARCHIVE",
                    commandName(args)};
    parser.add_option("DIR", dir)->required();
    parser.add_option("ARCHIVE", archive)->required();
    parser.add_flag("--dry-run", options.dryRun, "print what would be replaced, and change nothing");
    parser
        .add_option("--backup", options.backupDir,
                    "first write the entries about to be replaced into BACKUPDIR, named as ngpcUnpack names them")
        ->type_name("BACKUPDIR");
    parser.add_flag("--force", options.force,
                    "put back files whose names the archive contradicts, and back up damaged entries, all the same");
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    // count() tells an option given with an empty value, as in --backup "", from one left out
    // altogether.
    if (parser.count("--backup") > 0 && options.backupDir.empty()) {
        return reportUsageError(args, "--backup needs a folder");
    }
    ProgressLine progress;
    options.threadCount = platform::threadCount();
    // The options hold just the address, so progress has to outlive the importDir call; its
    // destructor blanks a line still drawn.
    options.progress = &progress;
    ConsoleEvents events;
    return exitStatusFor(databin::importDir(dir, archive, events, options));
}

}  // namespace cli
