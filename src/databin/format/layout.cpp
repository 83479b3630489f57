// Decoding and encoding of the header fields and entry records.
#include "databin/format/layout.h"

#include <algorithm>

#include "databin/format/byte_order.h"

namespace databin {

// The spans below are of fixed size, so every read is in bounds and value() cannot throw.
DataBinHeader decodeHeader(const HeaderBytes& bytes) {
    return DataBinHeader{
        .tableBase = readU32le(bytes, kTableBaseField).value(),
        .dataBase = readU32le(bytes, kDataBaseField).value(),
        .fileCount = readU32le(bytes, kFileCountField).value(),
    };
}

DataBinEntry decodeEntry(const RecordBytes& bytes) {
    DataBinEntry entry;
    entry.dataOffset = readU64le(bytes, kDataOffsetField).value();
    entry.size = readU32le(bytes, kSizeField).value();
    entry.storedSize = readU32le(bytes, kStoredSizeField).value();
    std::copy_n(bytes.begin() + kTailBytesField, kTailBytesSize, entry.tailBytes.begin());
    return entry;
}

RecordBytes encodeEntry(const DataBinEntry& entry) {
    RecordBytes bytes{};
    const std::span<std::uint8_t> out(bytes);
    writeU64le(out.subspan<kDataOffsetField, 8>(), entry.dataOffset);
    writeU32le(out.subspan<kSizeField, 4>(), entry.size);
    writeU32le(out.subspan<kStoredSizeField, 4>(), entry.storedSize);
    std::copy(entry.tailBytes.begin(), entry.tailBytes.end(), bytes.begin() + kTailBytesField);
    return bytes;
}

}  // namespace databin
