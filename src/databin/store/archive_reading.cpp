// Opening an archive for reading.
#include "databin/store/archive_reading.h"

#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/store/lock_wait.h"

namespace databin {

namespace {

// The archive held shared, opened anew once should a compaction have put a new file in its place
// while this waited for it.
platform::File::Held holdForReading(const std::string& archivePath) {
    const auto hold = [&] { return platform::File::holdShared(archivePath); };
    platform::File::Held held = waitToHold(hold);
    if (held.file && !held.file->isAt(archivePath)) held = waitToHold(hold);
    return held;
}

}  // namespace

Opening openForReading(const std::string& archivePath, EventSink& events) {
    for (bool settled = false;; settled = true) {
        platform::File::Held held = holdForReading(archivePath);
        if (!held.file) {
            if (held.busy) return OpenFailure::Busy;
            return platform::pathExists(archivePath) ? OpenFailure::Unreadable : OpenFailure::Missing;
        }
        // The journal is looked at under the hold: no update can begin, or be half done, until
        // the archive is closed, so no mix of old and new bytes is read.
        switch (journalBeforeReading(archivePath, *held.file, settled, events)) {
            case BeforeReading::Read: {
                OpenArchive archive{std::move(*held.file), DataBin{}};
                if (!readIndex(archive.dataBin, archive.file, events)) return OpenFailure::Damaged;
                return archive;
            }
            case BeforeReading::Stop:
                return OpenFailure::Unsettled;
            case BeforeReading::Settle:
                break;
        }
        held.file.reset();  // the rollback needs the archive to itself
        if (!settleUnfinishedUpdate(archivePath, events)) return OpenFailure::Unsettled;
    }
}

bool isArchiveFile(const std::string& archivePath, ArchiveUser user, EventSink& events) {
    const std::optional<std::uint64_t> size = platform::regularFileSize(archivePath);
    if (!size) {
        events.report(ArchiveUnopenableEvent{archivePath, user});
        return false;
    }
    if (*size < kHeaderSize) {
        events.report(ArchiveTooShortEvent{archivePath, *size});
        return false;
    }
    return true;
}

std::optional<OpenArchive> openArchive(const std::string& archivePath, EventSink& events) {
    if (!isArchiveFile(archivePath, ArchiveUser::Reader, events)) return std::nullopt;
    Opening opening = openForReading(archivePath, events);
    if (opening) return std::move(*opening);
    if (opening.failure() == OpenFailure::Missing || opening.failure() == OpenFailure::Unreadable) {
        events.report(ArchiveUnopenableEvent{archivePath, ArchiveUser::Reader});
    } else if (opening.failure() == OpenFailure::Busy) {
        events.report(ArchiveBusyEvent{archivePath});
    }
    return std::nullopt;
}

bool loadIndex(DataBin& dataBin, const std::string& archivePath, EventSink& events, const IndexPass& pass) {
    std::optional<platform::File> archive = platform::File::openForRead(archivePath);
    if (!archive || !loadIndexFrom(dataBin, *archive, events)) return false;
    (void)makeDirs(kOutputDir);  // a failure shows up when a pass tries to write
    if (pass != nullptr && !pass(dataBin, *archive, kOutputDir)) {
        dataBin.clear();
        return false;
    }
    return true;
}

}  // namespace databin
