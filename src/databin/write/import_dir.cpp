// The folder import: matching files to entries, leaving unchanged ones alone, and one update
// for the rest, compressed on every thread (a long file in pieces, as it is written) and written
// in entry order.
#include "databin/write/import_dir.h"

#include <algorithm>
#include <vector>

#include "databin/base/ordered_work.h"
#include "databin/format/entry_reader.h"
#include "databin/format/output_name.h"
#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/write/backup.h"
#include "databin/write/cancel.h"
#include "databin/write/compress_pieces.h"
#include "databin/write/content_match.h"
#include "databin/write/folder_check.h"
#include "databin/write/new_file.h"
#include "databin/write/open_failure_report.h"

namespace databin {
namespace {

// Bytes that files read and compressed but not yet written may hold at once. A file is held
// whole only up to kWholeCompressLimit, and compared with its entry whole only up to
// kWholeReadLimit: any longer one goes in pieces, in constant memory.
constexpr std::uint64_t kBytesInFlight = std::uint64_t{256} << 20;
// An empty file is stored as its 8-byte zlib stream; any other is stored in at most its own length.
constexpr std::uint64_t kEmptyStreamSize = 8;

struct NamedFile {
    std::uint64_t entryNumber = 0;
    std::string name;
    std::string path;
    std::uint64_t size = 0;  // known once compared
    bool changed = false;    // known once compared
};

// A changed file's sizes once stored: its event is reported when every file is written.
struct StoredSizes {
    std::uint32_t rawSize = 0;
    std::uint32_t storedSize = 0;
};

// Reports each file that is not a regular one or names no entry as skipped, and returns those
// that do, in entry order. A link is never followed: in a folder from elsewhere, `0003.dat`
// may point at any file of the user's. Nothing, after their events, when two files name one
// entry, or one names an entry whose record is not in the file.
std::optional<std::vector<NamedFile>> matchFiles(const std::vector<platform::FolderItem>& items, const std::string& dir,
                                                 const DataBin& dataBin, EventSink& events) {
    std::vector<NamedFile> matched;
    for (const auto& [name, kind] : items) {
        const std::optional<std::uint64_t> number = entryNumberOfName(name);
        if (kind == platform::PathKind::Link) {
            events.report(FileSkippedEvent{name, SkipReason::Link});
        } else if (kind != platform::PathKind::Regular) {
            events.report(FileSkippedEvent{name, SkipReason::NotRegular});
        } else if (!number) {
            events.report(FileSkippedEvent{name, SkipReason::NotAName});
        } else if (*number >= dataBin.entries.size()) {
            events.report(FileSkippedEvent{name, SkipReason::NoSuchEntry, *number});
        } else {
            matched.push_back({*number, name, joinPath(dir, name)});
        }
    }
    std::stable_sort(matched.begin(), matched.end(),
                     [](const NamedFile& a, const NamedFile& b) { return a.entryNumber < b.entryNumber; });
    bool usable = true;
    for (std::size_t i = 0; i < matched.size(); ++i) {
        const auto entryNumber = static_cast<std::uint32_t>(matched[i].entryNumber);
        if (i > 0 && matched[i - 1].entryNumber == entryNumber) {
            events.report(EntryNamedTwiceEvent{matched[i - 1].name, matched[i].name, entryNumber});
            usable = false;
        }
        if (recordProblem(dataBin, entryNumber)) {
            events.report(RecordPastEndForFileEvent{entryNumber, matched[i].name});
            usable = false;
        }
    }
    if (!usable) return std::nullopt;
    return matched;
}

// The folder import's progress: files compared, then files compressed and written.
class FileProgress {
public:
    explicit FileProgress(ProgressObserver* observer) : observer_(observer) {}
    void plan(std::uint64_t files) { shown_.entryCount += files; }
    void done(std::uint64_t bytes) {
        if (observer_ == nullptr) return;
        ++shown_.entriesDone;
        shown_.contentBytes += bytes;
        observer_->update(shown_);
    }
    // Before an event that makes a line.
    void clear() {
        if (observer_ != nullptr) observer_->clear();
    }
    // Whether to stop after the file just done; once true, cancelled() stays true.
    bool stop() {
        cancelled_ = cancelled_ || cancelRequested(observer_);
        return cancelled_;
    }
    bool cancelled() const { return cancelled_; }

private:
    ProgressObserver* observer_;
    WalkProgress shown_;
    bool cancelled_ = false;
};

struct Compared {
    CompressFailure failure = CompressFailure::None;
    bool changed = true;
    std::uint64_t size = 0;
};

// Whether `file` holds other bytes than its entry's content. The entry is decoded only when the
// lengths agree.
Compared compare(const NamedFile& file, const DataBinEntry& entry, EntryReader& reader) {
    Compared result;
    const std::optional<platform::File> opened = platform::File::openRegularNoFollow(file.path);
    const std::optional<std::uint64_t> size = opened ? opened->size() : std::nullopt;
    if (!size) {
        result.failure = CompressFailure::CantOpen;
        return result;
    }
    result.size = *size;
    if (*size != entry.size) return result;
    switch (matchContent(*opened, *size, reader, static_cast<std::uint32_t>(file.entryNumber))) {
        case ContentMatch::Same:
            result.changed = false;
            break;
        case ContentMatch::CantRead:
            result.failure = CompressFailure::CantRead;
            break;
        case ContentMatch::Differs:
            break;
    }
    return result;
}

// The files whose bytes differ from their entry's content, in entry order; nothing, after its
// event, when a file cannot be read.
std::optional<std::vector<NamedFile>> changedFiles(std::vector<NamedFile>& matched, const DataBin& dataBin,
                                                   const platform::File& archive, unsigned threadCount,
                                                   FileProgress& progress, EventSink& events) {
    progress.plan(matched.size());
    std::vector<NamedFile> changed;
    const auto weightOf = [&](std::size_t job) {
        return 2 * std::min<std::uint64_t>(dataBin.entries[matched[job].entryNumber].size, kWholeReadLimit);
    };
    const auto work = [&](EntryReader& reader, std::size_t job) {
        return compare(matched[job], dataBin.entries[matched[job].entryNumber], reader);
    };
    const auto commit = [&](std::size_t job, Compared& result) {
        if (result.failure != CompressFailure::None) {
            progress.clear();
            reportCompressFailure(matched[job].path, result.failure, events, /*asTyped=*/false);
            return false;
        }
        matched[job].size = result.size;
        matched[job].changed = result.changed;
        progress.done(result.size);
        if (result.changed) changed.push_back(matched[job]);
        return !progress.stop();
    };
    if (!runInOrder<Compared, EntryReader>(matched.size(), threadCount, kBytesInFlight, weightOf, work, commit, dataBin,
                                           archive)) {
        return std::nullopt;
    }
    return changed;
}

// A changed file as a worker leaves it: compressed whole, or only opened when it is too long for
// that, to be compressed in pieces as its bytes are stored.
struct Prepared {
    CompressOutcome whole;
    std::optional<platform::File> opened;
    std::uint32_t rawSize = 0;
};

Prepared prepare(const NamedFile& file, std::optional<platform::FileId> archiveId, NewFileOpen how) {
    Prepared prepared;
    std::optional<platform::File> opened =
        openNewFile(file.path, archiveId, how, prepared.rawSize, prepared.whole.failure);
    if (!opened) return prepared;
    if (compressesWhole(prepared.rawSize)) {
        prepared.whole = compressWhole(*opened, prepared.rawSize);
    } else {
        prepared.opened = std::move(opened);
    }
    return prepared;
}

// Hands the stored bytes of `prepared` to `sink`: at once, or compressed in pieces now.
PiecesOutcome store(const Prepared& prepared, const StoredSink& sink) {
    if (prepared.opened) return compressInPieces(*prepared.opened, prepared.rawSize, sink);
    PiecesOutcome outcome{.failure = prepared.whole.failure};
    if (!prepared.whole.file) return outcome;
    const CompressedFile& file = *prepared.whole.file;
    outcome.rawSize = file.rawSize;
    outcome.storedSize = file.storedSize();
    outcome.storedRaw = file.storedRaw;
    outcome.sinkFailed = !sink(0, file.stored());
    return outcome;
}

// Prepares the changed files on every thread, opened as `how` says, and stores each, in entry
// order, through `sink`, which `stored` is told of once it has all of a file's bytes; a file
// that cannot be read is reported. False when a file failed, the sink or `stored` refused, or a
// stop was asked.
bool storeInOrder(const std::vector<NamedFile>& changed, const platform::File& archive, unsigned threadCount,
                  NewFileOpen how, FileProgress& progress, const StoredSink& sink,
                  const std::function<bool(const PiecesOutcome& stored)>& stored, EventSink& events) {
    const std::optional<platform::FileId> archiveId = archive.id();
    const auto weightOf = [&](std::size_t job) { return 2 * std::min(changed[job].size, kWholeCompressLimit); };
    const auto work = [&](std::size_t job) { return prepare(changed[job], archiveId, how); };
    const auto commit = [&](std::size_t job, Prepared& prepared) {
        const PiecesOutcome outcome = store(prepared, sink);
        if (outcome.failure != CompressFailure::None) {
            progress.clear();
            reportCompressFailure(changed[job].path, outcome.failure, events, /*asTyped=*/false);
            return false;
        }
        if (outcome.sinkFailed || !stored(outcome)) return false;
        progress.done(outcome.rawSize);
        return !progress.stop();
    };
    return runInOrder<Prepared>(changed.size(), threadCount, kBytesInFlight, weightOf, work, commit);
}

StoredSizes sizesOf(const PiecesOutcome& outcome) { return {outcome.rawSize, outcome.storedSize}; }

// The dry run's part of replaceAll: every changed file compressed, as a real run would, and its
// sizes kept; nothing written.
std::optional<std::vector<StoredSizes>> compressOnly(const std::vector<NamedFile>& changed,
                                                     const platform::File& archive, unsigned threadCount,
                                                     FileProgress& progress, EventSink& events) {
    std::vector<StoredSizes> sizes;
    const auto discard = [](std::uint64_t, ByteView) { return true; };
    const auto stored = [&](const PiecesOutcome& outcome) {
        sizes.push_back(sizesOf(outcome));
        return true;
    };
    const bool allDone =
        storeInOrder(changed, archive, threadCount, NewFileOpen::FollowLinks, progress, discard, stored, events);
    progress.clear();
    if (!allDone) return std::nullopt;
    return sizes;
}

void reportWriteFailure(const std::string& archivePath, UpdateResult result, EventSink& events) {
    events.report(ArchiveWriteFailedEvent{archivePath, result == UpdateResult::RolledBackLater});
}

// Compresses the changed files on every thread and writes them in entry order, in one update;
// in a dry run, only compresses them. Done with the sizes of each replaced entry in `sizes`;
// Cancelled when a stop was asked and what was written is undone; FileFailed after its event.
ImportDirResult replaceAll(const std::vector<NamedFile>& changed, platform::File& archive,
                           const std::string& archivePath, DataBin& dataBin, const ImportDirOptions& options,
                           FileProgress& progress, std::vector<StoredSizes>& sizes, EventSink& events) {
    progress.plan(changed.size());
    if (options.dryRun) {
        std::optional<std::vector<StoredSizes>> wouldBe =
            compressOnly(changed, archive, options.threadCount, progress, events);
        if (!wouldBe) return progress.cancelled() ? ImportDirResult::Cancelled : ImportDirResult::FileFailed;
        sizes = std::move(*wouldBe);
        return ImportDirResult::Done;
    }
    std::vector<EntryChange> changes;
    changes.reserve(changed.size());
    for (const NamedFile& file : changed) {
        changes.push_back({static_cast<std::uint32_t>(file.entryNumber), std::max(file.size, kEmptyStreamSize)});
    }
    ArchiveUpdate update(archive, archivePath, dataBin, std::move(changes));
    if (!update.begin()) {
        reportWriteFailure(archivePath, UpdateResult::Failed, events);
        return ImportDirResult::FileFailed;
    }
    bool writeFailed = false;
    const auto sink = [&](std::uint64_t offset, ByteView bytes) {
        writeFailed = !update.writeStored(offset, bytes);
        return !writeFailed;
    };
    const auto stored = [&](const PiecesOutcome& outcome) {
        writeFailed = !update.endChange(outcome.rawSize, outcome.storedSize);
        if (!writeFailed) sizes.push_back(sizesOf(outcome));
        return !writeFailed;
    };
    const bool allWritten =
        storeInOrder(changed, archive, options.threadCount, NewFileOpen::RegularOnly, progress, sink, stored, events);
    // A stop asked after the last file is still honoured: the records are not written yet.
    const UpdateResult result = allWritten && !progress.stop() ? update.finish() : update.abandon();
    progress.clear();
    if (result == UpdateResult::Done) return ImportDirResult::Done;
    if (progress.cancelled() && result == UpdateResult::Failed) return ImportDirResult::Cancelled;
    if (allWritten || writeFailed || result == UpdateResult::RolledBackLater) {
        reportWriteFailure(archivePath, result, events);
    }
    return ImportDirResult::FileFailed;
}

std::vector<std::string> namesOf(const std::vector<NamedFile>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const NamedFile& file : files) names.push_back(file.name);
    return names;
}

std::vector<FolderFile> folderFilesOf(const std::vector<NamedFile>& matched) {
    std::vector<FolderFile> files;
    files.reserve(matched.size());
    for (const NamedFile& file : matched) files.push_back({static_cast<std::uint32_t>(file.entryNumber), file.name});
    return files;
}

// Writes the backup of the entries the changed files replace (in a dry run, only checks that it
// could), or reports why not and says what that makes the result.
ImportDirResult backUp(const std::vector<NamedFile>& changed, const DataBin& dataBin, const platform::File& archive,
                       const std::string& archivePath, const ImportDirOptions& options, EventSink& events) {
    std::vector<std::uint32_t> entryNumbers;
    entryNumbers.reserve(changed.size());
    for (const NamedFile& file : changed) entryNumbers.push_back(static_cast<std::uint32_t>(file.entryNumber));
    const std::vector<std::string> names = backupNames(entryNumbers, dataBin, archive);
    const bool wholeOnly = !options.force;
    switch (options.dryRun ? checkBackup(options.backupDir, entryNumbers, names, dataBin, archive, wholeOnly, events)
                           : writeBackup(options.backupDir, entryNumbers, names, dataBin, archive, archivePath,
                                         wholeOnly, events)) {
        case BackupResult::Written:
            return ImportDirResult::Done;
        case BackupResult::NameTaken:
            return ImportDirResult::Refused;
        case BackupResult::Damaged:
        case BackupResult::Failed:
            break;
    }
    return ImportDirResult::FileFailed;
}

// Reports each matched file in entry order, replaced (with `sizes`, those of the changed files in
// that order) or unchanged, then the summary: only once every change is written, so that no
// failure follows a file reported replaced.
void reportOutcome(const std::vector<NamedFile>& matched, const std::vector<StoredSizes>& sizes, std::uint64_t skipped,
                   bool dryRun, EventSink& events) {
    std::size_t replaced = 0;
    for (const NamedFile& file : matched) {
        const auto entryNumber = static_cast<std::uint32_t>(file.entryNumber);
        if (file.changed) {
            const StoredSizes& stored = sizes[replaced++];
            events.report(EntryReplacedEvent{entryNumber, file.name, stored.rawSize, stored.storedSize, dryRun});
        } else {
            events.report(EntryUnchangedEvent{entryNumber, file.name, file.size});
        }
    }
    events.report(ImportDirSummaryEvent{replaced, matched.size() - replaced, skipped, dryRun});
}

}  // namespace

ImportDirResult importDir(const std::string& dir, const std::string& archivePath, EventSink& events,
                          unsigned threadCount) {
    ImportDirOptions options;
    options.threadCount = threadCount;
    return importDir(dir, archivePath, events, options);
}

ImportDirResult importDir(const std::string& dir, const std::string& archivePath, EventSink& events,
                          const ImportDirOptions& given) {
    ImportDirOptions options = given;
    options.threadCount = std::max(options.threadCount, 1u);
    std::optional<std::vector<platform::FolderItem>> items = platform::listFiles(dir);
    if (!items) {
        events.report(FolderUnreadableEvent{dir});
        return ImportDirResult::FileFailed;
    }
    std::sort(items->begin(), items->end(),
              [](const platform::FolderItem& a, const platform::FolderItem& b) { return a.name < b.name; });
    if (!isArchiveFile(archivePath, ArchiveUser::DirectoryImport, events)) return ImportDirResult::Refused;
    Opening opening = openForUpdate(archivePath, events);
    if (!opening) {
        const OpenVerdict verdict =
            reportOpenFailure(WritingCommand::ImportDir, opening.failure(), archivePath, events);
        return verdict == OpenVerdict::Refused ? ImportDirResult::Refused : ImportDirResult::FileFailed;
    }
    DataBin& dataBin = opening->dataBin;
    platform::File& archive = opening->file;
    std::optional<std::vector<NamedFile>> matched = matchFiles(*items, dir, dataBin, events);
    if (!matched) return ImportDirResult::Refused;
    if (!options.force && !folderFitsArchive(folderFilesOf(*matched), dataBin, archive, archivePath, events)) {
        return ImportDirResult::Refused;
    }
    FileProgress progress(options.progress);
    const std::optional<std::vector<NamedFile>> changed =
        changedFiles(*matched, dataBin, archive, options.threadCount, progress, events);
    if (!changed && !progress.cancelled()) return ImportDirResult::FileFailed;
    if (progress.stop()) {  // asked while comparing: nothing was written
        progress.clear();
        reportCancelled(archivePath, events);
        return ImportDirResult::Cancelled;
    }
    if (options.confirm && !options.dryRun && !changed->empty() && !options.confirm(namesOf(*changed))) {
        return ImportDirResult::Done;
    }
    if (!options.backupDir.empty() && !changed->empty()) {
        progress.clear();
        const ImportDirResult backedUp = backUp(*changed, dataBin, archive, archivePath, options, events);
        if (backedUp != ImportDirResult::Done) return backedUp;
    }
    std::vector<StoredSizes> sizes;
    if (!changed->empty()) {
        const ImportDirResult replaced =
            replaceAll(*changed, archive, archivePath, dataBin, options, progress, sizes, events);
        if (replaced == ImportDirResult::Cancelled) reportCancelled(archivePath, events);
        if (replaced != ImportDirResult::Done) return replaced;
    }
    progress.clear();
    reportOutcome(*matched, sizes, items->size() - matched->size(), options.dryRun, events);
    return ImportDirResult::Done;
}

}  // namespace databin
