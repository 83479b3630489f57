// The ngpcFind command: "ngpcFind ARCHIVE NEEDLE... [--in SELECTOR]... [--hex] [--ignore-case]
// [--utf16] [--json]".
#include <cctype>

#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/console_events.h"
#include "cli/find_json_events.h"
#include "cli/progress_line.h"
#include "databin/read/find.h"
#include "databin/read/needle_search.h"
#include "databin/read/selector_words.h"
#include "platform/thread_count.h"

namespace cli {
namespace {

// Searches the decoded entries of an archive for texts or byte strings and reports the hits as
// lines or as one JSON document. Each needle word becomes raw bytes, read as hex digits through
// hexBytes when asked, and joins the request; the selectors narrow the entries searched. All words
// are checked before the archive is searched, so a bad one ends the command with a usage error.
// This helper gives a digit's value from 0 to 15, or -1 for any other character, which hexBytes
// relies on to refuse a word.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes a word of hex digits spells, two digits a byte; blanks may stand between bytes only
// ("44445320", "44 44 53 20"). Nothing for a blank inside a byte ("4 4"), an odd count of digits,
// another character or no digit.
std::optional<std::string> hexBytes(std::string_view word) {
    std::string bytes;
    std::size_t digits = 0;
    for (const char c : word) {
        // A blank is skipped only after an even count of digits. In "4 4" it comes after one
        // digit, falls through to hexValue, gets -1 and refuses the word.
        if (c == ' ' && digits % 2 == 0) continue;
        if (hexValue(c) < 0) return std::nullopt;
        // The first digit of a pair adds a byte holding the high half and the second completes it:
        // "4f" adds 4 * 16 = 64, then 15, giving 79 (0x4F).
        if (digits++ % 2 == 0) {
            bytes += static_cast<char>(hexValue(c) * 16);
        } else {
            bytes.back() = static_cast<char>(bytes.back() + hexValue(c));
        }
    }
    if (bytes.empty() || digits % 2 != 0) return std::nullopt;
    return bytes;
}

}  // namespace

int findCommand(const CommandArgs& args) {
    std::string archivePath;
    std::vector<std::string> needleWords;
    std::vector<std::string> selectorWords;
    bool hex = false;
    bool ignoreCase = false;
    bool utf16 = false;
    bool json = false;
    CLI::App parser{"Search the decoded entries of a databin archive for text or bytes.", commandName(args)};
    parser.add_option("ARCHIVE", archivePath, "the archive")->required();
    parser.add_option("NEEDLE", needleWords, "text, or bytes in hex with --hex")->required();
    // Each --in takes exactly one word and may be repeated. Without allow_extra_args(false), the
    // needle in "--in 10-20 abc" would be read as a second selector.
    parser.add_option("--in", selectorWords, "search only these entries: a number, a range, a pattern or kind:KIND")
        ->take_all()
        ->allow_extra_args(false);
    parser.add_flag("--hex", hex,
                    "every NEEDLE is bytes in hex digits (44445320, or 44 44 53 20: blanks between bytes only)");
    parser.add_flag("--ignore-case", ignoreCase, "ASCII letters match either case");
    parser.add_flag("--utf16", utf16, "also search the UTF-16LE form of every text NEEDLE");
    parser.add_flag("--json", json, "print one JSON document instead of lines");
    if (const std::optional<int> status = parseCommandWords(parser, args)) return *status;
    if (hex && utf16) return reportUsageError(args, "--utf16 takes text needles, not --hex ones");
    databin::FindRequest request;
    request.ignoreCase = ignoreCase;
    for (const std::string& word : needleWords) {
        const std::optional<std::string> needle = hex ? hexBytes(word) : std::optional<std::string>(word);
        // An empty text word is refused here too, as it holds nothing to search for; hexBytes
        // already gives no value for a word without digits.
        if (!needle || needle->empty()) {
            return reportUsageError(args, "\"" + word + "\" is no " + (hex ? "hex bytes" : "text") + " to search for");
        }
        request.needles.push_back(*needle);
        // The UTF-16LE form is a needle of its own beside the plain one, so one word adds two
        // needles to the request.
        if (utf16) request.needles.push_back(databin::utf16leOf(*needle));
    }
    // Without any --in the whole archive is searched, and the empty second member stands for no
    // bad word.
    const databin::SelectionWords selection = selectorWords.empty()
                                                  ? databin::SelectionWords{databin::EntrySelection::all(), {}}
                                                  : databin::parseSelection(selectorWords);
    if (selection.badWord) {
        return reportUsageError(args, databin::badSelectorMessage(*selection.badWord));
    }
    ProgressLine progress;
    ConsoleEvents lines(&progress);
    // The progress line is cleared before each piece of the document, so that the two do not mix
    // on a console. The lambda holds progress by reference, so progress must be declared first and
    // outlive the sink.
    FindJsonEvents document([&progress](std::string_view text) {
        progress.clear();
        std::fwrite(text.data(), 1, text.size(), stdout);
    });
    databin::EventSink* events = &lines;
    if (json) events = &document;
    return exitStatusFor(
        databin::findInArchive(archivePath, selection.selection, request, *events, &progress, platform::threadCount()));
}

}  // namespace cli
