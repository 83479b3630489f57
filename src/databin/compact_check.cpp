// The compaction's damage check: bounds from the index, streams decoded on worker threads.
#include "databin/compact_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <tuple>

#include "databin/byte_buffer.h"
#include "databin/inflater.h"

namespace databin {
namespace {

// The text is cut at 159 characters, which the fixed patterns and plain numbers passed here stay
// below.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

// Works from the loaded index alone and reads nothing from the file. Entries are tried in number
// order, so the result is the lowest-numbered entry out of bounds.
std::optional<Damage> findDamagedBounds(const DataBin& dataBin) {
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        const std::uint32_t recordPos = dataBin.recordPositions[i];
        // The position is widened before the sum, so that one near 0xFFFFFFFF cannot wrap round to
        // a small number and pass.
        if (std::uint64_t{recordPos} + kEntrySize > dataBin.archiveSize) {
            return Damage{i, format("its record at 0x%08" PRIX32 " runs past the end of the file", recordPos)};
        }
        const DataBinEntry& entry = dataBin.entries[i];
        const std::uint64_t dataPos = dataPosFor(header, entry);
        // A position past the end gives 0, where the unsigned subtraction would wrap. In a file of
        // 1000 bytes, an entry of 200 stored bytes at 900 has 100 available and is reported as
        // "100 of 200 bytes".
        const std::uint64_t available = dataPos < dataBin.archiveSize ? dataBin.archiveSize - dataPos : 0;
        if (available < entry.storedSize) {
            return Damage{i, format("its stored bytes run past the end of the file (%" PRIu64 " of %" PRIu32 " bytes)",
                                    available, entry.storedSize)};
        }
    }
    return std::nullopt;
}

StreamCheck::StreamCheck(const DataBin& dataBin, const platform::File& archive, unsigned threadCount)
    : archive_(archive) {
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        const DataBinEntry& entry = dataBin.entries[i];
        // An entry that is not compressed has no stream to decode, so it gets no job.
        if (entry.isCompressed()) jobs_.push_back(Job{dataPosFor(header, entry), entry.storedSize, entry.size, i});
    }
    // In file order, for reads that run forward; entries that name the same stream with the
    // same size become neighbours, and only the lowest-numbered of them is decoded.
    const auto key = [](const Job& job) { return std::tie(job.dataPos, job.storedSize, job.size, job.entryNumber); };
    std::sort(jobs_.begin(), jobs_.end(), [&](const Job& a, const Job& b) { return key(a) < key(b); });
    // std::unique keeps the first of equal neighbours, and the entry number comes last in the sort
    // key: of entries 3 and 7 with the same stream and size, 3 stays.
    jobs_.erase(std::unique(jobs_.begin(), jobs_.end(),
                            [](const Job& a, const Job& b) {
                                return a.dataPos == b.dataPos && a.storedSize == b.storedSize && a.size == b.size;
                            }),
                jobs_.end());
    // A thread count of 0 still gets one worker, since the jobs run nowhere else. Without jobs no
    // thread starts.
    const unsigned count = jobs_.empty() ? 0 : std::max(1u, threadCount);
    // Threads start only once jobs_ is complete. It does not change after that, so they read it
    // without a lock.
    for (unsigned t = 0; t < count; ++t) threads_.emplace_back(&StreamCheck::work, this);
}

// The threads use this object's members, and destroying a std::thread that was not joined ends the
// program.
StreamCheck::~StreamCheck() { (void)wait(); }

// May be called again: joined threads are passed over and the same answer comes back. damage_ is
// read without the mutex because no worker is left by then.
std::optional<Damage> StreamCheck::wait() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    return damage_;
}

// The lock makes the comparison and both writes one step, so the outcome does not depend on which
// thread finishes first: after a report for entry 4, one for entry 9 is dropped, while the other
// way round 4 replaces 9.
void StreamCheck::report(std::uint32_t entryNumber, std::string problem) {
    const std::lock_guard<std::mutex> guard(damageMutex_);
    if (entryNumber >= lowestDamaged_.load()) return;
    lowestDamaged_.store(entryNumber);
    damage_ = Damage{entryNumber, std::move(problem)};
}

// Each thread takes the next job until none is left. Once a damaged entry is known, only
// lower-numbered ones can change the verdict, so the others are skipped.
void StreamCheck::work() {
    ByteBuffer stored;
    ByteBuffer inflated;
    Inflater inflater;
    for (std::size_t k = nextJob_++; k < jobs_.size(); k = nextJob_++) {
        const Job& job = jobs_[k];
        // Jobs are in file order, not entry order, so a later one may still have a lower number:
        // hence continue and not an end to the loop. The check takes no lock; a value just
        // outdated costs a needless decode, as report() compares again.
        if (job.entryNumber >= lowestDamaged_.load()) continue;
        std::uint8_t* in = stored.reserve(job.storedSize);
        if (in == nullptr) {
            // An entry that could not be checked counts as a problem, so that lack of memory does
            // not pass for a sound stream.
            report(job.entryNumber, format("not enough memory for %" PRIu32 " bytes", job.storedSize));
            continue;
        }
        const std::size_t got = archive_.readAt(job.dataPos, in, job.storedSize);
        if (got < job.storedSize) {
            report(job.entryNumber, format("its stored bytes run past the end of the file (%zu of %" PRIu32 " bytes)",
                                           got, job.storedSize));
            continue;
        }
        // A damaged record may claim any size; the stream itself bounds what it can decode to.
        const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(job.size, maxInflatedSize(got)));
        std::uint8_t* out = inflated.reserve(capacity);
        if (out == nullptr) {
            report(job.entryNumber, format("not enough memory for %zu bytes", capacity));
            continue;
        }
        const InflateResult result = inflater.inflate(ByteView(in, got), out, capacity);
        // The status is judged before the length, since a damaged stream is usually short as well.
        // A stream that ends properly but early is still a problem: 480 bytes for a size of 500 is
        // reported.
        if (result.status == InflateStatus::Damaged) {
            report(job.entryNumber, format("its zlib stream is damaged after %zu of %" PRIu32 " bytes", result.produced,
                                           job.size));
        } else if (result.status == InflateStatus::Overflow) {
            report(job.entryNumber, format("its zlib stream holds more than %" PRIu32 " bytes", job.size));
        } else if (result.produced < job.size) {
            report(job.entryNumber, format("its zlib stream holds %zu bytes, not %" PRIu32, result.produced, job.size));
        }
    }
}

}  // namespace databin
