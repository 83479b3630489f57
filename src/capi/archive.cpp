// Opening and closing a handle, its failures in words, and the facts of its entries.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>

#include "capi/archive_handle.h"
#include "databin/base/printable.h"

namespace capi {

// Dereferences `archive` unchecked, so callers rule out null first. The words are stored under the
// calling thread's id, so threads sharing a handle keep separate errors. Handing `status` back
// lets a caller record and return in one statement.
databin_status fail(databin_archive* archive, databin_status status, std::string words) {
    const std::lock_guard lock(archive->errorsMutex);
    archive->lastErrors[std::this_thread::get_id()] = std::move(words);
    return status;
}

// Destroys the calling thread's string, which ends the life of a pointer that databin_last_error
// gave this thread. Erasing an id that has no words does nothing.
void clearError(databin_archive* archive) {
    const std::lock_guard lock(archive->errorsMutex);
    archive->lastErrors.erase(std::this_thread::get_id());
}

std::string problemText(const std::vector<databin::EntryProblem>& problems) {
    std::string text;
    for (const databin::EntryProblem& problem : problems) {
        // The newline goes between problems only: two problems of entry 4 give two lines with no
        // newline after the second. No problems give an empty string, which entryInfo turns into a
        // null pointer.
        if (!text.empty()) text += '\n';
        text += "Entry " + std::to_string(problem.entryNumber) + ": " + databin::describeProblem(problem);
    }
    return text;
}

struct databin_entry_info entryInfo(const databin::ListedEntry& listed, const std::string& problem) {
    // Filled by position, so the values must follow the field order of databin_entry_info.
    const struct databin_entry_info info {
        listed.entryNumber, listed.name.c_str(), listed.kind.c_str(), listed.size, listed.storedSize,
            listed.compressed ? 1 : 0, listed.dataPos, problem.empty() ? nullptr : problem.c_str()
    };
    return info;
}

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that one thread,
// and turns 300 into 256.
unsigned decodeThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 256u); }

namespace {

// The words of an offset table that runs past the end of the file, as reading the index prints them.
std::string damagedTableWords(const std::string& path) {
    // The failure value carries no entry count, so the header is read again to quote it. Zeroed
    // bytes leave something defined to decode when the file can't be opened this time.
    databin::HeaderBytes headerBytes{};
    if (const std::optional<platform::File> file = platform::File::openForRead(path)) {
        (void)file->readAt(0, headerBytes.data(), headerBytes.size());  // a short read leaves zeros
    }
    return "Damaged databin file: its offset table of " + std::to_string(databin::decodeHeader(headerBytes).fileCount) +
           " entries runs past the end of the file.";
}

// Opens `path` into `archive` as the reading commands do, or says why not.
databin_status openInto(databin_archive* archive, const std::string& path) {
    const std::string shown = databin::printable(path);
    const std::optional<std::uint64_t> size = platform::regularFileSize(path);
    if (!size) return fail(archive, DATABIN_CANT_OPEN, "Can't open the databin file " + shown);
    if (*size < databin::kHeaderSize) {
        return fail(archive, DATABIN_NOT_AN_ARCHIVE,
                    shown + " is " + std::to_string(*size) + " bytes, too short to be a databin file.");
    }
    // Every failure is worded below, into the archive's last error; the journal's notes are not
    // for a host program's output.
    databin::IgnoredEvents events;
    databin::Opening opening = databin::openForReading(path, events);
    if (opening) {
        // The count is taken before the move, after which `opening` can't be relied on to hold the
        // entries.
        archive->entryCount = static_cast<std::uint32_t>(opening->dataBin.entries.size());
        archive->open.emplace(std::move(*opening));
        return DATABIN_OK;
    }
    // There is no default case: a failure not named here leaves the switch and becomes the
    // internal error below.
    switch (opening.failure()) {
        case databin::OpenFailure::Missing:
        case databin::OpenFailure::Unreadable:
            return fail(archive, DATABIN_CANT_OPEN, "Can't open the databin file " + shown);
        case databin::OpenFailure::Locked:
        case databin::OpenFailure::Busy:
            return fail(archive, DATABIN_ARCHIVE_LOCKED,
                        shown + " is being updated; try again once the update is done.");
        case databin::OpenFailure::Unsettled:
            return fail(archive, DATABIN_UNSETTLED, shown + " has an unfinished update that cannot be rolled back.");
        case databin::OpenFailure::Damaged:
            return fail(archive, DATABIN_NOT_AN_ARCHIVE, damagedTableWords(path));
    }
    return fail(archive, DATABIN_INTERNAL_ERROR, databin_error_message(DATABIN_INTERNAL_ERROR));
}

// Lists the archive's entries once, on every core.
void listOnce(databin_archive* archive) {
    // Threads that ask at the same moment wait for one listing, and later calls skip the body. The
    // strings databin_entry_info hands out point into `listing` and `problemLines`, so neither may
    // change once made. `open` must hold an archive here.
    std::call_once(archive->listed, [archive] {
        archive->listing = databin::makeListing(*archive->open, decodeThreads());
        archive->problemLines.reserve(archive->listing.entries.size());
        // A line is pushed for sound entries too, so that problemLines[i] belongs to
        // listing.entries[i]; databin_entry_info indexes both with one number.
        for (const databin::ListedEntry& listed : archive->listing.entries) {
            archive->problemLines.push_back(problemText(listed.problems));
        }
    });
}

}  // namespace
}  // namespace capi

extern "C" {

databin_status databin_open(const char* path, databin_archive** archive) {
    if (archive == nullptr) return DATABIN_INVALID_ARGUMENT;
    *archive = new (std::nothrow) databin_archive;
    if (*archive == nullptr) return DATABIN_NO_MEMORY;
    databin_archive* handle = *archive;
    // The caller already holds the handle here and keeps it when opening fails: databin_last_error
    // can then explain the failure, and databin_close is still needed to free it.
    return capi::guarded(handle, [&] {
        if (path == nullptr) return capi::fail(handle, DATABIN_INVALID_ARGUMENT, "no path given");
        handle->path = path;
        return capi::openInto(handle, path);
    });
}

// Ends the life of the strings given out by databin_entry_info and databin_last_error for this
// handle. Deleting null does nothing.
void databin_close(databin_archive* archive) { delete archive; }

const char* databin_last_error(databin_archive* archive) {
    if (archive == nullptr) return "";
    try {
        // The lock covers the lookup only. The returned pointer outlives it because a std::map
        // leaves its other elements in place when one is added or erased; it lasts until this
        // thread's words on the handle are cleared or replaced.
        const std::lock_guard lock(archive->errorsMutex);
        const auto found = archive->lastErrors.find(std::this_thread::get_id());
        return found == archive->lastErrors.end() ? "" : found->second.c_str();
    } catch (...) {
        return "";  // the mutex failed: there is nothing better to say
    }
}

uint32_t databin_entry_count(const databin_archive* archive) { return archive == nullptr ? 0 : archive->entryCount; }

databin_status databin_entry_info(databin_archive* archive, uint32_t number, struct databin_entry_info* info) {
    if (archive == nullptr || info == nullptr) return DATABIN_INVALID_ARGUMENT;
    return capi::guarded(archive, [&] {
        if (!archive->open) {
            return capi::fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for reading");
        }
        // Numbers start at 0, so with 3 entries the last one accepted is 2. Testing before
        // listOnce spares a bad number the cost of a whole listing.
        if (number >= databin_entry_count(archive)) {
            return capi::fail(archive, DATABIN_NO_SUCH_ENTRY,
                              "Entry " + std::to_string(number) + " is not in the archive.");
        }
        capi::listOnce(archive);
        *info = capi::entryInfo(archive->listing.entries[number], archive->problemLines[number]);
        return DATABIN_OK;
    });
}

}  // extern "C"
