// The lines of the library's events, byte for byte as the commands print them.
#include "cli/event_lines.h"

#include <cinttypes>
#include <cstdio>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "databin/read/unpack.h"

namespace cli {
namespace {

// Turns a library event into the text of its console line and writes that to standard output. The
// sink's report hands the event to lineOf, where std::visit picks the LineMaker overload for its
// type, and most overloads build their text through this printf-style helper. The arguments travel
// as C varargs, so a string must be passed as a char pointer, not as a std::string, and each must
// match its pattern's width.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // The first pass only measures. The string is sized without the terminating null, so the
    // second pass gets a limit one higher: for "ab\n" the length is 3 and the limit 4, while a
    // limit of 3 would drop the line end.
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

// All overloads return std::string because std::visit needs a single result type; an event type
// that no overload accepts stops the build.
struct LineMaker {
    std::string operator()(const databin::EntryFaultEvent& event) const {
        return format("ERROR!! Entry %" PRIu32 ": %s\n", event.problem.entryNumber,
                      databin::describeProblem(event.problem).c_str());
    }
    std::string operator()(const databin::UnpackCountEvent& event) const {
        return databin::unpackProgressLine(event.entryNumber);
    }
    std::string operator()(const databin::OutputFileFailedEvent& event) const {
        const std::string path = databin::printable(event.path);
        if (event.isArchive) {
            return format("ERROR!! Entry %" PRIu32 ": the output file %s is the archive being read; not written.\n",
                          event.entryNumber, path.c_str());
        }
        return format("ERROR!! Entry %" PRIu32 ": can't write the output file %s\n", event.entryNumber, path.c_str());
    }
    std::string operator()(const databin::OutputFolderFailedEvent& event) const {
        return format("ERROR!! Can't create the output directory %s\n", databin::printable(event.path).c_str());
    }
    std::string operator()(const databin::ExtractSummaryEvent& event) const {
        // The %.*s takes a length and a pointer, so the folder's text needs no terminating null
        // after it.
        if (event.nothingSelected) {
            // The folder as typed: this line has always shown it so.
            return format("Extracted nothing: no entry of the %" PRIu64 " is selected; %.*s is not created\n",
                          event.entryCount, static_cast<int>(event.outDir.size()), event.outDir.data());
        }
        return format("Extracted %" PRIu64 " of %" PRIu64 " entries to %s\n", event.written, event.entryCount,
                      databin::printable(event.outDir).c_str());
    }
    std::string operator()(const databin::VerifySummaryEvent& event) const {
        return format("Checked %" PRIu64 " entries: %" PRIu64 " damaged, %" PRIu64 " bytes decoded\n", event.checked,
                      event.damaged, event.decodedBytes);
    }
};

}  // namespace

std::string lineOf(const databin::Event& event) { return std::visit(LineMaker{}, event); }

void ConsoleEvents::report(const databin::Event& event) {
    const std::string line = lineOf(event);
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace cli
