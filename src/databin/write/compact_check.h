// Finding damage that makes an archive unfit to compact: anything the unpack would report with
// an error line, found before the archive is replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "databin/format/entry_problem.h"
#include "databin/format/index.h"

namespace databin {

// The lowest-numbered entry whose record or stored bytes run past the end of the file. Cheap:
// it looks at the index alone.
std::optional<EntryProblem> findDamagedBounds(const DataBin& dataBin);

// Decodes the zlib stream of every compressed entry on threads of its own, while the caller
// goes on (copying), each entry read as the unpack reads it (EntryReader); an entry is sound
// when its stream ends with a good checksum after exactly `size` bytes. Entries that share one stream are decoded once.
// Only reads `archive`, which must outlive the check, as must `dataBin`. The entries' stored bytes must lie inside the
// file.
class StreamCheck {
public:
    StreamCheck(const DataBin& dataBin, const platform::File& archive, unsigned threadCount);
    ~StreamCheck();
    StreamCheck(const StreamCheck&) = delete;
    StreamCheck& operator=(const StreamCheck&) = delete;

    // True as soon as a damaged stream has been found, so that the caller can stop early.
    bool damageFound() const { return lowestDamaged_.load() != kNone; }
    // Waits for the threads; the lowest-numbered damaged entry, or nothing when all are sound.
    std::optional<EntryProblem> wait();

private:
    struct Job {
        std::uint64_t dataPos;
        std::uint32_t storedSize;
        std::uint32_t size;
        std::uint32_t entryNumber;  // the lowest of the entries that name this stream
    };
    static constexpr std::uint64_t kNone = UINT64_MAX;

    void work();
    void report(const EntryProblem& problem);

    const DataBin& dataBin_;
    const platform::File& archive_;
    std::vector<Job> jobs_;  // in file order
    std::atomic<std::size_t> nextJob_{0};
    std::atomic<std::uint64_t> lowestDamaged_{kNone};
    std::mutex damageMutex_;
    std::optional<EntryProblem> damage_;
    std::vector<std::thread> threads_;
};

}  // namespace databin
