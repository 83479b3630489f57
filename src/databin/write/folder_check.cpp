// The folder check: each file's name against the name the unpack gives its entry.
#include "databin/write/folder_check.h"

#include <cinttypes>
#include <cstdio>

#include "databin/base/printable.h"
#include "databin/write/entry_names.h"

namespace databin {

bool folderFitsArchive(const std::vector<FolderFile>& files, const DataBin& dataBin, const platform::File& archive,
                       const std::string& archivePath) {
    EntryReader reader(dataBin, archive);
    for (const FolderFile& file : files) {
        const ArchiveEntryName entryName = archiveEntryName(reader, file.entryNumber);
        if (roleOfName(file.name) == entryName.role) continue;
        std::printf("ERROR!! %s does not fit entry %" PRIu32
                    " of %s, which the archive names %s: "
                    "is the folder made for another archive? Nothing is changed; --force puts it back anyway.\n",
                    printable(file.name).c_str(), file.entryNumber, archivePath.c_str(),
                    printable(entryName.name).c_str());
        return false;
    }
    return true;
}

}  // namespace databin
