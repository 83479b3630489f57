// The one way the tool changes an archive: locked before its index is read, space reserved
// before any byte changes, every overwritten byte kept in a rollback journal until the update
// is complete, and an update cut short undone by the next command.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "databin/format/compress.h"
#include "databin/format/index.h"
#include "databin/store/archive_reading.h"
#include "platform/file.h"

namespace databin {

// Opens the archive for reading and writing, held exclusively (no reader nor other update can
// have it), waiting up to lockWait() for those that have it now to let go, and makes sure
// `archivePath` still names the file it opened: an archive replaced under that name in the
// meantime is opened anew, once. Prints nothing; nothing when it cannot be had.
std::optional<platform::File> lockArchive(const std::string& archivePath);

// What a reading command does about the file at its archive's journal name.
enum class BeforeReading {
    Read,    // read the archive it holds
    Settle,  // let go of it, call settleUnfinishedUpdate, then hold it again and ask again
    Stop,    // read nothing: the line that says why is out
};

// Called by every reading command while it holds the archive shared, so that no update can begin
// or be under way, and the journal seen is the one left by an update cut short or none. Without
// a journal: Read, at the cost of one look-up. A file there that is not the archive's own journal
// (see lookAtJournal) is reported in one line: Read. One that cannot be read, or whose maker
// cannot be told, may hold an update cut short: "ERROR!! JOURNAL (REASON) may hold an unfinished
// update of ARCHIVE; the archive is not read while it lies there.", Stop. The archive's own
// journal: Settle, unless `settled` says that has just been done; then one with nothing to undo
// is read past, and an update cut short since gives the unfinished-update line below and Stop.
BeforeReading journalBeforeReading(const std::string& archivePath, const platform::File& archive, bool settled,
                                   EventSink& events);

// The settling a reading command asks for (BeforeReading::Settle), without holding the archive.
// Without a journal beside the archive it returns true, silently. With one that holds an update
// of this archive cut short, it takes the archive's lock and rolls the update back, reporting a
// RollbackEvent ("Rolled back an unfinished update of ARCHIVE."); true. When the archive cannot be
// locked or rolled back, reports one error event and returns false: the caller then does nothing,
// as the archive may hold a mix of old and new bytes. A journal of the archive's own with nothing to
// undo (torn, or of another state of it) is removed silently when the archive can be locked,
// and left otherwise; a file there that is not the archive's own journal is reported in one line
// and left alone. Both are read past: true. One that cannot be read or judged is reported as
// journalBeforeReading does: false.
bool settleUnfinishedUpdate(const std::string& archivePath, EventSink& events);

// Reports an UnfinishedUpdateLockedEvent: also the unpack's event for an archive that an update
// holds.
void reportUnfinishedUpdate(const std::string& archivePath, EventSink& events);

// The same for an update that already holds the lock on `archive`, opened with lockArchive(),
// except that a file at the journal's name that is not the archive's own journal, or cannot be
// read or judged, is reported with an error line and makes it return false: the update's own
// journal cannot be made there.
bool settleUnfinishedUpdateLocked(const std::string& archivePath, platform::File& archive, EventSink& events);

// The one way a writing command opens an archive: locks it (lockArchive), rolls back an
// unfinished update of it, then reads its index through the locked handle, reporting every record
// that runs past the end of the file. When it cannot be locked, says whether anything is at the
// path (Missing), can be read (Unreadable) or only not be held (Locked). Reports only the events
// of the Unsettled and Damaged failures, and those of the records.
Opening openForUpdate(const std::string& archivePath, EventSink& events);

// One entry an update replaces, and the most bytes its new stored bytes may take.
struct EntryChange {
    std::uint32_t destFileId = 0;
    std::uint64_t maxStoredSize = 0;
};

enum class UpdateResult {
    Done,             // every change is written and flushed, and the journal is gone
    Failed,           // nothing changed, or the archive was rolled back: it reads as before
    RolledBackLater,  // rolling back failed too: the journal is kept for the next command
};

// The update of a locked archive whose index `dataBin` was loaded from the locked handle. The
// new bytes go in the order of `changes` (which must name distinct entries): the first where
// placementFor() puts it (over the old bytes of its entry when those end the archive and nothing
// else lies among them, else at the end); each later one after the one before. Nothing is
// printed.
class ArchiveUpdate {
public:
    ArchiveUpdate(platform::File& archive, std::string archivePath, DataBin& dataBin, std::vector<EntryChange> changes);
    ~ArchiveUpdate();
    ArchiveUpdate(const ArchiveUpdate&) = delete;
    ArchiveUpdate& operator=(const ArchiveUpdate&) = delete;

    // Writes and flushes the journal, then reserves the space of every change. False when that
    // fails; the archive is then as it was.
    bool begin();
    // Writes the stored bytes of the next change. False on failure; then call abandon().
    bool write(const CompressedFile& data);
    // The same in pieces: writes `bytes` of the next change's stored bytes at `offset` from
    // their start, as often as needed; then endChange() records their length, `storedSize`, and
    // the length they decode to, `size`. False on failure; then call abandon().
    bool writeStored(std::uint64_t offset, ByteView bytes);
    bool endChange(std::uint32_t size, std::uint32_t storedSize);
    // Cuts the archive after the new bytes, flushes, writes and flushes the records, and
    // removes the journal. Rolls back on failure.
    UpdateResult finish();
    // Undoes whatever has been written: Failed, or RolledBackLater when that fails too.
    UpdateResult abandon();

private:
    platform::File& archive_;
    const std::string archivePath_;
    const std::string journalPath_;
    DataBin& dataBin_;
    const std::vector<EntryChange> changes_;
    std::vector<DataBinEntry> updated_;  // the new records, one per change written
    std::uint64_t endPos_ = 0;           // where the next new bytes go
    bool open_ = false;                  // begun and neither finished nor abandoned
};

}  // namespace databin
