// The lines of the library's events, byte for byte as the commands print them.
#include "render/event_lines.h"

#include <cinttypes>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "databin/read/unpack.h"
#include "render/line_format.h"
#include "render/list_text.h"
#include "render/update_lines.h"

namespace render {
namespace {

// Turns a library event into the text that reports it. lineOf() passes the event to std::visit,
// which picks the overload for the type the event holds; the overloads declared here would hide
// those of UpdateLines without the using-declaration. An overload returns its text with the line
// end included, or an empty string where the event has no line. The list's events go to the
// functions that ListText uses too, so both give the same words. Strings made by printable()
// within a call to format() live until that call returns, which keeps their c_str() pointers
// valid.
struct LineMaker : UpdateLines {
    using UpdateLines::operator();
    std::string operator()(const databin::EntryFaultEvent& event) const {
        // format() hands its arguments to snprintf, which trusts the pattern for their widths. The
        // PRI macros give the right conversion for 32 and 64 bits on each platform, so a field
        // that changes its type needs its macro changed with it.
        return format("ERROR!! Entry %" PRIu32 ": %s\n", event.problem.entryNumber,
                      databin::describeProblem(event.problem).c_str());
    }
    std::string operator()(const databin::UnpackCountEvent& event) const {
        return databin::unpackProgressLine(event.entryNumber);
    }
    std::string operator()(const databin::EntryWrittenEvent& /*event*/) const { return {}; }  // the summary counts it
    std::string operator()(const databin::OutputFileFailedEvent& event) const {
        // Kept in a variable because both lines below take a pointer into it.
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
        // The total still appears when nothing is selected: with 12 entries the line says that no
        // entry of the 12 is selected. The folder goes in as a length and a pointer, so the text
        // needs no terminating null; the length is cast because the star in the pattern reads an
        // int.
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
    std::string operator()(const databin::OffsetTablePastEndEvent& event) const {
        return format("ERROR!! Damaged databin file: its offset table of %" PRIu32
                      " entries runs past the end of the file.\n",
                      event.fileCount);
    }
    std::string operator()(const databin::ArchiveUnopenableEvent& event) const {
        const std::string path = databin::printable(event.path);
        // The wording depends on who tried to open the archive. Reader leaves the switch for the
        // general line below it, which also gives a value outside the enumerators something to
        // return.
        switch (event.user) {
            case databin::ArchiveUser::DirectoryImport:
                return format("ERROR!! Can't read the databin file %s\n", path.c_str());
            case databin::ArchiveUser::Compaction:
                return format("ERROR!! Can't open databin file %s\n", path.c_str());
            case databin::ArchiveUser::Import:
                return "ERROR!! Parse databin file Failed!!\n";  // the import's words, which name no file
            case databin::ArchiveUser::Reader:
                break;
        }
        return format("ERROR!! Can't open the databin file %s\n", path.c_str());
    }
    std::string operator()(const databin::ArchiveTooShortEvent& event) const {
        return format("ERROR!! %s is %" PRIu64 " bytes, too short to be a databin file.\n",
                      databin::printable(event.path).c_str(), event.size);
    }
    std::string operator()(const databin::ArchiveBusyEvent& event) const {
        return format("ERROR!! %s is being updated; try again once the update is done.\n",
                      databin::printable(event.path).c_str());
    }
    std::string operator()(const databin::UnfinishedUpdateLockedEvent& event) const {
        return format("ERROR!! %s has an unfinished update, and it cannot be opened for writing to roll it back.\n",
                      databin::printable(event.path).c_str());
    }
    std::string operator()(const databin::ForeignJournalEvent& event) const {
        const std::string journal = databin::printable(event.journalPath);
        const std::string archive = databin::printable(event.archivePath);
        // The reason is printed by length, since the pattern's star takes an int and no
        // terminating null is then needed. Both lines below use it.
        const int reasonLength = static_cast<int>(event.reason.size());
        // Without an update under way the journal is merely reported as ignored, with no error
        // mark. During an update the same finding is an error, and the line says that the archive
        // stays unchanged.
        if (!event.updating) {
            return format("Ignored %s (%.*s): not the journal of %s.\n", journal.c_str(), reasonLength,
                          event.reason.data(), archive.c_str());
        }
        return format("ERROR!! %s (%.*s) is not the journal of %s; the archive is not changed while it lies there.\n",
                      journal.c_str(), reasonLength, event.reason.data(), archive.c_str());
    }
    // Stricter than the line for a foreign journal outside an update: as this one may belong to
    // the archive, the words say that even reading is refused.
    std::string operator()(const databin::UnjudgedJournalEvent& event) const {
        return format(
            "ERROR!! %s (%.*s) may hold an unfinished update of %s; the archive is not read while it lies there.\n",
            databin::printable(event.journalPath).c_str(), static_cast<int>(event.reason.size()), event.reason.data(),
            databin::printable(event.archivePath).c_str());
    }
    std::string operator()(const databin::RollbackEvent& event) const {
        // Only the failure line names the journal, because that is the case in which the file is
        // kept.
        if (event.done) {
            return format("Rolled back an unfinished update of %s.\n", databin::printable(event.archivePath).c_str());
        }
        return format("ERROR!! Rolling back the unfinished update of %s failed; its journal %s is kept.\n",
                      databin::printable(event.archivePath).c_str(), databin::printable(event.journalPath).c_str());
    }
    std::string operator()(const databin::SearchBeginEvent& /*event*/) const { return {}; }  // no line of its own
    std::string operator()(const databin::EntryFoundEvent& event) const {
        // The position is in upper-case hexadecimal and the plural follows the count: one match at
        // 31 ends in "1 match, the first at 0x1F", two matches there in "2 matches, the first at
        // 0x1F".
        return format("Entry %" PRIu32 ": %s, %s, %" PRIu64 " match%s, the first at 0x%" PRIX64 "\n", event.entryNumber,
                      databin::printable(event.name).c_str(), databin::printable(event.kind).c_str(), event.matchCount,
                      event.matchCount == 1 ? "" : "es", event.firstMatch);
    }
    std::string operator()(const databin::SearchSummaryEvent& event) const {
        return format("Searched %" PRIu64 " entries: %" PRIu64 " matched, %" PRIu64 " bytes searched\n",
                      event.entriesSearched, event.entriesMatched, event.bytesSearched);
    }
    std::string operator()(const databin::ListBeginEvent& /*event*/) const { return {}; }  // the table's header
    // Gives only the entry's error lines, so a sound entry yields an empty string; the entry's
    // table row is made in ListText::report().
    std::string operator()(const databin::EntryListedEvent& event) const { return problemLines(event); }
    // More than one line: the totals, then the kinds table under them.
    std::string operator()(const databin::ListSummaryEvent& event) const { return summaryLines(event); }
    std::string operator()(const databin::DiffBeginEvent& /*event*/) const { return {}; }  // no line of its own
    std::string operator()(const databin::DiffFaultEvent& event) const {
        // Names the archive as well as the entry, since a comparison has two archives and an entry
        // number alone would not tell which one is damaged.
        return format("ERROR!! Entry %" PRIu32 " of %s: %s\n", event.problem.entryNumber,
                      databin::printable(event.archivePath).c_str(), databin::describeProblem(event.problem).c_str());
    }
    std::string operator()(const databin::EntryDiffersEvent& event) const {
        const std::string name = databin::printable(event.name);
        // Added and removed entries return from inside the switch with a number and a name. A
        // changed entry goes on to the line below, which adds both sizes, as in "changed 7 a.txt
        // (100 -> 120)".
        switch (event.change) {
            case databin::DiffChange::Added:
                return format("added %" PRIu32 " %s\n", event.entryNumber, name.c_str());
            case databin::DiffChange::Removed:
                return format("removed %" PRIu32 " %s\n", event.entryNumber, name.c_str());
            case databin::DiffChange::Changed:
                break;
        }
        return format("changed %" PRIu32 " %s (%" PRIu64 " -> %" PRIu64 ")\n", event.entryNumber, name.c_str(),
                      event.oldSize, event.newSize);
    }
    std::string operator()(const databin::OutputFolderNotEmptyEvent& event) const {
        return format(
            "ERROR!! The output directory %s already holds files; nothing is written (--force writes over them).\n",
            databin::printable(event.path).c_str());
    }
    std::string operator()(const databin::ModFolderEvent& event) const {
        const std::string path = databin::printable(event.path);
        // On failure the count is of the files written before the one that failed, which the line
        // reports as removed again.
        if (event.failed) {
            return format("Wrote nothing to %s: a file could not be written, so the %" PRIu64
                          " written before it are removed.\n",
                          path.c_str(), event.files);
        }
        // Begun without its full stop and line end, because a clause may still follow. With 3
        // files and 2 added entries the line becomes "Wrote 3 files to out; ngpcImportDir cannot
        // add entries, so it skips the 2 added."
        std::string line = format("Wrote %" PRIu64 " files to %s", event.files, path.c_str());
        // A folder import puts files back into entries that exist; it never adds one.
        if (event.added > 0) {
            line += format("; ngpcImportDir cannot add entries, so it skips the %" PRIu64 " added", event.added);
        }
        return line + ".\n";
    }
    std::string operator()(const databin::DiffSummaryEvent& event) const {
        return format("Changed %" PRIu64 ", added %" PRIu64 ", removed %" PRIu64 ", unchanged %" PRIu64 ".\n",
                      event.changed, event.added, event.removed, event.unchanged);
    }
};

}  // namespace

// std::visit needs an overload for each type the event can hold, so a new event type that no
// overload accepts stops the build here instead of going unreported at run time.
std::string lineOf(const databin::Event& event) { return std::visit(LineMaker{}, event); }

}  // namespace render
