// The diff: batches of entry numbers compared on every thread, then named, reported and
// written in entry order on the calling thread.
#include "databin/read/diff.h"

#include <algorithm>
#include <vector>

#include "databin/base/ordered_work.h"
#include "databin/format/output_name.h"
#include "databin/read/entry_pair.h"
#include "databin/read/output_file.h"
#include "databin/store/archive_reading.h"
#include "databin/store/folder_path.h"

namespace databin {
namespace {

// Bytes in flight at the least (the entries' contents kept for the mod folder, both archives'),
// and batches that keep thread wake-ups rare next to the decoding (see entry_walk.cpp).
constexpr std::uint64_t kMinBytesInFlight = std::uint64_t{96} << 20;
constexpr std::uint64_t kPairBatchBytes = std::uint64_t{8} << 20;
constexpr std::uint32_t kPairBatchEntries = 128;
// What comparing an entry read in pieces holds at once, on either side.
constexpr std::uint64_t kPiecesBytes = kStoredPieceSize + kContentPieceSize;

// What reading entry `entryNumber` of `dataBin` may take, or 0 when it has no such entry: all of
// it when it is read whole, a piece at a time when it is too large for that.
std::uint64_t bytesToRead(const DataBin& dataBin, std::uint32_t entryNumber) {
    if (entryNumber >= dataBin.entries.size()) return 0;
    const std::uint64_t whole = wholeReadCost(dataBin, dataBin.header(), dataBin.entries[entryNumber]);
    return whole > kWholeReadLimit ? kPiecesBytes : whole;
}

struct PairBatch {
    std::uint32_t firstEntry = 0;
    std::uint32_t entryCount = 0;
    std::uint64_t bytes = 0;  // what reading both sides of its entries may take, in all
};

std::vector<PairBatch> batchesOf(const DataBin& oldBin, const DataBin& newBin) {
    const auto entryCount = static_cast<std::uint32_t>(std::max(oldBin.entries.size(), newBin.entries.size()));
    std::vector<PairBatch> batches;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        const std::uint64_t bytes = bytesToRead(oldBin, i) + bytesToRead(newBin, i);
        if (batches.empty() || batches.back().entryCount == kPairBatchEntries ||
            batches.back().bytes + bytes > kPairBatchBytes) {
            batches.push_back({i, 0, 0});
        }
        ++batches.back().entryCount;
        batches.back().bytes += bytes;
    }
    return batches;
}

WalkProgress planOf(const DataBin& oldBin, const DataBin& newBin) {
    WalkProgress progress;
    progress.entryCount = std::max(oldBin.entries.size(), newBin.entries.size());
    for (const DataBin* dataBin : {&oldBin, &newBin}) {
        for (const DataBinEntry& entry : dataBin->entries) {
            progress.storedTotal += storedInFile(*dataBin, dataBin->header(), entry);
        }
    }
    return progress;
}

// Names both sides of every entry in order, reports it, counts it and writes the mod folder's files.
class DiffCommitter {
public:
    DiffCommitter(const std::string& oldPath, const OpenArchive& oldArchive, const std::string& newPath,
                  const OpenArchive& newArchive, const DiffOptions& options, EventSink& events,
                  ProgressObserver* progress)
        : oldPath_(oldPath),
          oldArchive_(oldArchive),
          newPath_(newPath),
          newArchive_(newArchive),
          extractDir_(options.extractDir),
          events_(events),
          progress_(progress),
          done_(progress != nullptr ? planOf(oldArchive.dataBin, newArchive.dataBin) : WalkProgress{}) {}

    void commit(std::uint32_t entryNumber, const EntryPair& pair) {
        const std::string oldName =
            pair.oldSide.present ? oldNamer_.nameFor(entryNumber, pair.oldSide.namingPrefix()) : "";
        const std::string newName =
            pair.newSide.present ? newNamer_.nameFor(entryNumber, pair.newSide.namingPrefix()) : "";
        reportProblems(DiffSide::Old, oldPath_, pair.oldSide);
        reportProblems(DiffSide::New, newPath_, pair.newSide);
        if (pair.sameContent) {
            ++counts_.unchanged;
        } else if (!pair.newSide.present) {
            ++counts_.removed;
            events_.report(EntryDiffersEvent{DiffChange::Removed, entryNumber, oldName, pair.oldSide.contentSize, 0});
        } else {
            if (pair.oldSide.present) {
                ++counts_.changed;
                events_.report(EntryDiffersEvent{DiffChange::Changed, entryNumber, newName, pair.oldSide.contentSize,
                                                 pair.newSide.contentSize});
            } else {
                ++counts_.added;
                events_.report(EntryDiffersEvent{DiffChange::Added, entryNumber, newName, 0, pair.newSide.contentSize});
            }
            if (!extractDir_.empty()) write(entryNumber, newName, pair);
        }
        countProgress(entryNumber, pair);
    }

    // Says what the mod folder received; after a failure, removes every file written first.
    void finishFolder() {
        // Files are closed on the closer pool: a close that failed is known only now.
        for (const platform::FailedClose& close : file_.settle()) {
            failed_ = true;
            --completed_;
            writeFailed(static_cast<std::uint32_t>(close.tag), close.path, false);
        }
        if (failed_) {
            for (const std::string& path : written_) (void)platform::removeFile(path);  // best effort
        }
        events_.report(ModFolderEvent{extractDir_, completed_, counts_.added, failed_});
    }

    const DiffSummaryEvent& counts() const { return counts_; }
    bool damaged() const { return damaged_; }

private:
    void reportProblems(DiffSide side, const std::string& path, const EntrySide& entrySide) {
        for (const std::optional<EntryProblem>& problem : {entrySide.recordProblem, entrySide.readProblem}) {
            if (!problem) continue;
            damaged_ = true;
            events_.report(DiffFaultEvent{side, path, *problem});
        }
    }

    void writeFailed(std::uint32_t entryNumber, const std::string& path, bool isArchive) {
        damaged_ = true;
        events_.report(OutputFileFailedEvent{entryNumber, path, isArchive});
    }

    // After a failure nothing more is written: the folder is emptied again at the end.
    void write(std::uint32_t entryNumber, const std::string& name, const EntryPair& pair) {
        if (failed_) return;
        const std::string path = joinPath(extractDir_, name);
        // A failure to open or write shows in finish().
        if (file_.open(path)) written_.push_back(path);
        if (pair.changedLeftInArchive) {
            newReader_.readBounded(entryNumber, [&](ByteView piece, bool, const std::optional<EntryProblem>&) {
                (void)file_.append(piece);
            });
        } else {
            (void)file_.append(pair.changedContent);
        }
        if (file_.finish(entryNumber)) {
            ++completed_;
        } else {
            failed_ = true;
            writeFailed(entryNumber, path, file_.isArchive());
        }
    }

    void countProgress(std::uint32_t entryNumber, const EntryPair& pair) {
        if (progress_ == nullptr) return;
        ++done_.entriesDone;
        for (const OpenArchive* archive : {&oldArchive_, &newArchive_}) {
            const DataBin& dataBin = archive->dataBin;
            if (entryNumber < dataBin.entries.size()) {
                done_.storedDone += storedInFile(dataBin, dataBin.header(), dataBin.entries[entryNumber]);
            }
        }
        done_.contentBytes += pair.oldSide.contentSize + pair.newSide.contentSize;
        progress_->update(done_);
    }

    const std::string& oldPath_;
    const OpenArchive& oldArchive_;
    const std::string& newPath_;
    const OpenArchive& newArchive_;
    const std::string& extractDir_;
    EventSink& events_;
    ProgressObserver* progress_;
    EntryReader newReader_{newArchive_.dataBin, newArchive_.file};  // for the entries read in pieces
    OutputNamer oldNamer_{""};
    OutputNamer newNamer_{""};
    WalkProgress done_;
    OutputFile file_{{oldArchive_.file.id(), newArchive_.file.id()}};  // never written over either archive
    std::vector<std::string> written_;  // the files this run made or wrote over, the failed one too
    std::uint64_t completed_ = 0;       // of them, those written whole
    bool failed_ = false;
    DiffSummaryEvent counts_;
    bool damaged_ = false;
};

// Compares every entry number of the two archives on `threadCount` threads, committing in order.
void compareAll(const OpenArchive& oldArchive, const OpenArchive& newArchive, bool keepChanged, unsigned threadCount,
                DiffCommitter& committer) {
    const std::vector<PairBatch> batches = batchesOf(oldArchive.dataBin, newArchive.dataBin);
    std::uint64_t largest = 0;
    for (const PairBatch& batch : batches) largest = std::max(largest, batch.bytes);
    const auto cost = [&](std::size_t batch) { return batches[batch].bytes; };
    const auto work = [&](EntryPairReader& reader, std::size_t batchNumber) {
        const PairBatch& batch = batches[batchNumber];
        std::vector<EntryPair> pairs;
        pairs.reserve(batch.entryCount);
        for (std::uint32_t i = batch.firstEntry; i < batch.firstEntry + batch.entryCount; ++i) {
            pairs.push_back(reader.read(i, keepChanged));
        }
        return pairs;
    };
    const auto commit = [&](std::size_t batchNumber, std::vector<EntryPair>& pairs) {
        for (std::uint32_t k = 0; k < pairs.size(); ++k)
            committer.commit(batches[batchNumber].firstEntry + k, pairs[k]);
        return true;
    };
    (void)runInOrder<std::vector<EntryPair>, EntryPairReader>(
        batches.size(), threadCount, std::max(kMinBytesInFlight, 2 * largest), cost, work, commit, oldArchive.dataBin,
        oldArchive.file, newArchive.dataBin, newArchive.file);
}

// Makes the mod folder `dir` ready: created when missing, a folder itself and not a link, and
// holding no file unless `force`. Reports the reason when it is not.
bool makeModFolder(const std::string& dir, bool force, EventSink& events) {
    if (!makeOutputFolder(dir, events)) return false;
    if (force) return true;
    const std::optional<std::vector<platform::FolderItem>> files = platform::listFiles(dir);
    if (files && files->empty()) return true;
    events.report(OutputFolderNotEmptyEvent{dir});
    return false;
}

}  // namespace

DiffOutcome diffArchives(const std::string& oldPath, const std::string& newPath, const DiffOptions& options,
                         EventSink& events, ProgressObserver* progress, unsigned threadCount) {
    const std::optional<OpenArchive> oldArchive = openArchive(oldPath, events);
    if (!oldArchive) return DiffOutcome::Unreadable;
    const std::optional<OpenArchive> newArchive = openArchive(newPath, events);
    if (!newArchive) return DiffOutcome::Unreadable;
    const bool extracting = !options.extractDir.empty();
    if (extracting && !makeModFolder(options.extractDir, options.force, events)) return DiffOutcome::Different;
    events.report(
        DiffBeginEvent{oldPath, newPath, oldArchive->dataBin.entries.size(), newArchive->dataBin.entries.size()});
    DiffCommitter committer(oldPath, *oldArchive, newPath, *newArchive, options, events, progress);
    compareAll(*oldArchive, *newArchive, extracting, std::max(threadCount, 1u), committer);
    if (progress != nullptr) progress->clear();
    if (extracting) committer.finishFolder();
    const DiffSummaryEvent& counts = committer.counts();
    events.report(counts);
    const bool differs = counts.changed + counts.added + counts.removed > 0;
    return differs || committer.damaged() ? DiffOutcome::Different : DiffOutcome::Same;
}

}  // namespace databin
