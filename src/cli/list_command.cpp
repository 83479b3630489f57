// The ngpcList command: "ngpcList ARCHIVE [--json] [--kinds]".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "databin/read/list.h"
#include "platform/thread_count.h"

namespace cli {

int listCommand(const CommandArgs& args) {
    std::string archivePath;
    bool json = false;
    bool kinds = false;
    CLI::App parser{"List the entries of a databin archive.", commandName(args)};
    parser.add_option("ARCHIVE", archivePath, "the archive")->required();
    parser.add_flag("--json", json, "print one JSON document instead of a table");
    parser.add_flag("--kinds", kinds, "print only the count of entries of each kind");
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    ConsoleEvents events;
    return exitStatusFor(databin::listArchive(
        archivePath, json ? databin::ListFormat::Json : databin::ListFormat::Text, events,
        kinds ? databin::ListScope::KindsOnly : databin::ListScope::Everything, platform::threadCount()));
}

}  // namespace cli
