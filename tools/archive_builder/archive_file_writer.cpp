// Streaming databin archive writer.
#include "archive_file_writer.h"

namespace archive_builder {
namespace {

// Writes an archive too large to hold in memory: stored bytes go straight to the file, while only
// the 32-byte records are kept until the end. The constructor leaves room for header, table and
// records, whose size follows from the entry count; add() must then be called exactly that many
// times, and finish() fills the gap.
constexpr std::uint64_t kHeaderSize = 48;
constexpr std::uint64_t kRecordSize = 32;

std::uint64_t recordsStart(std::uint32_t entryCount) { return kHeaderSize + 4 * std::uint64_t{entryCount}; }

}  // namespace

ArchiveFileWriter::ArchiveFileWriter(const std::string& path, std::uint32_t entryCount)
    : file_(path, std::ios::binary | std::ios::trunc),
      entryCount_(entryCount),
      dataEnd_(recordsStart(entryCount) + kRecordSize * entryCount) {
    file_.seekp(static_cast<std::streamoff>(dataEnd_));
}

std::uint64_t ArchiveFileWriter::add(const Entry& entry) {
    const std::uint64_t dataPos = dataEnd_;
    file_.write(reinterpret_cast<const char*>(entry.stored.data()), static_cast<std::streamsize>(entry.stored.size()));
    dataEnd_ += entry.stored.size();
    Bytes record(kRecordSize);
    // Usable as it is, because finish() writes both bases as 0.
    putU64le(record, 0, entry.dataOffset.value_or(dataPos));
    putU32le(record, 8, entry.size);
    putU32le(record, 12, entry.storedSize.value_or(static_cast<std::uint32_t>(entry.stored.size())));
    std::copy(entry.tailBytes.begin(), entry.tailBytes.end(), record.begin() + 16);
    records_.insert(records_.end(), record.begin(), record.end());
    return dataPos;
}

bool ArchiveFileWriter::finish() {
    const std::uint64_t addedCount = records_.size() / kRecordSize;
    // A wrong count would not match the room left, so the head stays unwritten.
    if (addedCount != entryCount_) return false;
    Bytes head(recordsStart(entryCount_));
    // Uninterpreted header bytes get the same pattern as ArchiveBuilder::build gives them.
    for (std::size_t i = 0; i < kHeaderSize; ++i) head[i] = static_cast<std::uint8_t>(0xA0 + i);
    putU32le(head, 0x10, 0);  // tableBase
    putU32le(head, 0x14, 0);  // dataBase
    putU32le(head, 0x20, entryCount_);
    for (std::uint32_t i = 0; i < entryCount_; ++i) {
        putU32le(head, kHeaderSize + 4 * i, static_cast<std::uint32_t>(recordsStart(entryCount_) + kRecordSize * i));
    }
    file_.seekp(0);
    file_.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    file_.write(reinterpret_cast<const char*>(records_.data()), static_cast<std::streamsize>(records_.size()));
    file_.close();
    // Stream errors persist, so this also reports a failed open or an earlier failed write.
    return !file_.fail();
}

}  // namespace archive_builder
