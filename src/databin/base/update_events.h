// What the writing commands report while they change an archive (the import, the folder import,
// its backup, the compaction), as typed facts for the caller's sink: events.h puts them in its
// Event. A path "as typed" is shown as the user gave it, as the import has always shown its own;
// any other is shown escaped, as every name.
#pragma once

#include <cstdint>
#include <string_view>

#include "databin/base/compress_failure.h"
#include "databin/base/entry_problem.h"

namespace databin {

// The import's entry `destFileId` is not in the archive.
struct DestFileIdTooBigEvent {
    std::uint32_t destFileId = 0;
};

// The import's new file is `rawSize` bytes long, and compressed.
struct ImportSizeEvent {
    std::uint32_t rawSize = 0;
};

// The import's closing banner: the entry was replaced (`done`), or the archive reads as before.
struct ImportResultEvent {
    bool done = false;
};

// The import's update failed and undoing it failed too: the next command rolls it back.
struct ImportUndoFailedEvent {
    std::string_view archivePath;  // as typed
};

// The new file at `path` could not be made into an entry's bytes, for `failure`.
struct NewFileFailedEvent {
    std::string_view path;
    CompressFailure failure = CompressFailure::CantOpen;
    bool asTyped = false;
};

// A stop was asked, and `archivePath` reads exactly as before.
struct CancelledEvent {
    std::string_view archivePath;
};

// The archive at `path` could not be opened for writing.
struct ArchiveNotWritableEvent {
    std::string_view path;
    bool asTyped = false;
};

// Why the archive at `path` could not be opened for writing: another program holds it open.
struct ArchiveHeldElsewhereEvent {
    std::string_view path;
};

// The folder's file `fileName` calls entry `entryNumber` something other than the archive at
// `archivePath` (as typed) holds there, which the archive names `entryName`.
struct FolderMismatchEvent {
    std::string_view fileName;
    std::uint32_t entryNumber = 0;
    std::string_view archivePath;
    std::string_view entryName;
};

// The folder `dir` of the folder import cannot be listed.
struct FolderUnreadableEvent {
    std::string_view dir;
};

// Why the folder import leaves a file of the folder alone.
enum class SkipReason {
    Link,         // a link, never followed
    NotRegular,   // a folder or a device, say
    NotAName,     // not named as the unpack names entries
    NoSuchEntry,  // named for entry `entryNumber`, which the archive does not have
};

// The folder's file `name` is left alone, for `reason`.
struct FileSkippedEvent {
    std::string_view name;
    SkipReason reason = SkipReason::NotAName;
    std::uint64_t entryNumber = 0;  // for NoSuchEntry
};

// The folder's files `firstName` and `secondName` both name entry `entryNumber`.
struct EntryNamedTwiceEvent {
    std::string_view firstName;
    std::string_view secondName;
    std::uint32_t entryNumber = 0;
};

// The record of entry `entryNumber` runs past the end of the file, so the folder's file `name`
// cannot replace it.
struct RecordPastEndForFileEvent {
    std::uint32_t entryNumber = 0;
    std::string_view name;
};

// The folder's file `name`, `rawSize` bytes stored in `storedSize`, replaced entry
// `entryNumber`, or would have (`dryRun`). Reported in entry order once all are written.
struct EntryReplacedEvent {
    std::uint32_t entryNumber = 0;
    std::string_view name;
    std::uint32_t rawSize = 0;
    std::uint32_t storedSize = 0;
    bool dryRun = false;
};

// The folder's file `name` of `size` bytes holds entry `entryNumber`'s content already, and is
// left alone. Reported in entry order among the replaced ones.
struct EntryUnchangedEvent {
    std::uint32_t entryNumber = 0;
    std::string_view name;
    std::uint64_t size = 0;
};

// The folder import's closing count, or the dry run's.
struct ImportDirSummaryEvent {
    std::uint64_t replaced = 0;
    std::uint64_t unchanged = 0;
    std::uint64_t skipped = 0;
    bool dryRun = false;
};

// Writing the folder import's update to `archivePath` failed; it is unchanged, or, when
// `undoFailed`, left for the next command to roll back.
struct ArchiveWriteFailedEvent {
    std::string_view archivePath;
    bool undoFailed = false;
};

// Entry `entryNumber` cannot be read in full, so no backup could put it back as it is.
struct BackupDamagedEvent {
    std::uint32_t entryNumber = 0;
};

// The backup folder `backupDir` holds a file `name` with other bytes than the entry's.
struct BackupNameTakenEvent {
    std::string_view backupDir;
    std::string_view name;
};

// What of the backup could not be written.
enum class BackupStep { CreateFolder, WriteFile, WriteFolder };

// The backup's `path` (its folder or one of its files) could not be written at `step`; what was
// written is removed and `archivePath` is unchanged.
struct BackupFailedEvent {
    std::string_view path;
    std::string_view archivePath;
    BackupStep step = BackupStep::WriteFile;
};

// The archive at `archivePath` is damaged (`problem`) and is not compacted.
struct CompactDamagedEvent {
    std::string_view archivePath;
    EntryProblem problem;
};

// The compaction is refused as likely no archive at all: one of no entries (`noEntries`), or one
// that would lose `reclaimed` of its `archiveSize` bytes, more than half.
struct CompactRefusedEvent {
    std::string_view archivePath;
    bool noEntries = false;
    std::uint64_t reclaimed = 0;
    std::uint64_t archiveSize = 0;
};

// What of the compaction's new file failed.
enum class CompactStep { Create, Write, Replace };

// The compaction's new file `tempPath` failed at `step`; `archivePath` is left as it was.
struct CompactFailedEvent {
    std::string_view tempPath;
    std::string_view archivePath;
    CompactStep step = CompactStep::Write;
};

// The compaction's closing line: `archivePath` went from `oldSize` to `newSize` bytes, or would
// (`dryRun`).
struct CompactSummaryEvent {
    std::string_view archivePath;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    bool dryRun = false;
};

}  // namespace databin
