// Reading and compressing a new file for the import.
#include "databin/format/compress.h"

#include <zlib.h>

#include <cstdio>
#include <limits>

namespace databin {
namespace {

// The whole file at `path`, with its length, or nullptr and why not.
platform::PageBuffer readNewFile(const std::string& path, std::optional<platform::FileId> archiveId, NewFileOpen how,
                                 std::uint32_t& rawSize, CompressFailure& failure) {
    std::optional<platform::File> file =
        how == NewFileOpen::RegularOnly ? platform::File::openRegularNoFollow(path) : platform::File::openForRead(path);
    std::optional<std::uint64_t> length;
    if (file && !(archiveId && file->id() == archiveId)) length = file->size();
    if (!length) {
        failure = CompressFailure::CantOpen;
        return nullptr;
    }
    // The record's size fields are 32 bits wide; a longer file cannot be an entry.
    if (*length > std::numeric_limits<std::uint32_t>::max()) {
        failure = CompressFailure::TooBig;
        return nullptr;
    }
    rawSize = static_cast<std::uint32_t>(*length);
    // Page buffers: on huge pages, without a fault per 4 KiB, which on a 64 MiB file took a
    // quarter of the import.
    platform::PageBuffer raw = platform::allocatePages(rawSize);
    if (!raw) {
        failure = CompressFailure::NoMemory;
        return nullptr;
    }
    if (file->readAt(0, raw.get(), rawSize) != rawSize) {
        failure = CompressFailure::CantRead;
        return nullptr;
    }
    return raw;
}

}  // namespace

CompressOutcome compressFileQuietly(const std::string& path, std::optional<platform::FileId> archiveId,
                                    NewFileOpen how) {
    CompressOutcome outcome;
    CompressedFile result;
    platform::PageBuffer raw = readNewFile(path, archiveId, how, result.rawSize, outcome.failure);
    if (!raw) return outcome;
    const std::uint32_t capacity = packedCapacity(result.rawSize);
    platform::PageBuffer packed = platform::allocatePages(capacity);  // fresh pages are zero-filled
    if (!packed) {
        outcome.failure = CompressFailure::NoMemory;
        return outcome;
    }
    uLongf packedLength = capacity;
    if (compress2(packed.get(), &packedLength, raw.get(), result.rawSize, Z_DEFAULT_COMPRESSION) != Z_OK) {
        outcome.failure = CompressFailure::Zlib;
        return outcome;
    }
    result.packedSize = static_cast<std::uint32_t>(packedLength);  // never above capacity, a u32
    // An empty file keeps its 8-byte stream: with size 0 it unpacks to an empty file whatever
    // is stored, so there is nothing to gain from storing it otherwise.
    result.storedRaw = result.rawSize != 0 && result.packedSize >= result.rawSize;
    result.bytes = result.storedRaw ? std::move(raw) : std::move(packed);
    outcome.file = std::move(result);
    return outcome;
}

void reportCompressFailure(const std::string& path, CompressFailure failure) {
    switch (failure) {
        case CompressFailure::None:
            return;
        case CompressFailure::CantOpen:
            std::printf("ERROR!! Can't open the data file to read: %s\n", path.c_str());
            break;
        case CompressFailure::CantRead:
            std::printf("ERROR!! Can't read the data file: %s\n", path.c_str());
            break;
        case CompressFailure::TooBig:
            std::printf("ERROR!! The data file %s is 4 GiB or larger, more than an entry can hold.\n", path.c_str());
            break;
        case CompressFailure::NoMemory:
            std::printf("ERROR!! Not enough memory to compress the data file %s\n", path.c_str());
            break;
        case CompressFailure::Zlib:
            std::printf("ERROR!! Compress data error! %s\n", path.c_str());
            break;
    }
    std::fflush(stdout);
}

std::optional<CompressedFile> compressFile(const std::string& path, std::optional<platform::FileId> archiveId) {
    CompressOutcome outcome = compressFileQuietly(path, archiveId);
    reportCompressFailure(path, outcome.failure);
    return std::move(outcome.file);
}

}  // namespace databin
