// Opening an archive for reading.
#include "databin/store/archive_reading.h"

#include <cstdio>

#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"

namespace databin {

Opening openForReading(const std::string& archivePath) {
    // An update cut short is rolled back first, so that no mix of old and new bytes is read.
    if (!settleUnfinishedUpdate(archivePath)) return OpenFailure::Unsettled;
    std::optional<platform::File> file = platform::File::openForRead(archivePath);
    if (!file) return platform::pathExists(archivePath) ? OpenFailure::Unreadable : OpenFailure::Missing;
    OpenArchive archive{std::move(*file), DataBin{}};
    if (!readIndex(archive.dataBin, archive.file)) return OpenFailure::Damaged;
    return archive;
}

std::optional<OpenArchive> openArchive(const std::string& archivePath) {
    Opening opening = openForReading(archivePath);
    if (opening) return std::move(*opening);
    if (opening.failure() == OpenFailure::Missing || opening.failure() == OpenFailure::Unreadable) {
        std::printf("ERROR!! Can't open the databin file %s\n", archivePath.c_str());
    }
    return std::nullopt;
}

bool loadIndex(DataBin& dataBin, const std::string& archivePath, const IndexPass& pass) {
    std::optional<platform::File> archive = platform::File::openForRead(archivePath);
    if (!archive || !loadIndexFrom(dataBin, *archive)) return false;
    (void)makeDirs(kOutputDir);  // a failure shows up when a pass tries to write
    if (pass != nullptr && !pass(dataBin, *archive, kOutputDir)) {
        dataBin.clear();
        return false;
    }
    return true;
}

}  // namespace databin
