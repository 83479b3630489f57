// Writing the backup: each file created new, written, flushed and closed, then the folder
// flushed; on any failure every file written so far is removed, so that no partial backup
// stands in the way of the next attempt.
#include "databin/write/backup.h"

#include <cstdio>

#include "databin/format/entry_reader.h"
#include "databin/format/printable.h"
#include "databin/store/folder_path.h"
#include "databin/write/entry_names.h"

namespace databin {
namespace {

// Creates the file at `path` (nothing may be there) with `content`, flushed to the disk. Sets
// `created` once the file is there, whole or not.
bool writeFlushed(const std::string& path, ByteView content, bool& created) {
    std::optional<platform::File> file = platform::File::createNew(path);
    created = file.has_value();
    return created && file->write(content.data(), content.size()) && file->sync() && file->close();
}

void removeAll(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) (void)platform::removeFile(path);  // best effort: the failure is reported
}

}  // namespace

std::vector<std::string> backupNames(const std::vector<std::uint32_t>& entryNumbers, const DataBin& dataBin,
                                     const platform::File& archive) {
    EntryReader reader(dataBin, archive);
    std::vector<std::string> names;
    names.reserve(entryNumbers.size());
    for (const std::uint32_t entryNumber : entryNumbers) names.push_back(archiveEntryName(reader, entryNumber).name);
    return names;
}

bool backupNamesFree(const std::string& backupDir, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!platform::pathExists(joinPath(backupDir, name))) continue;
        std::printf("ERROR!! The backup folder %s already holds %s; nothing is changed.\n", backupDir.c_str(),
                    printable(name).c_str());
        return false;
    }
    return true;
}

BackupResult writeBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         const std::string& archivePath) {
    if (!backupNamesFree(backupDir, names)) return BackupResult::NameTaken;
    if (!makeDirs(backupDir) || !platform::isDirectory(backupDir)) {
        std::printf("ERROR!! Can't create the backup folder %s; %s is unchanged.\n", backupDir.c_str(),
                    archivePath.c_str());
        return BackupResult::Failed;
    }
    EntryReader reader(dataBin, archive);
    std::vector<std::string> written;
    for (std::size_t i = 0; i < entryNumbers.size(); ++i) {
        const std::string path = joinPath(backupDir, names[i]);
        bool created = false;
        if (!writeFlushed(path, reader.read(entryNumbers[i]).content, created)) {
            if (created) written.push_back(path);  // one that was there already is not ours to remove
            removeAll(written);
            std::printf("ERROR!! Can't write the backup file %s; %s is unchanged.\n", printable(path).c_str(),
                        archivePath.c_str());
            return BackupResult::Failed;
        }
        written.push_back(path);
    }
    // The folder holds the new names, and its parent the folder itself when it was just made.
    if (!written.empty() && !(platform::syncFolderOf(written.back()) && platform::syncFolderOf(backupDir))) {
        removeAll(written);
        std::printf("ERROR!! Can't write the backup folder %s; %s is unchanged.\n", backupDir.c_str(),
                    archivePath.c_str());
        return BackupResult::Failed;
    }
    return BackupResult::Written;
}

}  // namespace databin
