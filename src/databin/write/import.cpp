// The import: one entry of an archive replaced, on the archive's one update path.
#include "databin/write/import.h"

#include <cinttypes>
#include <cstdio>

#include "databin/format/compress.h"
#include "databin/store/archive_update.h"

namespace databin {
namespace {

// An entry whose record runs past the end of the file cannot be rewritten: writing it there
// would grow the archive by a hole of up to 4 GiB before it. loadIndex has reported it.
bool recordInFile(const DataBin& dataBin, std::uint32_t destFileId) {
    return std::uint64_t{dataBin.recordPositions[destFileId]} + kEntrySize <= dataBin.archiveSize;
}

// Prints what keeps entry `destFileId` of the loaded index from being replaced, if anything.
bool entryReplaceable(const DataBin& dataBin, std::uint32_t destFileId) {
    if (destFileId >= dataBin.entries.size()) {
        std::printf("ERROR!! destFileId %" PRIu32 " is too big.\n", destFileId);
        return false;
    }
    return recordInFile(dataBin, destFileId);
}

// The archive could not be locked. Which message that gives depends on what a plain read of it
// says, in the order the import has always checked: unreadable, no such entry, then locked.
bool reportNotLocked(DataBin& dataBin, const std::string& archivePath, std::uint32_t destFileId) {
    if (!loadIndex(dataBin, archivePath)) {
        std::printf("ERROR!! Parse databin file Failed!!\n");
        return false;
    }
    if (!entryReplaceable(dataBin, destFileId)) return false;
    std::printf("ERROR!! Open databin file %s for writing failed.\n", archivePath.c_str());
    return false;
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
    // The lock comes first, and the index is read through it: another update cannot change
    // the archive between the reading and the writing.
    std::optional<platform::File> archive = lockArchive(archivePath);
    if (!archive) return reportNotLocked(dataBin, archivePath, destFileId);
    if (!settleUnfinishedUpdateLocked(archivePath, *archive)) return false;
    if (!loadIndexFrom(dataBin, *archive)) {
        std::printf("ERROR!! Parse databin file Failed!!\n");
        return false;
    }
    (void)makeDirs(kOutputDir);  // loading the archive has always made it
    if (!entryReplaceable(dataBin, destFileId)) return false;
    const std::optional<CompressedFile> data = compressFile(newFilePath, archive->id());
    if (!data) return false;
    std::printf("Info: dat size = %" PRIu32 "\n", data->rawSize);
    ArchiveUpdate update(*archive, archivePath, dataBin, {EntryChange{destFileId, data->storedSize()}});
    const UpdateResult result = update.begin() && update.write(*data) ? update.finish() : update.abandon();
    std::fputs(result == UpdateResult::Done ? "\nSuccess!!\n\n" : "\nFailed!!\n\n", stdout);
    if (result == UpdateResult::RolledBackLater) {
        std::printf("ERROR!! Undoing the failed update of %s failed too; the next command rolls it back.\n",
                    archivePath.c_str());
    }
    // Closing only drops the handle and its lock: everything has been flushed already.
    (void)archive->close();
    return result == UpdateResult::Done;
}

}  // namespace databin
