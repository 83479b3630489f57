// The update path: lock, then read; space first; a rollback journal; recovery.
#include "databin/store/archive_update.h"

#include <numeric>

#include "databin/store/journal.h"
#include "databin/store/lock_wait.h"
#include "databin/store/placement.h"

namespace databin {

std::optional<platform::File> lockArchive(const std::string& archivePath) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        platform::File::Held held = waitToHold([&] { return platform::File::holdExclusive(archivePath); });
        if (!held.file) return std::nullopt;
        // A command that replaces the archive by renaming a new file over its name may have
        // done so between the open and the lock.
        if (held.file->isAt(archivePath)) return std::move(held.file);
    }
    return std::nullopt;
}

Opening openForUpdate(const std::string& archivePath, EventSink& events) {
    // The lock comes first, and the index is read through it: another update cannot change the
    // archive between the reading and the writing.
    std::optional<platform::File> archive = lockArchive(archivePath);
    if (!archive) {
        if (!platform::pathExists(archivePath)) return OpenFailure::Missing;
        return platform::File::openForRead(archivePath) ? OpenFailure::Locked : OpenFailure::Unreadable;
    }
    if (!settleUnfinishedUpdateLocked(archivePath, *archive, events)) return OpenFailure::Unsettled;
    OpenArchive opened{std::move(*archive), DataBin{}};
    if (!loadIndexFrom(opened.dataBin, opened.file, events)) return OpenFailure::Damaged;
    return opened;
}

void reportUnfinishedUpdate(const std::string& archivePath, EventSink& events) {
    events.report(UnfinishedUpdateLockedEvent{archivePath});
}

namespace {

enum class Purpose { Reading, Updating };

// A file at the journal's name that is not the archive's own journal is never applied nor
// removed: a reading command reads on as if it were absent; an update does not begin, as its own
// journal could not be made there.
void reportForeignJournal(const std::string& archivePath, const std::string& journalPath, const JournalLook& look,
                          Purpose purpose, EventSink& events) {
    events.report(ForeignJournalEvent{journalPath, look.reason, archivePath, purpose == Purpose::Updating});
}

// A journal that cannot be read or judged may be the only record of an update cut short: no
// command reads the archive while it lies there.
void reportUnjudgedJournal(const std::string& archivePath, const std::string& journalPath, const JournalLook& look,
                           EventSink& events) {
    events.report(UnjudgedJournalEvent{journalPath, look.reason, archivePath});
}

bool settleLocked(const std::string& archivePath, platform::File& archive, Purpose purpose, EventSink& events) {
    const std::string journalPath = journalPathFor(archivePath);
    const JournalLook look = lookAtJournal(journalPath, archive);
    switch (look.kind) {
        case JournalKind::Absent:
            return true;
        case JournalKind::Foreign:
            reportForeignJournal(archivePath, journalPath, look, purpose, events);
            return purpose == Purpose::Reading;
        case JournalKind::Unjudged:
            if (purpose == Purpose::Reading) {
                reportUnjudgedJournal(archivePath, journalPath, look, events);
            } else {
                reportForeignJournal(archivePath, journalPath, look, purpose, events);
            }
            return false;
        case JournalKind::Torn:
        case JournalKind::OtherState:
            (void)removeJournal(journalPath);  // the archive's own, with nothing to undo
            return true;
        case JournalKind::Pending:
            break;
    }
    if (rollBack(journalPath, archive) == Rollback::Done) {
        // Should the removal fail, the next command rolls back again, to the same bytes.
        (void)removeJournal(journalPath);
        events.report(RollbackEvent{archivePath, journalPath, true});
        return true;
    }
    events.report(RollbackEvent{archivePath, journalPath, false});
    return false;
}

}  // namespace

BeforeReading journalBeforeReading(const std::string& archivePath, const platform::File& archive, bool settled,
                                   EventSink& events) {
    const std::string journalPath = journalPathFor(archivePath);
    if (platform::pathKindOf(journalPath) == platform::PathKind::Missing) return BeforeReading::Read;
    const JournalLook look = lookAtJournal(journalPath, archive);
    switch (look.kind) {
        case JournalKind::Absent:
            return BeforeReading::Read;
        case JournalKind::Foreign:
            reportForeignJournal(archivePath, journalPath, look, Purpose::Reading, events);
            return BeforeReading::Read;
        case JournalKind::Unjudged:
            reportUnjudgedJournal(archivePath, journalPath, look, events);
            return BeforeReading::Stop;
        case JournalKind::Torn:
        case JournalKind::OtherState:
            return settled ? BeforeReading::Read : BeforeReading::Settle;
        case JournalKind::Pending:
            break;
    }
    if (!settled) return BeforeReading::Settle;
    // Rolled back a moment ago, and cut short again since.
    reportUnfinishedUpdate(archivePath, events);
    return BeforeReading::Stop;
}

bool settleUnfinishedUpdate(const std::string& archivePath, EventSink& events) {
    const std::string journalPath = journalPathFor(archivePath);
    if (platform::pathKindOf(journalPath) == platform::PathKind::Missing) return true;
    JournalLook look;
    {
        // Closed before the lock is taken: on Windows the lock admits no other handle.
        const std::optional<platform::File> reader = platform::File::openForRead(archivePath);
        if (!reader) return true;  // the command's own opening reports it
        look = lookAtJournal(journalPath, *reader);
    }
    switch (look.kind) {
        case JournalKind::Absent:
            return true;
        case JournalKind::Foreign:
            reportForeignJournal(archivePath, journalPath, look, Purpose::Reading, events);
            return true;
        case JournalKind::Unjudged:
            reportUnjudgedJournal(archivePath, journalPath, look, events);
            return false;
        case JournalKind::Torn:
        case JournalKind::OtherState:
        case JournalKind::Pending:
            break;
    }
    std::optional<platform::File> archive = lockArchive(archivePath);
    if (archive) return settleLocked(archivePath, *archive, Purpose::Reading, events);
    // Only an update cut short leaves bytes to undo; any other journal never blocks a read.
    if (look.kind != JournalKind::Pending) return true;
    reportUnfinishedUpdate(archivePath, events);
    return false;
}

bool settleUnfinishedUpdateLocked(const std::string& archivePath, platform::File& archive, EventSink& events) {
    return settleLocked(archivePath, archive, Purpose::Updating, events);
}

ArchiveUpdate::ArchiveUpdate(platform::File& archive, std::string archivePath, DataBin& dataBin,
                             std::vector<EntryChange> changes)
    : archive_(archive),
      archivePath_(std::move(archivePath)),
      journalPath_(journalPathFor(archivePath_)),
      dataBin_(dataBin),
      changes_(std::move(changes)) {}

ArchiveUpdate::~ArchiveUpdate() {
    if (open_) (void)abandon();
}

bool ArchiveUpdate::begin() {
    const std::uint64_t oldLength = dataBin_.archiveSize;
    endPos_ = oldLength;
    JournalPlan plan{.oldLength = oldLength, .tailPos = oldLength, .indexCrc = indexCrcOf(dataBin_), .records = {}};
    if (!changes_.empty()) {
        // Only the first change can go over old bytes: after it, the archive ends with new ones.
        endPos_ = placementFor(dataBin_, changes_.front().destFileId);
        plan.tailPos = endPos_;
    }
    for (const EntryChange& change : changes_) {
        plan.records.push_back(
            {dataBin_.recordPositions[change.destFileId], encodeEntry(dataBin_.entries[change.destFileId])});
    }
    if (!writeJournal(journalPath_, plan, archive_)) return false;
    open_ = true;
    // Reserving first makes a full disk (or a file size limit) fail here, before any byte of
    // the archive has changed.
    const std::uint64_t spaceNeeded =
        std::accumulate(changes_.begin(), changes_.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const EntryChange& change) { return sum + change.maxStoredSize; });
    if (!archive_.reserve(endPos_, spaceNeeded)) {
        (void)abandon();
        return false;
    }
    return true;
}

bool ArchiveUpdate::write(const CompressedFile& data) {
    return writeStored(0, data.stored()) && endChange(data.rawSize, data.storedSize());
}

bool ArchiveUpdate::writeStored(std::uint64_t offset, ByteView bytes) {
    if (!open_ || updated_.size() >= changes_.size()) return false;
    return archive_.writeAt(endPos_ + offset, bytes.data(), bytes.size());
}

bool ArchiveUpdate::endChange(std::uint32_t size, std::uint32_t storedSize) {
    if (!open_ || updated_.size() >= changes_.size()) return false;
    const EntryChange& change = changes_[updated_.size()];
    DataBinEntry entry = dataBin_.entries[change.destFileId];  // tailBytes as loaded
    entry.dataOffset = dataOffsetFor(dataBin_.header(), endPos_);
    entry.size = size;
    entry.storedSize = storedSize;
    updated_.push_back(entry);
    endPos_ += storedSize;
    return true;
}

UpdateResult ArchiveUpdate::finish() {
    if (!open_ || updated_.size() != changes_.size()) return abandon();
    // The new bytes are flushed before the records that point at them, and the records before
    // the journal goes: removing it is what makes the update final.
    if (!archive_.setLength(endPos_) || !archive_.sync()) return abandon();
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const RecordBytes record = encodeEntry(updated_[i]);
        if (!archive_.writeAt(dataBin_.recordPositions[changes_[i].destFileId], record.data(), record.size())) {
            return abandon();
        }
    }
    if (!archive_.sync() || !platform::removeFile(journalPath_)) return abandon();
    open_ = false;
    // Once the journal is gone the update cannot be undone; a folder that does not flush can
    // only make a power cut bring the journal back, and that rolls the whole update back.
    (void)platform::syncFolderOf(journalPath_);
    for (std::size_t i = 0; i < changes_.size(); ++i) dataBin_.entries[changes_[i].destFileId] = updated_[i];
    const std::optional<std::uint64_t> length = archive_.size();
    if (length) dataBin_.archiveSize = *length;
    return UpdateResult::Done;
}

UpdateResult ArchiveUpdate::abandon() {
    if (!open_) return UpdateResult::Failed;
    open_ = false;
    if (rollBack(journalPath_, archive_) != Rollback::Done) return UpdateResult::RolledBackLater;
    (void)removeJournal(journalPath_);  // left behind, it would only roll back to these same bytes
    return UpdateResult::Failed;
}

}  // namespace databin
