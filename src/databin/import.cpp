// The import: the ordered, undoable update of one entry of the archive.
#include "databin/import.h"

#include <cinttypes>
#include <cstdio>

#include "databin/compress.h"

namespace databin {
namespace {

// Flushes the data before the record that points at it, so that after a crash the record
// names either the old bytes or complete new ones.
bool writeNewBytes(platform::File& archive, std::uint64_t pos, ByteView stored) {
    // Reserving first makes a full disk (or a file size limit) fail here, before any byte of
    // the archive has changed.
    return archive.reserve(pos, stored.size()) && writeAt(&archive, stored.data(), stored.size(), pos) &&
           archive.setLength(pos + stored.size()) && archive.sync();
}

bool writeRecord(platform::File& archive, std::uint32_t recordPos, const RecordBytes& record) {
    return writeAt(&archive, record.data(), record.size(), recordPos) && archive.sync();
}

// Undoes what a failed update grew: the archive is cut back to its length before the update.
void cutBack(platform::File& archive, std::uint64_t oldLength) {
    const std::optional<std::uint64_t> length = archive.size();
    if (length && *length <= oldLength) return;
    (void)archive.setLength(oldLength);  // best effort: the failure has been reported already
    (void)archive.sync();
}

// Writes `data` as the new content of entry `destFileId` and rewrites its record, or leaves the
// record as it was and the archive no longer than it was. Prints nothing.
bool replaceEntry(platform::File& archive, DataBin& dataBin, std::uint32_t destFileId, const CompressedFile& data) {
    const std::optional<std::uint64_t> oldLength = archive.size();
    if (!oldLength) return false;
    const DataBinHeader header = dataBin.header();
    DataBinEntry& entry = dataBin.entries[destFileId];
    const std::uint32_t recordPos = dataBin.recordPositions[destFileId];
    const std::uint64_t pos = chooseWritePos(dataPosFor(header, entry), entry.storedSize, dataBin.archiveSize);
    if (!writeNewBytes(archive, pos, data.stored())) {
        cutBack(archive, *oldLength);
        return false;
    }
    DataBinEntry updated = entry;  // tailBytes as loaded
    updated.dataOffset = dataOffsetFor(header, pos);
    updated.size = data.rawSize;
    updated.storedSize = data.storedSize();
    if (!writeRecord(archive, recordPos, encodeEntry(updated))) {
        // A record written in part would point nowhere; the old one still names the old bytes
        // whenever the new ones were appended.
        (void)writeRecord(archive, recordPos, encodeEntry(entry));
        cutBack(archive, *oldLength);
        return false;
    }
    entry = updated;
    return true;
}

}  // namespace

std::uint64_t chooseWritePos(std::uint64_t start, std::uint32_t storedSize, std::uint64_t archiveSize) {
    // Old bytes lying wholly past the end of a damaged archive are not there to overwrite;
    // writing at their claimed position would put a hole of any length before the new bytes.
    if (start > archiveSize) return archiveSize;
    const std::uint64_t end = start + storedSize;
    return end < archiveSize ? archiveSize : start;
}

bool writeAt(platform::File* archive, const std::uint8_t* buffer, std::size_t length, std::uint64_t pos) {
    if (archive == nullptr || buffer == nullptr) return false;
    return archive->writeAt(pos, buffer, length);
}

bool importEntry(DataBin& dataBin, const std::string& newFilePath, const std::string& archivePath,
                 std::uint32_t destFileId) {
    if (!loadIndex(dataBin, archivePath)) {
        std::printf("ERROR!! Parse databin file Failed!!\n");
        return false;
    }
    if (destFileId >= dataBin.entries.size()) {
        std::printf("ERROR!! destFileId %" PRIu32 " is too big.\n", destFileId);
        return false;
    }
    // loadIndex has reported a record that runs past the end of the file; rewriting it there
    // would grow the archive by a hole of up to 4 GiB before it.
    if (std::uint64_t{dataBin.recordPositions[destFileId]} + kEntrySize > dataBin.archiveSize) return false;
    std::optional<platform::File> archive = platform::File::openExistingExclusive(archivePath);
    if (!archive) {
        std::printf("ERROR!! Open databin file %s for writing failed.\n", archivePath.c_str());
        return false;
    }
    const std::optional<CompressedFile> data = compressFile(newFilePath, archive->id());
    if (!data) return false;
    std::printf("Info: dat size = %" PRIu32 "\n", data->rawSize);
    const bool replaced = replaceEntry(*archive, dataBin, destFileId, *data);
    std::fputs(replaced ? "\nSuccess!!\n\n" : "\nFailed!!\n\n", stdout);
    // Closing only drops the handle and its lock: data and record have been flushed already.
    (void)archive->close();
    return replaced;
}

}  // namespace databin
