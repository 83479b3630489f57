// Opening an archive for reading, with one error line when that fails.
#include "databin/store/archive_reading.h"

#include <cstdio>

#include "databin/format/printable.h"
#include "databin/store/archive_update.h"

namespace databin {

std::optional<OpenArchive> openArchive(const std::string& archivePath) {
    // An update cut short is rolled back first, so that no mix of old and new bytes is read.
    if (!settleUnfinishedUpdate(archivePath)) return std::nullopt;
    std::optional<platform::File> file = platform::File::openForRead(archivePath);
    if (!file) {
        std::printf("ERROR!! Can't open the databin file %s\n", printable(archivePath).c_str());
        return std::nullopt;
    }
    OpenArchive archive{std::move(*file), DataBin{}};
    if (!readIndex(archive.dataBin, archive.file)) return std::nullopt;  // the error line is out
    return archive;
}

}  // namespace databin
