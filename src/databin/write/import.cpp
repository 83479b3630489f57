// The import: one entry of an archive replaced, on the archive's one update path.
#include "databin/write/import.h"

#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/write/cancel.h"
#include "databin/write/new_file.h"
#include "databin/write/open_failure_report.h"

namespace databin {
namespace {

// Reports what keeps entry `destFileId` of the loaded index from being replaced, if anything. An
// entry whose record runs past the end of the file cannot be rewritten: writing it there would
// grow the archive by a hole of up to 4 GiB before it. Loading has reported it.
bool entryReplaceable(const DataBin& dataBin, std::uint32_t destFileId, EventSink& events) {
    if (destFileId >= dataBin.entries.size()) {
        events.report(DestFileIdTooBigEvent{destFileId});
        return false;
    }
    return !recordProblem(dataBin, destFileId);
}

// The archive could be read but not locked. Which event that gives depends on what a plain
// read of it says, in the order the import has always checked: unreadable, no such entry, then
// locked.
void reportNotLocked(DataBin& dataBin, const std::string& archivePath, std::uint32_t destFileId, EventSink& events) {
    if (!loadIndex(dataBin, archivePath, events)) {
        (void)reportOpenFailure(WritingCommand::Import, OpenFailure::Damaged, archivePath, events);
    } else if (entryReplaceable(dataBin, destFileId, events)) {
        (void)reportOpenFailure(WritingCommand::Import, OpenFailure::Locked, archivePath, events);
    }
}

}  // namespace

bool importEntry(DataBin& dataBin, const std::string& newFilePath, const std::string& archivePath,
                 std::uint32_t destFileId, EventSink& events, const ProgressObserver* stop) {
    Opening archive = openForUpdate(archivePath, events);
    if (!archive) {
        if (archive.failure() == OpenFailure::Locked) {
            reportNotLocked(dataBin, archivePath, destFileId, events);
        } else {
            (void)reportOpenFailure(WritingCommand::Import, archive.failure(), archivePath, events);
        }
        return false;
    }
    dataBin = std::move(archive->dataBin);
    (void)makeDirs(kOutputDir);  // loading the archive has always made it
    if (!entryReplaceable(dataBin, destFileId, events)) return false;
    platform::File& file = archive->file;
    const std::optional<CompressedFile> data = compressFile(newFilePath, events, file.id());
    if (!data) return false;
    events.report(ImportSizeEvent{data->rawSize});
    if (cancelRequested(stop)) {
        reportCancelled(archivePath, events);
        return false;
    }
    ArchiveUpdate update(file, archivePath, dataBin, {EntryChange{destFileId, data->storedSize()}});
    const bool written = update.begin() && update.write(*data);
    const bool cancelled = written && cancelRequested(stop);
    const UpdateResult result = written && !cancelled ? update.finish() : update.abandon();
    if (cancelled && result == UpdateResult::Failed) {
        reportCancelled(archivePath, events);
    } else {
        events.report(ImportResultEvent{result == UpdateResult::Done});
    }
    if (result == UpdateResult::RolledBackLater) events.report(ImportUndoFailedEvent{archivePath});
    // Closing only drops the handle and its lock: everything has been flushed already.
    (void)file.close();
    return result == UpdateResult::Done;
}

}  // namespace databin
