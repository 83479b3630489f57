// The ngpcList command: "ngpcList ARCHIVE [--json] [--kinds]".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/list_json_events.h"
#include "databin/read/list.h"
#include "platform/thread_count.h"
#include "render/list_text.h"

namespace cli {

// Feeds the events of databin::listArchive to one of two sinks, a text table or a JSON document,
// both writing to standard output. The scope goes to either sink, so --json and --kinds can be
// combined.
int listCommand(const CommandArgs& args) {
    std::string archivePath;
    bool json = false;
    bool kinds = false;
    CLI::App parser{"List the entries of a databin archive.", commandName(args)};
    parser.add_option("ARCHIVE", archivePath, "the archive")->required();
    parser.add_flag("--json", json, "print one JSON document instead of a table");
    parser.add_flag("--kinds", kinds, "print only the count of entries of each kind");
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    const render::ListScope scope = kinds ? render::ListScope::KindsOnly : render::ListScope::Everything;
    // The length comes from the view, whose text need not end in a null character.
    const auto writeOut = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); };
    render::ListText text(scope, writeOut);
    ListJsonEvents document(scope, writeOut);
    // Both sinks exist, but the chosen one alone receives the events.
    databin::EventSink* events = &text;
    if (json) events = &document;
    return exitStatusFor(databin::listArchive(archivePath, *events, platform::threadCount()));
}

}  // namespace cli
