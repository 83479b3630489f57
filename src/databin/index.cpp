// Loading the header, offset table and entry records of an archive.
#include "databin/index.h"

#include <cinttypes>
#include <cstdio>

#include "databin/byte_order.h"

namespace databin {
namespace {

// Reads the offset table, which must lie wholly inside the file, into record positions.
void readRecordPositions(DataBin& dataBin, const platform::File& archive, std::uint32_t fileCount,
                         std::uint32_t tableBase) {
    std::vector<std::uint8_t> table(std::size_t{fileCount} * kTableValueSize);
    (void)archive.readAt(kTableStart, table.data(), table.size());  // length checked by the caller
    dataBin.recordPositions.reserve(fileCount);
    for (std::size_t pos = 0; pos < table.size(); pos += kTableValueSize) {
        dataBin.recordPositions.push_back(recordPosFor(readU32le(table, pos).value(), tableBase));
    }
}

// Reads one record; bytes past the end of the file stay zero, as the format's own tools leave them.
DataBinEntry readRecord(const platform::File& archive, std::uint32_t recordPos, std::uint32_t entryNumber) {
    RecordBytes record{};
    if (archive.readAt(recordPos, record.data(), record.size()) < record.size()) {
        std::printf("ERROR!! Entry %" PRIu32 ": its record at 0x%08" PRIX32
                    " runs past the end of the file.\n",
                    entryNumber, recordPos);
    }
    return decodeEntry(record);
}

}  // namespace

void DataBin::clear() {
    std::vector<std::uint32_t>().swap(recordPositions);
    std::vector<DataBinEntry>().swap(entries);
}

bool loadIndex(DataBin& dataBin, const std::string& archivePath, IndexPass pass) {
    std::optional<platform::File> archive = platform::File::openForRead(archivePath);
    if (!archive) return false;
    const std::optional<std::uint64_t> archiveSize = archive->size();
    if (!archiveSize) return false;
    dataBin.archiveSize = *archiveSize;
    // A file shorter than the header leaves the missing fields zero, so it loads with no entries.
    (void)archive->readAt(0, dataBin.headerBytes.data(), dataBin.headerBytes.size());
    dataBin.clear();

    const DataBinHeader header = dataBin.header();
    const std::uint64_t tableEnd = kTableStart + std::uint64_t{header.fileCount} * kTableValueSize;
    if (header.fileCount != 0 && tableEnd > dataBin.archiveSize) {
        std::printf("ERROR!! Damaged databin file: its offset table of %" PRIu32
                    " entries runs past the end of the file.\n",
                    header.fileCount);
        return false;
    }
    readRecordPositions(dataBin, *archive, header.fileCount, header.tableBase);
    dataBin.entries.reserve(header.fileCount);
    for (std::uint32_t i = 0; i < header.fileCount; ++i) {
        dataBin.entries.push_back(readRecord(*archive, dataBin.recordPositions[i], i));
    }

    (void)makeDirs(kOutputDir);  // a failure shows up when a pass tries to write
    if (pass != nullptr && !pass(dataBin, *archive, kOutputDir)) {
        dataBin.clear();
        return false;
    }
    return true;
}

bool makeDirs(const std::string& path) {
    constexpr const char* kSeparators = "/\\";
    for (std::size_t i = path.find_first_of(kSeparators); i != std::string::npos;
         i = path.find_first_of(kSeparators, i + 1)) {
        const std::string prefix = path.substr(0, i + 1);
        if (!platform::pathExists(prefix)) (void)platform::createDirectory(prefix);
    }
    if (!platform::pathExists(path)) (void)platform::createDirectory(path);
    return platform::pathExists(path);
}

}  // namespace databin
