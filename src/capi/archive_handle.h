// What a databin_archive handle holds: the archive open for reading, the facts of its entries
// once asked for, and each calling thread's last failure in words.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "databin.h"
#include "databin/read/list.h"
#include "databin/store/archive_reading.h"

struct databin_archive {
    std::string path;                          // as opened: the long calls read it again through it
    std::optional<databin::OpenArchive> open;  // empty when opening failed, and for an update handle
    bool forUpdate = false;                    // made by databin_open_update, for the writing calls
    std::uint32_t entryCount = 0;

    // The listing and the problem lines of its entries, made on the first databin_entry_info.
    std::once_flag listed;
    databin::Listing listing;
    std::vector<std::string> problemLines;  // one per entry: empty for a sound one

    std::mutex errorsMutex;
    std::map<std::thread::id, std::string> lastErrors;
};

namespace capi {

// Records `words` as this thread's last failure on `archive` and returns `status`.
databin_status fail(databin_archive* archive, databin_status status, std::string words);
// Forgets this thread's last failure on `archive`.
void clearError(databin_archive* archive);

// Runs `body` (returning a databin_status) with this thread's last failure cleared, and turns any
// exception into a status: nothing thrown crosses the C boundary.
template <typename Body>
databin_status guarded(databin_archive* archive, Body&& body) noexcept {
    try {
        if (archive != nullptr) clearError(archive);
        return body();
    } catch (const std::bad_alloc&) {
        if (archive == nullptr) return DATABIN_NO_MEMORY;
        return fail(archive, DATABIN_NO_MEMORY, "out of memory");
    } catch (...) {
        if (archive == nullptr) return DATABIN_INTERNAL_ERROR;
        return fail(archive, DATABIN_INTERNAL_ERROR, databin_error_message(DATABIN_INTERNAL_ERROR));
    }
}

// The problem lines of one entry, "Entry N: ..." each, as the console words them after "ERROR!! ".
std::string problemText(const std::vector<databin::EntryProblem>& problems);

// The facts of a listed entry; its strings point into `listed` and `problem`.
struct databin_entry_info entryInfo(const databin::ListedEntry& listed, const std::string& problem);

// The threads that decode: every core.
unsigned decodeThreads();

}  // namespace capi
