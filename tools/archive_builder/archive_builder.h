// Builds databin archives in memory, field by field: header, offset table, records and data
// anywhere in the file and in any order, stored and zlib-compressed entries, models.
// Used by the tests, the sample generator and the benchmark; it shares no code with the tool,
// so a fault in the tool's reading cannot hide behind the same fault here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive_builder {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    Bytes stored;                             // the bytes placed in the archive
    std::uint32_t size = 0;                   // the record's size field
    std::optional<std::uint32_t> storedSize;  // the record's storedSize; default stored.size()
    std::optional<std::uint64_t> dataOffset;  // the record's dataOffset; default where `stored` lands
    std::array<std::uint8_t, 16> tailBytes{};
};

// The bytes of `text`, for content written out in tests.
Bytes textBytes(std::string_view text);

// An entry holding `content` as it is.
Entry storedEntry(Bytes content);
// An entry holding `content` as one zlib stream (which must come out shorter than `content`
// for the archive to read it as compressed).
Entry compressedEntry(const Bytes& content, int level = -1);
// An entry of `mebibytes` MiB of zeros (below 4096) as one zlib stream about a thousand times
// smaller: a bomb, made without compressing all those zeros.
Entry zeroBombEntry(std::uint32_t mebibytes);
// A zlib stream of `content`.
Bytes zlibCompress(const Bytes& content, int level = -1);
// Model content: "TMC\0", filler, the name at 0x50 (zero-padded to 16 bytes, or cut to 16),
// then filler up to `length` (at least 0x60).
Bytes modelContent(std::string_view name, std::size_t length, std::uint8_t filler = 0x11);

// Where build() placed each record and each entry's stored bytes.
struct Placement {
    std::vector<std::uint64_t> recordPos;
    std::vector<std::uint64_t> dataPos;
};

class ArchiveBuilder {
public:
    ArchiveBuilder& tableBase(std::uint32_t value) {
        tableBase_ = value;
        return *this;
    }
    ArchiveBuilder& dataBase(std::uint32_t value) {
        dataBase_ = value;
        return *this;
    }
    // Writes this count into the header instead of the number of entries added.
    ArchiveBuilder& fileCount(std::uint32_t value) {
        fileCount_ = value;
        return *this;
    }
    // Places the records (or the stored bytes) in the file in reverse entry order.
    ArchiveBuilder& recordsReversed(bool value = true) {
        recordsReversed_ = value;
        return *this;
    }
    ArchiveBuilder& dataReversed(bool value = true) {
        dataReversed_ = value;
        return *this;
    }
    // Bytes appended after all stored bytes, so that no entry ends at the end of the file.
    ArchiveBuilder& trailing(Bytes bytes) {
        trailing_ = std::move(bytes);
        return *this;
    }

    // Adds an entry and returns its number.
    std::uint32_t add(Entry entry);
    std::size_t entryCount() const { return entries_.size(); }

    // Header (uninterpreted bytes hold a recognisable pattern), table, records, stored bytes, trailing bytes.
    Bytes build(Placement* placement = nullptr) const;

private:
    std::uint32_t tableBase_ = 0;
    std::uint32_t dataBase_ = 0;
    std::optional<std::uint32_t> fileCount_;
    bool recordsReversed_ = false;
    bool dataReversed_ = false;
    Bytes trailing_;
    std::vector<Entry> entries_;
};

// Little-endian writers, for tests that patch single fields.
void putU32le(Bytes& bytes, std::size_t pos, std::uint32_t value);
void putU64le(Bytes& bytes, std::size_t pos, std::uint64_t value);

bool writeFile(const std::string& path, const Bytes& bytes);
std::optional<Bytes> readFile(const std::string& path);

}  // namespace archive_builder
