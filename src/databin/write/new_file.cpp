// Reading and compressing a new file for the import.
#include "databin/write/new_file.h"

#include <limits>

namespace databin {

std::optional<platform::File> openNewFile(const std::string& path, std::optional<platform::FileId> archiveId,
                                          NewFileOpen how, std::uint32_t& rawSize, CompressFailure& failure) {
    std::optional<platform::File> file =
        how == NewFileOpen::RegularOnly ? platform::File::openRegularNoFollow(path) : platform::File::openForRead(path);
    std::optional<std::uint64_t> length;
    if (file && !(archiveId && file->id() == archiveId)) length = file->size();
    if (!length) {
        failure = CompressFailure::CantOpen;
        return std::nullopt;
    }
    // The record's size fields are 32 bits wide; a longer file cannot be an entry.
    if (*length > std::numeric_limits<std::uint32_t>::max()) {
        failure = CompressFailure::TooBig;
        return std::nullopt;
    }
    rawSize = static_cast<std::uint32_t>(*length);
    return file;
}

CompressOutcome compressWhole(const platform::File& file, std::uint32_t rawSize) {
    // Page buffers: on huge pages, without a fault per 4 KiB, which on a 64 MiB file took a
    // quarter of the import.
    platform::PageBuffer raw = platform::allocatePages(rawSize);
    CompressOutcome outcome;
    if (!raw) {
        outcome.failure = CompressFailure::NoMemory;
        return outcome;
    }
    if (file.readAt(0, raw.get(), rawSize) != rawSize) {
        outcome.failure = CompressFailure::CantRead;
        return outcome;
    }
    return compressBytes(std::move(raw), rawSize);
}

CompressOutcome compressFileQuietly(const std::string& path, std::optional<platform::FileId> archiveId,
                                    NewFileOpen how) {
    CompressOutcome outcome;
    std::uint32_t rawSize = 0;
    const std::optional<platform::File> file = openNewFile(path, archiveId, how, rawSize, outcome.failure);
    if (!file) return outcome;
    return compressWhole(*file, rawSize);
}

void reportCompressFailure(const std::string& path, CompressFailure failure, EventSink& events, bool asTyped) {
    if (failure != CompressFailure::None) events.report(NewFileFailedEvent{path, failure, asTyped});
}

std::optional<CompressedFile> compressFile(const std::string& path, EventSink& events,
                                           std::optional<platform::FileId> archiveId) {
    CompressOutcome outcome = compressFileQuietly(path, archiveId);
    reportCompressFailure(path, outcome.failure, events, /*asTyped=*/true);
    return std::move(outcome.file);
}

}  // namespace databin
