// make_sample_archive OUT [ENTRY_COUNT [SEED [MEAN_ENTRY_SIZE]]]: writes a deterministic sample
// databin archive (a small mean entry size keeps an archive of many entries small).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive_builder/sample_archive.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [ENTRY_COUNT [SEED [MEAN_ENTRY_SIZE]]]\n", argv[0]);
        return 2;
    }
    archive_builder::SampleOptions options;
    if (argc > 2) options.entryCount = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    if (argc > 3) options.seed = std::strtoull(argv[3], nullptr, 10);
    if (argc > 4) options.meanEntrySize = std::strtoull(argv[4], nullptr, 10);
    const archive_builder::Bytes archive = archive_builder::sampleArchive(options).build();
    if (!archive_builder::writeFile(argv[1], archive)) {
        std::fprintf(stderr, "can't write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %u entries, %zu bytes\n", argv[1], options.entryCount, archive.size());
    return 0;
}
