// The ngpcDiff command: "ngpcDiff OLD NEW [--json] [--extract DIR] [--force]".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "cli/diff_json_events.h"
#include "cli/progress_line.h"
#include "databin/read/diff.h"
#include "platform/thread_count.h"

namespace cli {

int diffCommand(const CommandArgs& args) {
    // The parser holds references to these variables and fills them while parsing, so they are
    // declared before it and outlive it.
    std::string oldPath;
    std::string newPath;
    databin::DiffOptions options;
    bool json = false;
    CLI::App parser{"Compare two databin archives entry by entry, by decoded content.", commandName(args)};
    parser.add_option("OLD", oldPath, "the archive before")->required();
    parser.add_option("NEW", newPath, "the archive after")->required();
    parser.add_flag("--json", json, "print one JSON document instead of lines");
    parser
        .add_option("--extract", options.extractDir,
                    "write the new content of every changed or added entry into DIR, named as ngpcUnpack names it")
        ->type_name("DIR");
    parser.add_flag("--force", options.force,
                    "write into a DIR that holds files already, replacing those of the same names");
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    // An option given with an empty value looks the same in extractDir as one not given, so the
    // count tells them apart. Without this check the diff would run and quietly write no folder.
    if (parser.count("--extract") > 0 && options.extractDir.empty()) {
        return reportUsageError(args, "--extract needs a folder");
    }
    if (options.force && options.extractDir.empty()) return reportUsageError(args, "--force needs --extract");
    // Shared by the line printer and the diff, so that a printed line can clear the progress
    // first.
    ProgressLine progress;
    ConsoleEvents lines(&progress);
    // Written by length, as a string_view need not end in a null byte.
    DiffJsonEvents document([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    databin::EventSink* events = &lines;
    if (json) events = &document;
    return exitStatusFor(databin::diffArchives(oldPath, newPath, options, *events, &progress, platform::threadCount()));
}

}  // namespace cli
