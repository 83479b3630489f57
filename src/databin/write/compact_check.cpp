// The compaction's damage check: bounds from the index, streams decoded on worker threads.
#include "databin/write/compact_check.h"

#include <algorithm>
#include <tuple>

#include "databin/format/entry_reader.h"

namespace databin {

std::optional<EntryProblem> findDamagedBounds(const DataBin& dataBin) {
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        if (std::optional<EntryProblem> problem = recordProblem(dataBin, i)) return problem;
        const DataBinEntry& entry = dataBin.entries[i];
        const std::uint64_t available = storedInFile(dataBin, header, entry);
        if (available < entry.storedSize)
            return EntryProblem{i, EntryFault::StoredPastEnd, available, entry.storedSize};
    }
    return std::nullopt;
}

StreamCheck::StreamCheck(const DataBin& dataBin, const platform::File& archive, unsigned threadCount)
    : dataBin_(dataBin), archive_(archive) {
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        const DataBinEntry& entry = dataBin.entries[i];
        if (entry.isCompressed()) jobs_.push_back(Job{dataPosFor(header, entry), entry.storedSize, entry.size, i});
    }
    // In file order, for reads that run forward; entries that name the same stream with the
    // same size become neighbours, and only the lowest-numbered of them is decoded.
    const auto key = [](const Job& job) { return std::tie(job.dataPos, job.storedSize, job.size, job.entryNumber); };
    std::sort(jobs_.begin(), jobs_.end(), [&](const Job& a, const Job& b) { return key(a) < key(b); });
    jobs_.erase(std::unique(jobs_.begin(), jobs_.end(),
                            [](const Job& a, const Job& b) {
                                return a.dataPos == b.dataPos && a.storedSize == b.storedSize && a.size == b.size;
                            }),
                jobs_.end());
    const unsigned count = jobs_.empty() ? 0 : std::max(1u, threadCount);
    for (unsigned t = 0; t < count; ++t) threads_.emplace_back(&StreamCheck::work, this);
}

StreamCheck::~StreamCheck() { (void)wait(); }

std::optional<EntryProblem> StreamCheck::wait() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    return damage_;
}

void StreamCheck::report(const EntryProblem& problem) {
    const std::lock_guard<std::mutex> guard(damageMutex_);
    if (problem.entryNumber >= lowestDamaged_.load()) return;
    lowestDamaged_.store(problem.entryNumber);
    damage_ = problem;
}

// Each thread takes the next job until none is left. Once a damaged entry is known, only
// lower-numbered ones can change the verdict, so the others are skipped.
void StreamCheck::work() {
    EntryReader reader(dataBin_, archive_);
    for (std::size_t k = nextJob_++; k < jobs_.size(); k = nextJob_++) {
        const Job& job = jobs_[k];
        if (job.entryNumber >= lowestDamaged_.load()) continue;
        if (const std::optional<EntryProblem> problem = reader.read(job.entryNumber).problem) report(*problem);
    }
}

}  // namespace databin
