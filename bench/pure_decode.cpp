// pure_decode ARCHIVE ENTRIES_TSV: the decode floor. Decodes every compressed entry of the
// archive in memory with one libdeflate decompressor into one output buffer, and prints how
// long the decoding alone took, in wall and CPU seconds: reading the archive and touching the
// buffers come before the clocks start, and both buffers sit on huge pages where the system
// has them.
#include <libdeflate.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CompressedEntry {
    std::uint64_t dataPos;
    std::uint64_t storedSize;
    std::uint64_t size;
};

std::vector<CompressedEntry> readCompressedEntries(const std::string& tsvPath) {
    std::vector<CompressedEntry> entries;
    std::ifstream tsv(tsvPath);
    std::string line;
    std::getline(tsv, line);  // column names
    while (std::getline(tsv, line)) {
        std::istringstream fields(line);
        std::string number, name, method;
        CompressedEntry entry{};
        fields >> number >> name >> method >> entry.dataPos >> entry.storedSize >> entry.size;
        if (method == "deflate") entries.push_back(entry);
    }
    return entries;
}

struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using Buffer = std::unique_ptr<std::uint8_t[], Free>;

// `length` bytes on huge pages where the system has them, all touched once.
Buffer touchedBuffer(std::size_t length) {
    constexpr std::size_t kHugePage = 2 << 20;
    const std::size_t size = (length + kHugePage) / kHugePage * kHugePage;
    Buffer buffer(static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, size)));
    if (!buffer) return buffer;
    (void)madvise(buffer.get(), size, MADV_HUGEPAGE);
    std::memset(buffer.get(), 0, size);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE ENTRIES_TSV\n", argv[0]);
        return 2;
    }
    const std::vector<CompressedEntry> entries = readCompressedEntries(argv[2]);
    std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
    const auto archiveSize = static_cast<std::size_t>(file.tellg());
    std::size_t largest = 0;
    for (const CompressedEntry& entry : entries) largest = std::max<std::size_t>(largest, entry.size);
    const Buffer archive = touchedBuffer(archiveSize);
    const Buffer out = touchedBuffer(largest);
    file.seekg(0);
    if (entries.empty() || !archive || !out ||
        !file.read(reinterpret_cast<char*>(archive.get()), static_cast<std::streamsize>(archiveSize))) {
        std::fprintf(stderr, "can't read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::uint64_t decodedBytes = 0;
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (const CompressedEntry& entry : entries) {
        std::size_t produced = 0;
        if (entry.dataPos + entry.storedSize > archiveSize ||
            libdeflate_zlib_decompress(decompressor, archive.get() + entry.dataPos, entry.storedSize, out.get(),
                                       entry.size, &produced) != LIBDEFLATE_SUCCESS ||
            produced != entry.size) {
            std::fprintf(stderr, "entry at %llu does not decode\n", static_cast<unsigned long long>(entry.dataPos));
            return 1;
        }
        decodedBytes += produced;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    libdeflate_free_decompressor(decompressor);
    std::printf("entries=%zu bytes=%llu seconds=%.4f cpu_seconds=%.4f\n", entries.size(),
                static_cast<unsigned long long>(decodedBytes), seconds.count(), cpuSeconds);
    return 0;
}
