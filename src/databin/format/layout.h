// The databin archive's on-disk layout: header fields, the offset table and the 32-byte entry
// record, with the arithmetic that turns their fields into file positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace databin {

// Header: 48 bytes at offset 0; the tool reads three fields and never writes it.
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kTableBaseField = 0x10;
constexpr std::size_t kDataBaseField = 0x14;
constexpr std::size_t kFileCountField = 0x20;
// The offset table of `fileCount` u32 values follows the header directly.
constexpr std::uint64_t kTableStart = 0x30;
constexpr std::uint64_t kTableValueSize = 4;
// Entry record: 32 bytes at the entry's recordPos.
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kDataOffsetField = 0x00;
constexpr std::size_t kSizeField = 0x08;
constexpr std::size_t kStoredSizeField = 0x0C;
constexpr std::size_t kTailBytesField = 0x10;
constexpr std::size_t kTailBytesSize = 16;

static_assert(kTableStart == kHeaderSize, "the offset table starts right after the header");
static_assert(kFileCountField + 4 <= kHeaderSize);
static_assert(kTailBytesField + kTailBytesSize == kEntrySize);

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;
using RecordBytes = std::array<std::uint8_t, kEntrySize>;

struct DataBinHeader {
    std::uint32_t tableBase = 0;
    std::uint32_t dataBase = 0;
    std::uint32_t fileCount = 0;
};

struct DataBinEntry {
    std::uint64_t dataOffset = 0;                          // relative to dataBase + tableBase
    std::uint32_t size = 0;                                // decoded length
    std::uint32_t storedSize = 0;                          // length in the archive
    std::array<std::uint8_t, kTailBytesSize> tailBytes{};  // carried unchanged

    // An entry is a zlib stream exactly when it occupies fewer bytes than it decodes to.
    bool isCompressed() const { return storedSize < size; }
    bool operator==(const DataBinEntry&) const = default;
};

DataBinHeader decodeHeader(const HeaderBytes& bytes);
DataBinEntry decodeEntry(const RecordBytes& bytes);
RecordBytes encodeEntry(const DataBinEntry& entry);

// A table value names its record relative to tableBase; the sum wraps at 32 bits because
// record positions are u32 in the format.
inline std::uint32_t recordPosFor(std::uint32_t tableValue, std::uint32_t tableBase) { return tableValue + tableBase; }

// Absolute position of an entry's stored bytes, in 64 bits (wrapping), as the import writes it.
inline std::uint64_t dataPosFor(const DataBinHeader& header, const DataBinEntry& entry) {
    return std::uint64_t{header.dataBase} + header.tableBase + entry.dataOffset;
}

// The dataOffset that makes dataPosFor() give `dataPos`.
inline std::uint64_t dataOffsetFor(const DataBinHeader& header, std::uint64_t dataPos) {
    return dataPos - header.dataBase - header.tableBase;
}

}  // namespace databin
