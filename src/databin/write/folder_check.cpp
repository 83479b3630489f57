// The folder check: each file's name against the name the unpack gives its entry.
#include "databin/write/folder_check.h"

#include "databin/write/entry_names.h"

namespace databin {

bool folderFitsArchive(const std::vector<FolderFile>& files, const DataBin& dataBin, const platform::File& archive,
                       const std::string& archivePath, EventSink& events) {
    EntryReader reader(dataBin, archive);
    for (const FolderFile& file : files) {
        const ArchiveEntryName entryName = archiveEntryName(reader, file.entryNumber);
        if (roleOfName(file.name) == entryName.role) continue;
        events.report(FolderMismatchEvent{file.name, file.entryNumber, archivePath, entryName.name});
        return false;
    }
    return true;
}

}  // namespace databin
