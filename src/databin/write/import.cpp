// The import: one entry of an archive replaced, on the archive's one update path.
#include "databin/write/import.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/write/cancel.h"
#include "databin/write/new_file.h"
#include "databin/write/open_failure_report.h"

namespace databin {
namespace {

// How the failure lines name the content of replaceEntry, which is no file.
constexpr std::string_view kContentGiven = "(the content given)";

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

// The one replacement of an entry, whatever gives its new content: `newContent` makes the
// entry's bytes once the archive is open for the update (reporting why not), `importsOutputDir`
// for ngpcImport, which has always made _outData/ on loading the archive.
bool replaceEntryWith(DataBin& dataBin,
                      const std::function<std::optional<CompressedFile>(const platform::File&)>& newContent,
                      bool importsOutputDir, const std::string& archivePath, std::uint32_t destFileId,
                      EventSink& events, const ProgressObserver* stop) {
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
    if (importsOutputDir) (void)makeDirs(kOutputDir);
    if (!entryReplaceable(dataBin, destFileId, events)) return false;
    platform::File& file = archive->file;
    const std::optional<CompressedFile> data = newContent(file);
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

}  // namespace

bool importEntry(DataBin& dataBin, const std::string& newFilePath, const std::string& archivePath,
                 std::uint32_t destFileId, EventSink& events, const ProgressObserver* stop) {
    const auto compressNewFile = [&](const platform::File& archive) {
        return compressFile(newFilePath, events, archive.id());
    };
    return replaceEntryWith(dataBin, compressNewFile, true, archivePath, destFileId, events, stop);
}

bool replaceEntry(const std::string& archivePath, std::uint32_t destFileId, ByteView content, EventSink& events,
                  const ProgressObserver* stop) {
    const auto compressContent = [&](const platform::File& /*archive*/) -> std::optional<CompressedFile> {
        // The record's size fields are 32 bits wide, as for a new file.
        CompressFailure failure = CompressFailure::TooBig;
        if (content.size() <= std::numeric_limits<std::uint32_t>::max()) {
            const auto rawSize = static_cast<std::uint32_t>(content.size());
            platform::PageBuffer raw = platform::allocatePages(rawSize);
            failure = CompressFailure::NoMemory;
            if (raw) {
                std::copy(content.begin(), content.end(), raw.get());
                CompressOutcome outcome = compressBytes(std::move(raw), rawSize);
                if (outcome.file) return std::move(outcome.file);
                failure = outcome.failure;
            }
        }
        events.report(NewFileFailedEvent{kContentGiven, failure, true});
        return std::nullopt;
    };
    DataBin dataBin;
    return replaceEntryWith(dataBin, compressContent, false, archivePath, destFileId, events, stop);
}

}  // namespace databin
