// Reading and compressing a new file for the import.
#include "databin/compress.h"

#include <zlib.h>

#include <cstdio>
#include <limits>

namespace databin {
namespace {

void reportCantOpen(const std::string& path) {
    std::printf("ERROR!! Can't open the data file to read: %s\n", path.c_str());
    std::fflush(stdout);
}

void reportNoMemory(const std::string& path) {
    std::printf("ERROR!! Not enough memory to compress the data file %s\n", path.c_str());
}

// The whole file at `path`, with its length; prints why and returns nullptr when that fails.
platform::PageBuffer readNewFile(const std::string& path, std::optional<platform::FileId> archiveId, std::uint32_t& rawSize) {
    std::optional<platform::File> file = platform::File::openForRead(path);
    if (!file || (archiveId && file->id() == archiveId)) {
        reportCantOpen(path);
        return nullptr;
    }
    const std::optional<std::uint64_t> length = file->size();
    if (!length) {
        reportCantOpen(path);
        return nullptr;
    }
    // The record's size fields are 32 bits wide; a longer file cannot be an entry.
    if (*length > std::numeric_limits<std::uint32_t>::max()) {
        std::printf("ERROR!! The data file %s is 4 GiB or larger, more than an entry can hold.\n", path.c_str());
        return nullptr;
    }
    rawSize = static_cast<std::uint32_t>(*length);
    // Page buffers: on huge pages, without a fault per 4 KiB, which on a 64 MiB file took a
    // quarter of the import.
    platform::PageBuffer raw = platform::allocatePages(rawSize);
    if (!raw) {
        reportNoMemory(path);
        return nullptr;
    }
    if (file->readAt(0, raw.get(), rawSize) != rawSize) {
        std::printf("ERROR!! Can't read the data file: %s\n", path.c_str());
        return nullptr;
    }
    return raw;
}

}  // namespace

std::optional<CompressedFile> compressFile(const std::string& path, std::optional<platform::FileId> archiveId) {
    CompressedFile result;
    platform::PageBuffer raw = readNewFile(path, archiveId, result.rawSize);
    if (!raw) return std::nullopt;
    const std::uint32_t capacity = packedCapacity(result.rawSize);
    platform::PageBuffer packed = platform::allocatePages(capacity);  // fresh pages are zero-filled
    if (!packed) {
        reportNoMemory(path);
        return std::nullopt;
    }
    uLongf packedLength = capacity;
    if (compress2(packed.get(), &packedLength, raw.get(), result.rawSize, Z_DEFAULT_COMPRESSION) != Z_OK) {
        std::printf("ERROR!! Compress data error! %s\n", path.c_str());
        std::fflush(stdout);
        return std::nullopt;
    }
    result.packedSize = static_cast<std::uint32_t>(packedLength);  // never above capacity, a u32
    // An empty file keeps its 8-byte stream: with size 0 it unpacks to an empty file whatever
    // is stored, so there is nothing to gain from storing it otherwise.
    result.storedRaw = result.rawSize != 0 && result.packedSize >= result.rawSize;
    result.bytes = result.storedRaw ? std::move(raw) : std::move(packed);
    return result;
}

}  // namespace databin
