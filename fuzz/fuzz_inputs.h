// How the fuzz targets read their input bytes, shared with the test that replays the inputs
// kept in fuzz/regressions/, so that a kept input means the same thing in both places.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// The number a name starts with ("0007.dat", "00012_body.TMC"), or nothing when it starts with
// no digit; numbers beyond 32 bits are capped at 2^32.
inline std::optional<std::uint64_t> leadingNumber(const std::string& name) {
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(name[digits] - '0'),
                                         std::uint64_t{1} << 32);
    }
    if (digits == 0) return std::nullopt;
    return number;
}

// Folder import input: a byte whose low bit asks for a second file, then per file a u16 entry
// number (little-endian), a byte of FolderFile::kind and a u16 length followed by that many
// bytes (as many as are left), then the archive. Nothing when the input is too short to hold
// the fields of the first file.
struct FolderFile {
    std::uint16_t entryNumber = 0;
    // Bits 0-1: the name's form, NNNN.dat, NNNNN_m.TMC, NNNNN_m.TMCL, or NNNN.txt (no entry's
    // name). Bit 2: the file starts with what the unpack wrote for the entry, so that files
    // equal to their entry, or a few bytes off, are met often.
    std::uint8_t kind = 0;
    Bytes bytes;
};

struct ImportDirInput {
    std::vector<FolderFile> files;
    Bytes archive;
};

inline std::optional<ImportDirInput> decodeImportDirInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kFileFieldsSize = 5;
    if (size < 1 + kFileFieldsSize) return std::nullopt;
    const std::size_t fileCount = 1 + (data[0] & 1);
    ImportDirInput input;
    std::size_t pos = 1;
    for (std::size_t i = 0; i < fileCount && size - pos >= kFileFieldsSize; ++i) {
        FolderFile file;
        file.entryNumber = static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
        file.kind = data[pos + 2];
        const std::size_t length = std::min<std::size_t>(std::size_t{data[pos + 3]} | std::size_t{data[pos + 4]} << 8,
                                                         size - pos - kFileFieldsSize);
        pos += kFileFieldsSize;
        file.bytes.assign(data + pos, data + pos + length);
        pos += length;
        input.files.push_back(std::move(file));
    }
    input.archive.assign(data + pos, data + size);
    return input;
}

inline Bytes encodeImportDirInput(const ImportDirInput& input) {
    Bytes bytes{static_cast<std::uint8_t>(input.files.size() > 1 ? 1 : 0)};
    for (const FolderFile& file : input.files) {
        bytes.insert(
            bytes.end(),
            {static_cast<std::uint8_t>(file.entryNumber), static_cast<std::uint8_t>(file.entryNumber >> 8), file.kind,
             static_cast<std::uint8_t>(file.bytes.size()), static_cast<std::uint8_t>(file.bytes.size() >> 8)});
        bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
    }
    bytes.insert(bytes.end(), input.archive.begin(), input.archive.end());
    return bytes;
}

inline std::string folderFileName(const FolderFile& file) {
    const std::string number = std::to_string(file.entryNumber);
    const std::string four = std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
    const std::string five = std::string(number.size() < 5 ? 5 - number.size() : 0, '0') + number;
    switch (file.kind & 3) {
        case 0:
            return four + ".dat";
        case 1:
            return five + "_m.TMC";
        case 2:
            return five + "_m.TMCL";
        default:
            return four + ".txt";
    }
}

// Writes the input's files into `dir`, taking the entries' content from `unpackDir`, where an
// unpack of the archive wrote it. Two files of one name make one, the second's.
inline void layFolderFiles(const ImportDirInput& input, const std::string& dir, const std::string& unpackDir) {
    std::filesystem::create_directories(dir);
    for (const FolderFile& file : input.files) {
        Bytes bytes;
        if ((file.kind & 4) != 0) {
            for (const auto& item : std::filesystem::directory_iterator(unpackDir)) {
                if (leadingNumber(item.path().filename().string()) == file.entryNumber) {
                    bytes = archive_builder::readFile(item.path().string()).value_or(Bytes{});
                }
            }
        }
        bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
        (void)archive_builder::writeFile(dir + "/" + folderFileName(file), bytes);
    }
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
