// Each library event as the databin_event a C caller gets.
#include "capi/event_callbacks.h"

#include <cstdint>
#include <limits>

#include "capi/archive_handle.h"
#include "databin/format/entry_problem.h"
#include "render/event_lines.h"

namespace capi {
namespace {

// Marks an event that concerns no single entry. Zero can't serve, being the number of the first
// entry.
constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();
constexpr std::string_view kErrorMark = "ERROR!! ";                      // the console's start of a failure's line
constexpr const char* kChangeWords[] = {"changed", "added", "removed"};  // by databin::DiffChange

// The status of a failure, by what failed: the archive itself, the entry asked for, memory, or
// else `otherwise`.
databin_status failureStatus(const databin::Event& event, databin_status otherwise) {
    if (std::holds_alternative<databin::ArchiveUnopenableEvent>(event)) return DATABIN_CANT_OPEN;
    if (std::holds_alternative<databin::ArchiveTooShortEvent>(event) ||
        std::holds_alternative<databin::OffsetTablePastEndEvent>(event)) {
        return DATABIN_NOT_AN_ARCHIVE;
    }
    if (std::holds_alternative<databin::ArchiveBusyEvent>(event)) return DATABIN_ARCHIVE_LOCKED;
    if (std::holds_alternative<databin::UnfinishedUpdateLockedEvent>(event) ||
        std::holds_alternative<databin::UnjudgedJournalEvent>(event) ||
        std::holds_alternative<databin::RollbackEvent>(event)) {
        return DATABIN_UNSETTLED;
    }
    if (std::holds_alternative<databin::ArchiveNotWritableEvent>(event)) return DATABIN_CANT_OPEN;
    if (std::holds_alternative<databin::ArchiveHeldElsewhereEvent>(event)) return DATABIN_ARCHIVE_LOCKED;
    if (std::holds_alternative<databin::DestFileIdTooBigEvent>(event)) return DATABIN_NO_SUCH_ENTRY;
    // Only these two causes have a status of their own; a new file that failed for another reason
    // falls through to `otherwise`.
    if (const auto* newFile = std::get_if<databin::NewFileFailedEvent>(&event)) {
        if (newFile->failure == databin::CompressFailure::NoMemory) return DATABIN_NO_MEMORY;
        if (newFile->failure == databin::CompressFailure::TooBig) return DATABIN_INVALID_ARGUMENT;
    }
    return otherwise;
}

// A failure whose line is not marked as one: a mod folder removed again, the import's "Failed!!".
bool isUnmarkedFailure(const databin::Event& event) {
    if (const auto* folder = std::get_if<databin::ModFolderEvent>(&event)) return folder->failed;
    if (const auto* import = std::get_if<databin::ImportResultEvent>(&event)) return !import->done;
    return false;
}

// The line without the blank lines around it (the import's banner has them).
std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // The back is already stripped, so a line of nothing but newlines is empty by now and npos
    // gives an empty string. "\n\nDone\n" becomes "Done"; newlines inside the text stay.
    const std::size_t start = line.find_first_not_of('\n');
    return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

// The struct is copied, so the caller's own need not outlive this constructor. With null, both
// function pointers stay null: nothing is called, but counts, faults and failures are still
// gathered for outcomeOf.
CallbackEvents::CallbackEvents(const databin_callbacks* callbacks, databin_status failureStatus)
    : failureStatus_(failureStatus) {
    if (callbacks != nullptr) callbacks_ = *callbacks;
}

// Sorts the event by type, records what outcomeOf and the count getters need, then calls the
// caller once. The typed branches come before the test for the error mark, so a damaged entry
// becomes a fault and not a failure that would fix the call's status.
void CallbackEvents::report(const databin::Event& event) {
    const std::string line = trimmed(render::lineOf(event));
    databin_event out{DATABIN_EVENT_NOTE, kNoEntry, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0};
    // Declared outside the branches because `out` borrows their characters: they must live until
    // on_event returns. A callback that wants to keep a string has to copy it.
    std::string problem;
    std::string path;
    std::string name;
    if (const auto* fault = std::get_if<databin::EntryFaultEvent>(&event)) {
        problem = databin::describeProblem(fault->problem);
        // Only the first fault is kept for the call's last error; later ones still reach the
        // callback.
        if (!firstFault_) firstFault_ = "Entry " + std::to_string(fault->problem.entryNumber) + ": " + problem;
        out.kind = DATABIN_EVENT_ENTRY_FAULT;
        out.entry = fault->problem.entryNumber;
        out.problem = problem.c_str();
    } else if (const auto* diffFault = std::get_if<databin::DiffFaultEvent>(&event)) {
        problem = databin::describeProblem(diffFault->problem);
        // Takes the words from the rendered line, not from `problem`, cutting the 8 characters of
        // "ERROR!! "; the line must therefore begin with that mark.
        if (!firstFault_) firstFault_ = line.substr(kErrorMark.size());
        out.kind = DATABIN_EVENT_ENTRY_FAULT;
        out.entry = diffFault->problem.entryNumber;
        out.problem = problem.c_str();
    } else if (const auto* differs = std::get_if<databin::EntryDiffersEvent>(&event)) {
        name = differs->name;
        out.kind = DATABIN_EVENT_ENTRY_DIFFERS;
        out.entry = differs->entryNumber;
        // The enum value is the index, so kChangeWords must keep the order of DiffChange and grow
        // with it.
        out.change = kChangeWords[static_cast<int>(differs->change)];
        out.name = name.c_str();
        out.old_size = differs->oldSize;
        out.new_size = differs->newSize;
    } else if (const auto* written = std::get_if<databin::EntryWrittenEvent>(&event)) {
        out.kind = DATABIN_EVENT_ENTRY_WRITTEN;
        out.entry = written->entryNumber;
        path = written->path;
        out.path = path.c_str();
    } else if (const auto* found = std::get_if<databin::EntryFoundEvent>(&event)) {
        out.kind = DATABIN_EVENT_ENTRY_FOUND;
        out.entry = found->entryNumber;
        out.count = found->matchCount;
        out.offset = found->firstMatch;
    } else if (const auto* extracted = std::get_if<databin::ExtractSummaryEvent>(&event)) {
        out.kind = DATABIN_EVENT_SUMMARY;
        summaryCount_ = extracted->written;
    } else if (const auto* verified = std::get_if<databin::VerifySummaryEvent>(&event)) {
        out.kind = DATABIN_EVENT_SUMMARY;
        summaryCount_ = verified->damaged;
    } else if (const auto* searched = std::get_if<databin::SearchSummaryEvent>(&event)) {
        out.kind = DATABIN_EVENT_SUMMARY;
        summaryCount_ = searched->entriesMatched;
    } else if (const auto* diffed = std::get_if<databin::DiffSummaryEvent>(&event)) {
        out.kind = DATABIN_EVENT_SUMMARY;
        // The three kinds add up to one count: 2 changed, 1 added and 3 removed give 6.
        summaryCount_ = diffed->changed + diffed->added + diffed->removed;
    } else if (const auto* replaced = std::get_if<databin::EntryReplacedEvent>(&event)) {
        name = replaced->name;
        out.kind = DATABIN_EVENT_ENTRY_REPLACED;
        out.entry = replaced->entryNumber;
        out.name = name.c_str();
        out.new_size = replaced->rawSize;
    } else if (const auto* unchanged = std::get_if<databin::EntryUnchangedEvent>(&event)) {
        name = unchanged->name;
        out.kind = DATABIN_EVENT_ENTRY_UNCHANGED;
        out.entry = unchanged->entryNumber;
        out.name = name.c_str();
        out.new_size = unchanged->size;
    } else if (const auto* skipped = std::get_if<databin::FileSkippedEvent>(&event)) {
        name = skipped->name;
        out.kind = DATABIN_EVENT_FILE_SKIPPED;
        out.name = name.c_str();
    } else if (const auto* imported = std::get_if<databin::ImportDirSummaryEvent>(&event)) {
        out.kind = DATABIN_EVENT_SUMMARY;
        // Filled by position: replaced, unchanged, skipped, in the field order of
        // databin_import_counts.
        importCounts_ = {imported->replaced, imported->unchanged, imported->skipped};
    } else if (const auto* compacted = std::get_if<databin::CompactSummaryEvent>(&event)) {
        out.kind = DATABIN_EVENT_SUMMARY;
        // Here the count is bytes saved: compacting 1000 bytes to 700 gives 300.
        summaryCount_ = compacted->oldSize - compacted->newSize;
    } else if (line.starts_with(kErrorMark) || isUnmarkedFailure(event)) {
        out.kind = DATABIN_EVENT_FAILURE;
        if (const auto* file = std::get_if<databin::OutputFileFailedEvent>(&event)) out.entry = file->entryNumber;
        // The first failure decides the call's status and words; later ones are passed to the
        // callback without changing either.
        if (!failure_) {
            failure_.emplace(failureStatus(event, failureStatus_),
                             line.starts_with(kErrorMark) ? line.substr(kErrorMark.size()) : line);
        }
    } else if (line.empty()) {
        return;  // a step that the console does not show either
    }
    out.line = line.c_str();
    // A nonzero answer sets the flag that stopRequested() shows the walk, and nothing here resets
    // it. Events reported after a stop are still delivered, unlike progress.
    if (callbacks_.on_event != nullptr && callbacks_.on_event(callbacks_.event_user, &out) != 0) stopped_ = true;
}

void CallbackEvents::update(const databin::WalkProgress& walk) {
    // Once a stop is asked, progress calls cease, so a later zero answer can't be mistaken for a
    // change of mind.
    if (callbacks_.on_progress == nullptr || stopped_) return;
    const databin_progress progress{walk.entriesDone, walk.entryCount, walk.storedDone, walk.storedTotal,
                                    walk.contentBytes};
    if (callbacks_.on_progress(callbacks_.progress_user, &progress) != 0) stopped_ = true;
}

// The order sets the precedence. A caller that stops at the first damaged entry gets
// DATABIN_CANCELLED, not DATABIN_DAMAGED_ENTRY, and a failure outranks both. With none of them,
// the last error stays cleared, as guarded() left it.
databin_status outcomeOf(databin_archive* archive, const CallbackEvents& events) {
    if (events.failure()) return fail(archive, events.failure()->first, events.failure()->second);
    if (events.stopped()) return fail(archive, DATABIN_CANCELLED, "Cancelled.");
    if (events.firstFault()) return fail(archive, DATABIN_DAMAGED_ENTRY, *events.firstFault());
    return DATABIN_OK;
}

}  // namespace capi
