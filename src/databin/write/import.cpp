// The import: one entry of an archive replaced, on the archive's one update path.
#include "databin/write/import.h"

#include <cinttypes>
#include <cstdio>

#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/write/cancel.h"
#include "databin/write/new_file.h"
#include "databin/write/open_failure_report.h"

namespace databin {
namespace {

// Prints what keeps entry `destFileId` of the loaded index from being replaced, if anything. An
// entry whose record runs past the end of the file cannot be rewritten: writing it there would
// grow the archive by a hole of up to 4 GiB before it. Loading has reported it.
bool entryReplaceable(const DataBin& dataBin, std::uint32_t destFileId) {
    if (destFileId >= dataBin.entries.size()) {
        std::printf("ERROR!! destFileId %" PRIu32 " is too big.\n", destFileId);
        return false;
    }
    return !recordProblem(dataBin, destFileId);
}

// The archive could be read but not locked. Which message that gives depends on what a plain
// read of it says, in the order the import has always checked: unreadable, no such entry, then
// locked.
void reportNotLocked(DataBin& dataBin, const std::string& archivePath, std::uint32_t destFileId, EventSink& events) {
    if (!loadIndex(dataBin, archivePath, events)) {
        (void)reportOpenFailure(WritingCommand::Import, OpenFailure::Damaged, archivePath);
    } else if (entryReplaceable(dataBin, destFileId)) {
        (void)reportOpenFailure(WritingCommand::Import, OpenFailure::Locked, archivePath);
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
            (void)reportOpenFailure(WritingCommand::Import, archive.failure(), archivePath);
        }
        return false;
    }
    dataBin = std::move(archive->dataBin);
    (void)makeDirs(kOutputDir);  // loading the archive has always made it
    if (!entryReplaceable(dataBin, destFileId)) return false;
    platform::File& file = archive->file;
    const std::optional<CompressedFile> data = compressFile(newFilePath, file.id());
    if (!data) return false;
    std::printf("Info: dat size = %" PRIu32 "\n", data->rawSize);
    if (cancelRequested(stop)) {
        reportCancelled(archivePath);
        return false;
    }
    ArchiveUpdate update(file, archivePath, dataBin, {EntryChange{destFileId, data->storedSize()}});
    const bool written = update.begin() && update.write(*data);
    const bool cancelled = written && cancelRequested(stop);
    const UpdateResult result = written && !cancelled ? update.finish() : update.abandon();
    if (cancelled && result == UpdateResult::Failed) {
        reportCancelled(archivePath);
    } else {
        std::fputs(result == UpdateResult::Done ? "\nSuccess!!\n\n" : "\nFailed!!\n\n", stdout);
    }
    if (result == UpdateResult::RolledBackLater) {
        std::printf("ERROR!! Undoing the failed update of %s failed too; the next command rolls it back.\n",
                    archivePath.c_str());
    }
    // Closing only drops the handle and its lock: everything has been flushed already.
    (void)file.close();
    return result == UpdateResult::Done;
}

}  // namespace databin
