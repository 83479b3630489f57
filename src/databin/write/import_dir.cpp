// The folder import: matching files to entries, leaving unchanged ones alone, and one update
// for the rest, compressed on every thread (a long file in pieces, as it is written) and written
// in entry order.
#include "databin/write/import_dir.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "databin/base/ordered_work.h"
#include "databin/base/printable.h"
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
};

// Prints a line for each file that is not a regular one or names no entry, and returns those
// that do, in entry order. A link is never followed: in a folder from elsewhere, `0003.dat`
// may point at any file of the user's. Nothing when two files name one entry, or one names an
// entry whose record is not in the file.
std::optional<std::vector<NamedFile>> matchFiles(const std::vector<platform::FolderItem>& items, const std::string& dir,
                                                 const DataBin& dataBin) {
    std::vector<NamedFile> matched;
    for (const auto& [name, kind] : items) {
        const std::optional<std::uint64_t> number = entryNumberOfName(name);
        if (kind == platform::PathKind::Link) {
            std::printf("Skipped %s: a link, not followed.\n", printable(name).c_str());
        } else if (kind != platform::PathKind::Regular) {
            std::printf("Skipped %s: not a regular file.\n", printable(name).c_str());
        } else if (!number) {
            std::printf("Skipped %s: not an entry's name.\n", printable(name).c_str());
        } else if (*number >= dataBin.entries.size()) {
            std::printf("Skipped %s: the archive has no entry %" PRIu64 ".\n", printable(name).c_str(), *number);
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
            std::printf("ERROR!! %s and %s both name entry %" PRIu32 ".\n", printable(matched[i - 1].name).c_str(),
                        printable(matched[i].name).c_str(), entryNumber);
            usable = false;
        }
        if (recordProblem(dataBin, entryNumber)) {
            std::printf("ERROR!! Entry %" PRIu32 ": its record runs past the end of the file; %s cannot replace it.\n",
                        entryNumber, printable(matched[i].name).c_str());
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
    // Before a line is printed.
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

// The files whose bytes differ from their entry's content, in entry order; nothing, after an
// error line, when a file cannot be read.
std::optional<std::vector<NamedFile>> changedFiles(std::vector<NamedFile>& matched, const DataBin& dataBin,
                                                   const platform::File& archive, unsigned threadCount,
                                                   FileProgress& progress) {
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
            reportCompressFailure(printable(matched[job].path), result.failure);
            return false;
        }
        matched[job].size = result.size;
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

// "Replaced entry N with NAME: B bytes (S stored).", or with another verb.
std::string replacedLine(const char* verb, const NamedFile& file, const PiecesOutcome& stored) {
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, ": %" PRIu32 " bytes (%" PRIu32 " stored).", stored.rawSize, stored.storedSize);
    return std::string(verb) + " entry " + std::to_string(file.entryNumber) + " with " + printable(file.name) + sizes;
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
                  const std::function<bool(std::size_t job, const PiecesOutcome& stored)>& stored) {
    const std::optional<platform::FileId> archiveId = archive.id();
    const auto weightOf = [&](std::size_t job) { return 2 * std::min(changed[job].size, kWholeCompressLimit); };
    const auto work = [&](std::size_t job) { return prepare(changed[job], archiveId, how); };
    const auto commit = [&](std::size_t job, Prepared& prepared) {
        const PiecesOutcome outcome = store(prepared, sink);
        if (outcome.failure != CompressFailure::None) {
            progress.clear();
            reportCompressFailure(printable(changed[job].path), outcome.failure);
            return false;
        }
        if (outcome.sinkFailed || !stored(job, outcome)) return false;
        progress.done(outcome.rawSize);
        return !progress.stop();
    };
    return runInOrder<Prepared>(changed.size(), threadCount, kBytesInFlight, weightOf, work, commit);
}

// The dry run's part of replaceAll: every changed file compressed, as a real run would, and its
// line made; nothing written.
std::optional<std::vector<std::string>> compressOnly(const std::vector<NamedFile>& changed,
                                                     const platform::File& archive, unsigned threadCount,
                                                     FileProgress& progress) {
    std::vector<std::string> lines;
    const auto discard = [](std::uint64_t, ByteView) { return true; };
    const auto stored = [&](std::size_t job, const PiecesOutcome& outcome) {
        lines.push_back(replacedLine("Would replace", changed[job], outcome));
        return true;
    };
    const bool allDone =
        storeInOrder(changed, archive, threadCount, NewFileOpen::FollowLinks, progress, discard, stored);
    progress.clear();
    if (!allDone) return std::nullopt;
    return lines;
}

void reportWriteFailure(const std::string& archivePath, UpdateResult result) {
    if (result == UpdateResult::RolledBackLater) {
        std::printf("ERROR!! Writing %s failed, and so did undoing it; the next command rolls it back.\n",
                    printable(archivePath).c_str());
    } else {
        std::printf("ERROR!! Writing %s failed; it is unchanged.\n", printable(archivePath).c_str());
    }
}

// Compresses the changed files on every thread and writes them in entry order, in one update;
// in a dry run, only compresses them. Done with the line for each replaced entry in `lines`;
// Cancelled when a stop was asked and what was written is undone; FileFailed after an error line.
ImportDirResult replaceAll(const std::vector<NamedFile>& changed, platform::File& archive,
                           const std::string& archivePath, DataBin& dataBin, const ImportDirOptions& options,
                           FileProgress& progress, std::vector<std::string>& lines) {
    progress.plan(changed.size());
    if (options.dryRun) {
        std::optional<std::vector<std::string>> wouldBe = compressOnly(changed, archive, options.threadCount, progress);
        if (!wouldBe) return progress.cancelled() ? ImportDirResult::Cancelled : ImportDirResult::FileFailed;
        lines = std::move(*wouldBe);
        return ImportDirResult::Done;
    }
    std::vector<EntryChange> changes;
    changes.reserve(changed.size());
    for (const NamedFile& file : changed) {
        changes.push_back({static_cast<std::uint32_t>(file.entryNumber), std::max(file.size, kEmptyStreamSize)});
    }
    ArchiveUpdate update(archive, archivePath, dataBin, std::move(changes));
    if (!update.begin()) {
        reportWriteFailure(archivePath, UpdateResult::Failed);
        return ImportDirResult::FileFailed;
    }
    bool writeFailed = false;
    const auto sink = [&](std::uint64_t offset, ByteView bytes) {
        writeFailed = !update.writeStored(offset, bytes);
        return !writeFailed;
    };
    const auto stored = [&](std::size_t job, const PiecesOutcome& outcome) {
        writeFailed = !update.endChange(outcome.rawSize, outcome.storedSize);
        if (!writeFailed) lines.push_back(replacedLine("Replaced", changed[job], outcome));
        return !writeFailed;
    };
    const bool allWritten =
        storeInOrder(changed, archive, options.threadCount, NewFileOpen::RegularOnly, progress, sink, stored);
    // A stop asked after the last file is still honoured: the records are not written yet.
    const UpdateResult result = allWritten && !progress.stop() ? update.finish() : update.abandon();
    progress.clear();
    if (result == UpdateResult::Done) return ImportDirResult::Done;
    if (progress.cancelled() && result == UpdateResult::Failed) return ImportDirResult::Cancelled;
    if (allWritten || writeFailed || result == UpdateResult::RolledBackLater) reportWriteFailure(archivePath, result);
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
// could), or prints why not and says what that makes the result.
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
        std::printf("ERROR!! Can't read the folder %s\n", printable(dir).c_str());
        return ImportDirResult::FileFailed;
    }
    std::sort(items->begin(), items->end(),
              [](const platform::FolderItem& a, const platform::FolderItem& b) { return a.name < b.name; });
    if (!isArchiveFile(archivePath, ArchiveUser::DirectoryImport, events)) return ImportDirResult::Refused;
    Opening opening = openForUpdate(archivePath, events);
    if (!opening) {
        const OpenVerdict verdict = reportOpenFailure(WritingCommand::ImportDir, opening.failure(), archivePath);
        return verdict == OpenVerdict::Refused ? ImportDirResult::Refused : ImportDirResult::FileFailed;
    }
    DataBin& dataBin = opening->dataBin;
    platform::File& archive = opening->file;
    std::optional<std::vector<NamedFile>> matched = matchFiles(*items, dir, dataBin);
    if (!matched) return ImportDirResult::Refused;
    if (!options.force && !folderFitsArchive(folderFilesOf(*matched), dataBin, archive, archivePath)) {
        return ImportDirResult::Refused;
    }
    FileProgress progress(options.progress);
    const std::optional<std::vector<NamedFile>> changed =
        changedFiles(*matched, dataBin, archive, options.threadCount, progress);
    if (!changed && !progress.cancelled()) return ImportDirResult::FileFailed;
    if (progress.stop()) {  // asked while comparing: nothing was written
        progress.clear();
        reportCancelled(archivePath);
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
    std::vector<std::string> lines;
    if (!changed->empty()) {
        const ImportDirResult replaced = replaceAll(*changed, archive, archivePath, dataBin, options, progress, lines);
        if (replaced == ImportDirResult::Cancelled) reportCancelled(archivePath);
        if (replaced != ImportDirResult::Done) return replaced;
    }
    progress.clear();
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::printf("%s %zu, unchanged %zu, skipped %zu.\n", options.dryRun ? "Would replace" : "Replaced", changed->size(),
                matched->size() - changed->size(), items->size() - matched->size());
    return ImportDirResult::Done;
}

}  // namespace databin
