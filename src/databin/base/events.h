// What the library reports while it works, as typed facts handed to a sink the caller gives (as
// progress goes to a ProgressObserver): the library never prints; a renderer makes the words,
// the console's lines or a window's rows. Each event is a small struct made on the stack; the
// texts it names are views that live as long as the call to report().
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "databin/base/diff_events.h"
#include "databin/base/entry_problem.h"
#include "databin/base/list_events.h"
#include "databin/base/update_events.h"

namespace databin {

// One entry is damaged: its record or its content, with the numbers of what is wrong.
struct EntryFaultEvent {
    EntryProblem problem;
};

// The unpack has reached entry `entryNumber` (a multiple of a hundred past the first).
struct UnpackCountEvent {
    std::uint32_t entryNumber = 0;
};

// Entry `entryNumber`'s content went into the file at `path` (its close may still fail, and an
// OutputFileFailedEvent for the entry then follows).
struct EntryWrittenEvent {
    std::uint32_t entryNumber = 0;
    std::string_view path;
};

// An entry's output file could not be written; `isArchive` when it names the archive being read.
struct OutputFileFailedEvent {
    std::uint32_t entryNumber = 0;
    std::string_view path;
    bool isArchive = false;
};

// The folder the entries go to could not be made (or is not a folder).
struct OutputFolderFailedEvent {
    std::string_view path;
};

// The extract's closing line: `written` of the archive's `entryCount` entries went to `outDir`,
// or, when `nothingSelected`, the selectors picked no entry and `outDir` was not created.
struct ExtractSummaryEvent {
    std::uint64_t written = 0;
    std::uint64_t entryCount = 0;
    std::string_view outDir;
    bool nothingSelected = false;
};

// The verify's closing count.
struct VerifySummaryEvent {
    std::uint64_t checked = 0;
    std::uint64_t damaged = 0;
    std::uint64_t decodedBytes = 0;
};

// The archive's offset table of `fileCount` entries runs past the end of the file.
struct OffsetTablePastEndEvent {
    std::uint32_t fileCount = 0;
};

// Who asked for an archive that names no regular file, or one it cannot read: each words it as
// it always has.
enum class ArchiveUser { Reader, DirectoryImport, Compaction, Import };

// `path` names no regular file, or one that cannot be opened.
struct ArchiveUnopenableEvent {
    std::string_view path;
    ArchiveUser user = ArchiveUser::Reader;
};

// The file at `path` is `size` bytes, shorter than the header.
struct ArchiveTooShortEvent {
    std::string_view path;
    std::uint64_t size = 0;
};

// An update held the archive for all of the wait of a reading command.
struct ArchiveBusyEvent {
    std::string_view path;
};

// The archive has an unfinished update and cannot be opened for writing to roll it back.
struct UnfinishedUpdateLockedEvent {
    std::string_view path;
};

// The file at the journal's name is not the archive's journal, for `reason`: a reading command
// reads on, an update (`updating`) does not begin.
struct ForeignJournalEvent {
    std::string_view journalPath;
    std::string_view reason;
    std::string_view archivePath;
    bool updating = false;
};

// The journal cannot be read or judged, for `reason`: the archive is not read while it lies there.
struct UnjudgedJournalEvent {
    std::string_view journalPath;
    std::string_view reason;
    std::string_view archivePath;
};

// An unfinished update of the archive was rolled back (`done`), or rolling it back failed and its
// journal is kept.
struct RollbackEvent {
    std::string_view archivePath;
    std::string_view journalPath;
    bool done = false;
};

// A search begins, for `needles` (bytes), letters of either case when `ignoreCase`.
struct SearchBeginEvent {
    std::span<const std::string> needles;
    bool ignoreCase = false;
};

// Entry `entryNumber` (named `name`, of `kind`) holds a needle `matchCount` times, the first at
// `firstMatch` in its content.
struct EntryFoundEvent {
    std::uint32_t entryNumber = 0;
    std::string_view name;
    std::string_view kind;
    std::uint64_t matchCount = 0;
    std::uint64_t firstMatch = 0;
};

// The search's closing count.
struct SearchSummaryEvent {
    std::uint64_t entriesSearched = 0;
    std::uint64_t entriesMatched = 0;
    std::uint64_t bytesSearched = 0;
    std::uint64_t entriesDamaged = 0;
};

using Event =
    std::variant<EntryFaultEvent, UnpackCountEvent, EntryWrittenEvent, OutputFileFailedEvent, OutputFolderFailedEvent,
                 ExtractSummaryEvent, VerifySummaryEvent, OffsetTablePastEndEvent, ArchiveUnopenableEvent,
                 ArchiveTooShortEvent, ArchiveBusyEvent, UnfinishedUpdateLockedEvent, ForeignJournalEvent,
                 UnjudgedJournalEvent, RollbackEvent, SearchBeginEvent, EntryFoundEvent, SearchSummaryEvent,
                 // the writing commands' (update_events.h)
                 DestFileIdTooBigEvent, ImportSizeEvent, ImportResultEvent, ImportUndoFailedEvent, NewFileFailedEvent,
                 CancelledEvent, ArchiveNotWritableEvent, ArchiveHeldElsewhereEvent, FolderMismatchEvent,
                 FolderUnreadableEvent, FileSkippedEvent, EntryNamedTwiceEvent, RecordPastEndForFileEvent,
                 EntryReplacedEvent, EntryUnchangedEvent, ImportDirSummaryEvent, ArchiveWriteFailedEvent,
                 BackupDamagedEvent, BackupNameTakenEvent, BackupFailedEvent, CompactDamagedEvent, CompactRefusedEvent,
                 CompactFailedEvent, CompactSummaryEvent,
                 // the list's and the diff's (list_events.h, diff_events.h)
                 ListBeginEvent, EntryListedEvent, ListSummaryEvent, DiffBeginEvent, DiffFaultEvent, EntryDiffersEvent,
                 OutputFolderNotEmptyEvent, ModFolderEvent, DiffSummaryEvent>;

// Receives the events of one operation, in the order they happen, on the thread that called the
// operation.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void report(const Event& event) = 0;
};

// For a caller that words what goes wrong itself, or has checked beforehand that nothing will.
class IgnoredEvents : public EventSink {
public:
    void report(const Event& /*event*/) override {}
};

}  // namespace databin
