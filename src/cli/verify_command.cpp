// The ngpcVerify command: "ngpcVerify ARCHIVE".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "cli/progress_line.h"
#include "databin/read/verify.h"
#include "platform/thread_count.h"

namespace cli {

// Runs databin::verifyArchive on the archive named in the command's words, with events going to
// the console and progress to its own line, and returns the outcome as exit status.
int verifyCommand(const CommandArgs& args) {
    std::string archivePath;
    CLI::App parser{"Decode every entry of a databin archive and report the damaged ones.", commandName(args)};
    parser.add_option("ARCHIVE", archivePath, "the archive")->required();
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    // Declared before events and so destroyed after it, blanking any line still drawn.
    ProgressLine progress;
    ConsoleEvents events;
    return exitStatusFor(databin::verifyArchive(archivePath, events, &progress, platform::threadCount()));
}

}  // namespace cli
