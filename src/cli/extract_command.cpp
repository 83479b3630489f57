// The ngpcExtract command: "ngpcExtract ARCHIVE OUTDIR [SELECTOR ...]".
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "cli/progress_line.h"
#include "databin/read/extract.h"
#include "databin/read/selector_words.h"
#include "platform/thread_count.h"

namespace cli {

// Reads the command's words, turns the selectors into a selection and has the library write those
// entries into the folder, its outcome becoming the exit status. Both checks of the words come
// before the extraction, so a wrong word ends the command with nothing written.
int extractCommand(const CommandArgs& args) {
    std::string archivePath;
    std::string outDir;
    std::vector<std::string> selectorWords;
    bool nameByKind = false;
    // CLI11 keeps references to the variables given to add_option and add_flag and fills them
    // while parsing, so they must outlive the parse and hold their values only after it.
    CLI::App parser{"Write the selected entries of a databin archive into a folder.", commandName(args)};
    parser.add_option("ARCHIVE", archivePath, "the archive")->required();
    parser.add_option("OUTDIR", outDir, "the folder, created when missing")->required();
    parser.add_option("SELECTOR", selectorWords,
                      "an entry number (18), a range (10-20), a pattern (*.TMC) or a kind (kind:dds)");
    parser.add_flag("--name-by-kind", nameByKind, "name a recognised entry NNNN.EXT by its kind (0123.dds)");
    // A status here means that the command ends now; no value means that the words were read and
    // the work goes on.
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    const databin::SelectionWords selection = databin::parseSelection(selectorWords);
    if (selection.badWord) {
        return reportUsageError(args, databin::badSelectorMessage(*selection.badWord));
    }
    ProgressLine progress;
    ConsoleEvents events;
    return exitStatusFor(
        databin::extractEntries(archivePath, outDir, selection.selection, events, &progress, platform::threadCount(),
                                nameByKind ? databin::ExtractNaming::ByKind : databin::ExtractNaming::AsUnpacked));
}

}  // namespace cli
