// The walk over the selected entries: per entry, read and decode, then name and commit in order.
// With several threads, workers read ahead what does not depend on the entries before it (the
// entries read whole by number, decoded there, or the first bytes that a list reads) while the
// calling thread names and commits every entry in table order, as the one-thread walk does.
#include "databin/read/entry_walk.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "databin/base/ordered_work.h"
#include "databin/format/entry_reader.h"
#include "databin/format/output_name.h"

namespace databin {
namespace {

// Bytes in flight between the workers and the committer: entries read whole and not yet
// committed. A batch is at most kBatchBytes, or one entry of at most kWholeReadLimit.
constexpr std::uint64_t kBytesInFlight = std::uint64_t{48} << 20;
// Spare decode buffers kept for reuse. Beyond that, buffers go back to the system.
constexpr std::uint64_t kSpareBufferBytes = std::uint64_t{16} << 20;

bool isPlanned(const EntrySelection& selection, std::uint32_t entryNumber) {
    return selection.hasPatterns() || selection.selectsNumber(entryNumber);
}

WalkProgress plan(const DataBin& dataBin, const EntrySelection& selection) {
    WalkProgress progress;
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        if (!isPlanned(selection, i)) continue;
        ++progress.entryCount;
        progress.storedTotal += storedInFile(dataBin, header, dataBin.entries[i]);
    }
    return progress;
}

// The in-order part of the walk: names every entry, reads what the workers did not, commits
// what is selected and keeps the progress.
class InOrderWalk {
public:
    InOrderWalk(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                ContentDepth depth, EntrySink& sink, ProgressObserver* progress)
        : dataBin_(dataBin),
          header_(dataBin.header()),
          selection_(selection),
          whole_(depth == ContentDepth::Whole),
          sink_(sink),
          progress_(progress),
          reader_(dataBin, archive),
          namer_(""),
          done_(progress != nullptr ? plan(dataBin, selection) : WalkProgress{}) {}

    // True when the observer asked the walk to end.
    bool stopped() const { return progress_ != nullptr && progress_->stopRequested(); }

    // True when entry `i` is read whole by its number.
    bool readsWholeByNumber(std::uint32_t i) const {
        return whole_ && selection_.selectsNumber(i) && !readsAsStream(i);
    }

    // True when entry `i` may be read ahead of its turn, on a worker, since nothing before it
    // decides how it is read: whole by its number, or only its first bytes by any selection.
    bool readsAhead(std::uint32_t i) const { return whole_ ? readsWholeByNumber(i) : isPlanned(selection_, i); }

    // What reading entry `i` ahead may take.
    std::uint64_t readAheadCost(std::uint32_t i) const {
        return whole_ ? wholeReadCost(dataBin_, header_, dataBin_.entries[i]) : kNamingPrefixSize;
    }

    // Reads entry `i` ahead; a whole read goes straight into `room`, of readAheadCost(i) bytes.
    EntryRead readAhead(EntryReader& reader, std::uint32_t i, std::uint8_t* room) const {
        return whole_ ? reader.readInto(i, room) : reader.readPrefix(i);
    }

    // Visits entry `i`; `workerRead` is what a worker read of it ahead, and `examined`
    // what the worker made of it.
    void visit(std::uint32_t i, const EntryRead* workerRead = nullptr, const std::any* examined = nullptr) {
        if (!isPlanned(selection_, i)) {
            // Only a companion's name depends on the entry before it.
            if (selection_.selectsNumber(std::uint64_t{i} + 1)) {
                (void)namer_.nameFor(i, reader_.readPrefix(i).content);
            } else {
                namer_.skip();
            }
            return;
        }
        const bool byNumber = selection_.selectsNumber(i);
        if (whole_ && readsAsStream(i)) {
            visitStreamed(i, byNumber);
            advance(i);
            return;
        }
        // An entry that a pattern or a kind may select is named from its prefix before it is read whole.
        EntryRead read = workerRead != nullptr   ? *workerRead
                         : readsWholeByNumber(i) ? reader_.read(i)
                                                 : reader_.readPrefix(i);
        const std::string& name = namer_.nameFor(i, read.content);
        const bool selected = byNumber || selection_.selectsEntry(name, read.content);
        if (selected && !byNumber && whole_) read = reader_.read(i);
        if (selected) {
            WalkedEntry walked{i, dataBin_.entries[i], name, read.content, recordProblem(dataBin_, i), read.problem};
            walked.examined = examined;
            sink_.commit(walked);
            done_.contentBytes += read.content.size();
        }
        advance(i);
    }

private:
    bool readsAsStream(std::uint32_t i) const {
        return wholeReadCost(dataBin_, header_, dataBin_.entries[i]) > kWholeReadLimit;
    }

    // Reads entry `i` piece by piece and commits each piece as it comes. One that a pattern or a kind may
    // select is named from its prefix first; one selected by number is named from its first piece.
    void visitStreamed(std::uint32_t i, bool byNumber) {
        const std::string* name = nullptr;
        if (!byNumber) {
            const EntryRead prefix = reader_.readPrefix(i);
            name = &namer_.nameFor(i, prefix.content);
            if (!selection_.selectsEntry(*name, prefix.content)) return;
        }
        std::uint64_t offset = 0;
        reader_.readPieces(i, [&](ByteView piece, bool last, const std::optional<EntryProblem>& problem) {
            if (name == nullptr) name = &namer_.nameFor(i, piece);
            WalkedEntry walked{i, dataBin_.entries[i], *name, piece, std::nullopt, problem, offset, last};
            if (last) walked.recordProblem = recordProblem(dataBin_, i);
            sink_.commit(walked);
            offset += piece.size();
            done_.contentBytes += piece.size();
        });
    }

    void advance(std::uint32_t i) {
        if (progress_ == nullptr) return;
        ++done_.entriesDone;
        done_.storedDone += storedInFile(dataBin_, header_, dataBin_.entries[i]);
        progress_->update(done_);
    }

    const DataBin& dataBin_;
    const DataBinHeader header_;
    const EntrySelection& selection_;
    const bool whole_;
    EntrySink& sink_;
    ProgressObserver* progress_;
    EntryReader reader_;
    OutputNamer namer_;
    WalkProgress done_;
};

// Batches of entries decoded on a worker, each batch's content copied into one buffer of its
// own. Handing every small entry from a worker to the committer on its own cost more in waking
// threads than the entry took to decode: on two cores, batches of up to 8 MiB or 128 entries
// made the unpack of 2,000 entries 1.7x faster than one thread, against 1.2x entry by entry.
constexpr std::uint64_t kBatchBytes = std::uint64_t{8} << 20;
constexpr std::size_t kBatchEntries = 128;
constexpr std::uint64_t kFirstBatchBytes = std::uint64_t{256} << 10;

// Batch buffers that the committer hands back for the workers to reuse, so that pages once
// faulted in are not given back to the system and faulted in again for every batch.
class SpareBuffers {
public:
    ByteBuffer take() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return {};
        ByteBuffer buffer = std::move(spare_.back());
        spare_.pop_back();
        bytes_ -= buffer.capacity();
        return buffer;
    }

    void give(ByteBuffer buffer) {
        std::lock_guard lock(mutex_);
        if (bytes_ + buffer.capacity() > kSpareBufferBytes) return;  // freed here
        bytes_ += buffer.capacity();
        spare_.push_back(std::move(buffer));
    }

private:
    std::mutex mutex_;
    std::vector<ByteBuffer> spare_;
    std::uint64_t bytes_ = 0;
};

// Consecutive entries that one worker reads whole.
struct Batch {
    std::uint32_t firstJob = 0;  // into the walk's list of entries read on workers
    std::uint32_t jobCount = 0;
    std::uint64_t bytes = 0;  // what reading them whole may take, in all
};

struct DecodedBatch {
    ByteBuffer content;              // every entry's content, one after the other
    std::vector<EntryRead> reads;    // their views point into `content`
    std::vector<std::any> examined;  // the sink's examine() of each
};

std::vector<Batch> batchesOf(const std::vector<std::uint32_t>& jobs, const InOrderWalk& walk) {
    std::vector<Batch> batches;
    for (std::uint32_t job = 0; job < jobs.size(); ++job) {
        const std::uint64_t bytes = walk.readAheadCost(jobs[job]);
        // The first batches are small, so that the committer gets to work early.
        const std::uint64_t limit = std::min(kBatchBytes, kFirstBatchBytes << std::min<std::size_t>(batches.size(), 8));
        if (batches.empty() || batches.back().jobCount == kBatchEntries || batches.back().bytes + bytes > limit) {
            batches.push_back({job, 0, 0});
        }
        ++batches.back().jobCount;
        batches.back().bytes += bytes;
    }
    return batches;
}

// Reads the batch's entries ahead into one buffer, one after the other. An entry whose content
// cannot be had for want of memory is reported as the one-thread walk reports it.
DecodedBatch decodeBatch(const Batch& batch, const std::vector<std::uint32_t>& jobs, const InOrderWalk& walk,
                         EntryReader& reader, const EntrySink& sink, ByteBuffer content) {
    DecodedBatch decoded{std::move(content), {}, {}};
    decoded.reads.reserve(batch.jobCount);
    decoded.examined.reserve(batch.jobCount);
    std::uint8_t* room = decoded.content.reserve(static_cast<std::size_t>(batch.bytes));
    std::size_t used = 0;
    for (std::uint32_t job = batch.firstJob; job < batch.firstJob + batch.jobCount; ++job) {
        std::uint8_t* const here = room != nullptr ? room + used : nullptr;
        EntryRead read = walk.readAhead(reader, jobs[job], here);
        if (room != nullptr) {
            // A whole read lies there already; first bytes lie in the reader's own buffer.
            if (read.content.data() != here) std::copy(read.content.begin(), read.content.end(), here);
            read.content = ByteView(here, read.content.size());
            used += read.content.size();
        } else {  // the content stays in the reader's buffers, which the next read reuses
            if (!read.problem) read.problem = EntryProblem{jobs[job], EntryFault::NoMemory, batch.bytes, 0};
            read.content = {};
        }
        decoded.examined.push_back(sink.examine(read.content));
        decoded.reads.push_back(read);
    }
    return decoded;
}

void walkOnThreads(const DataBin& dataBin, const platform::File& archive, unsigned threadCount, const EntrySink& sink,
                   InOrderWalk& walk) {
    const auto entryCount = static_cast<std::uint32_t>(dataBin.entries.size());
    std::vector<std::uint32_t> jobs;  // the entries the workers read, in table order
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (walk.readsAhead(i)) jobs.push_back(i);
    }
    const std::vector<Batch> batches = batchesOf(jobs, walk);
    SpareBuffers spare;

    std::uint32_t nextVisit = 0;
    const auto cost = [&](std::size_t batch) { return batches[batch].bytes; };
    const auto work = [&](EntryReader& reader, std::size_t batch) {
        return decodeBatch(batches[batch], jobs, walk, reader, sink, spare.take());
    };
    const auto commit = [&](std::size_t batchNumber, DecodedBatch& decoded) {
        const Batch& batch = batches[batchNumber];
        for (std::uint32_t k = 0; k < batch.jobCount; ++k) {
            const std::uint32_t entryNumber = jobs[batch.firstJob + k];
            for (; nextVisit < entryNumber; ++nextVisit) walk.visit(nextVisit);
            walk.visit(nextVisit++, &decoded.reads[k], &decoded.examined[k]);
        }
        spare.give(std::move(decoded.content));
        return !walk.stopped();
    };
    if (!runInOrder<DecodedBatch, EntryReader>(batches.size(), threadCount, kBytesInFlight, cost, work, commit, dataBin,
                                               archive)) {
        return;
    }
    for (; nextVisit < entryCount && !walk.stopped(); ++nextVisit) walk.visit(nextVisit);
}

}  // namespace

void walkEntries(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                 ContentDepth depth, EntrySink& sink, ProgressObserver* progress, unsigned threadCount) {
    InOrderWalk walk(dataBin, archive, selection, depth, sink, progress);
    if (threadCount > 1) {
        walkOnThreads(dataBin, archive, threadCount, sink, walk);
        return;
    }
    const auto entryCount = static_cast<std::uint32_t>(dataBin.entries.size());
    for (std::uint32_t i = 0; i < entryCount && !walk.stopped(); ++i) walk.visit(i);
}

}  // namespace databin
