// How the fuzz targets read their input bytes, shared with the test that replays the inputs
// kept in fuzz/regressions/, so that a kept input means the same thing in both places.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "cli/command_args.h"

namespace fuzz_inputs {

using Bytes = std::vector<std::uint8_t>;

// Import input: u32 destFileId (little-endian), u16 length of the new file, the new file, then
// the archive. Nothing when the input is too short to hold the first two fields.
struct ImportInput {
    std::uint32_t destFileId = 0;
    Bytes newFile;
    Bytes archive;
};

inline std::optional<ImportInput> decodeImportInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kFieldsSize = 6;
    if (size < kFieldsSize) return std::nullopt;
    ImportInput input;
    input.destFileId = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
                       std::uint32_t{data[3]} << 24;
    const std::size_t newFileSize =
        std::min<std::size_t>(std::size_t{data[4]} | std::size_t{data[5]} << 8, size - kFieldsSize);
    input.newFile.assign(data + kFieldsSize, data + kFieldsSize + newFileSize);
    input.archive.assign(data + kFieldsSize + newFileSize, data + size);
    return input;
}

inline Bytes encodeImportInput(const ImportInput& input) {
    Bytes bytes(6);
    archive_builder::putU32le(bytes, 0, input.destFileId);
    bytes[4] = static_cast<std::uint8_t>(input.newFile.size());
    bytes[5] = static_cast<std::uint8_t>(input.newFile.size() >> 8);
    bytes.insert(bytes.end(), input.newFile.begin(), input.newFile.end());
    bytes.insert(bytes.end(), input.archive.begin(), input.archive.end());
    return bytes;
}

// Command-line input: the argument words, separated by zero bytes (no argument can hold one).
// Nothing when a word holds a path separator: such a word could name a file outside the
// scratch directory, and the harness must not let the tool write there.
inline std::optional<cli::CommandArgs> decodeCommandWords(const std::uint8_t* data, std::size_t size) {
    cli::CommandArgs words(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '/' || c == '\\') return std::nullopt;
        if (c == 0) {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    return words;
}

// The files a command line can name in its scratch directory: a sound archive "a" (a model, its
// companion, a stored entry, bytes after the data) and a new file "n".
inline const std::string kFixtureArchive = "a";
inline const std::string kFixtureNewFile = "n";

inline void layCommandFixtures() {
    using archive_builder::compressedEntry;
    static const Bytes archive = [] {
        archive_builder::ArchiveBuilder builder;
        builder.add(compressedEntry(archive_builder::modelContent("body", 0x200)));
        builder.add(compressedEntry(Bytes(300, 'L')));
        builder.add(archive_builder::storedEntry(Bytes{1, 2, 3, 4, 5}));
        return builder.trailing(Bytes(8, 0xEE)).build();
    }();
    (void)archive_builder::writeFile(kFixtureArchive, archive);
    (void)archive_builder::writeFile(kFixtureNewFile, Bytes(100, 'n'));
}

// True when the path, relative to the working directory, is where a command may leave a file.
inline bool commandMayLeave(const std::string& path) {
    return path == kFixtureArchive || path == kFixtureNewFile || path == "_outData" || path.rfind("_outData/", 0) == 0;
}

}  // namespace fuzz_inputs
