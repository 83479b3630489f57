// Writing the backup: every file created new and written, then flushed in batches, then the
// folder flushed once; on any failure every file written so far is removed, so that no partial
// backup stands in the way of the next attempt. Entries are read in bounded pieces.
#include "databin/write/backup.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "databin/format/entry_reader.h"
#include "databin/format/printable.h"
#include "databin/store/folder_path.h"
#include "databin/write/entry_names.h"

namespace databin {
namespace {

// Files written and held open until they are flushed together; the bound keeps open handles few.
constexpr std::size_t kFilesPerFlush = 128;

// True when the regular file at `path` holds exactly the content entry `entryNumber` has now.
bool holdsContent(const std::string& path, EntryReader& reader, std::uint32_t entryNumber) {
    const std::optional<platform::File> file = platform::File::openRegularNoFollow(path);
    if (!file) return false;
    const std::optional<std::uint64_t> size = file->size();
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;
    bool same = size.has_value();
    reader.readBounded(entryNumber, [&](ByteView piece, bool last, const std::optional<EntryProblem>&) {
        if (!same) return;
        bytes.resize(piece.size());
        same = file->readAt(offset, bytes.data(), bytes.size()) == bytes.size() &&
               std::equal(piece.begin(), piece.end(), bytes.begin());
        offset += piece.size();
        if (last) same = same && offset == *size;
    });
    return same;
}

// Writes the content of entry `entryNumber`, piece by piece, into `file`.
bool writeContent(platform::File& file, EntryReader& reader, std::uint32_t entryNumber) {
    bool written = true;
    reader.readBounded(entryNumber, [&](ByteView piece, bool, const std::optional<EntryProblem>&) {
        written = written && file.write(piece.data(), piece.size());
    });
    return written;
}

// Files written and not yet flushed, with their paths.
struct Unflushed {
    std::vector<platform::File> files;
    std::vector<std::string> paths;
};

// Flushed one after the other, each new file waits for its own commit of the file system;
// flushed side by side, they share commits.
constexpr std::size_t kFlushThreads = 8;

// Flushes and closes every file of `unflushed`; on failure, names the path that failed.
bool flushAll(Unflushed& unflushed, std::string& failedPath) {
    std::vector<platform::File>& files = unflushed.files;
    std::vector<char> flushed(files.size(), 0);
    {
        const std::size_t threadCount = std::min(kFlushThreads, files.size());
        std::vector<std::jthread> threads;
        threads.reserve(threadCount);
        for (std::size_t first = 0; first < threadCount; ++first) {
            threads.emplace_back([&files, &flushed, first, threadCount] {
                for (std::size_t i = first; i < files.size(); i += threadCount) flushed[i] = files[i].sync() ? 1 : 0;
            });
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!(flushed[i] != 0 && files[i].close())) {
            failedPath = unflushed.paths[i];
            return false;
        }
    }
    files.clear();
    unflushed.paths.clear();
    return true;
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

std::optional<std::vector<bool>> backupNamesFree(const std::string& backupDir,
                                                 const std::vector<std::uint32_t>& entryNumbers,
                                                 const std::vector<std::string>& names, const DataBin& dataBin,
                                                 const platform::File& archive) {
    EntryReader reader(dataBin, archive);
    std::vector<bool> kept(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string path = joinPath(backupDir, names[i]);
        if (platform::pathKindOf(path) == platform::PathKind::Missing) continue;
        kept[i] = holdsContent(path, reader, entryNumbers[i]);
        if (kept[i]) continue;
        std::printf("ERROR!! The backup folder %s already holds %s; nothing is changed.\n", backupDir.c_str(),
                    printable(names[i]).c_str());
        return std::nullopt;
    }
    return kept;
}

BackupResult writeBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         const std::string& archivePath) {
    const std::optional<std::vector<bool>> kept = backupNamesFree(backupDir, entryNumbers, names, dataBin, archive);
    if (!kept) return BackupResult::NameTaken;
    if (!makeDirs(backupDir) || !platform::isDirectory(backupDir)) {
        std::printf("ERROR!! Can't create the backup folder %s; %s is unchanged.\n", backupDir.c_str(),
                    archivePath.c_str());
        return BackupResult::Failed;
    }
    EntryReader reader(dataBin, archive);
    std::vector<std::string> created;  // removed again on failure; a kept file is not ours to remove
    Unflushed unflushed;
    std::string failedPath;
    const auto fail = [&](const std::string& path) {
        unflushed = Unflushed{};  // closed before their removal, as Windows needs
        removeAll(created);
        std::printf("ERROR!! Can't write the backup file %s; %s is unchanged.\n", printable(path).c_str(),
                    archivePath.c_str());
        return BackupResult::Failed;
    };
    for (std::size_t i = 0; i < entryNumbers.size(); ++i) {
        const std::string path = joinPath(backupDir, names[i]);
        // A kept file holds the content already, perhaps from a run cut short before its flush:
        // it is flushed with the others.
        std::optional<platform::File> file =
            (*kept)[i] ? platform::File::openForOverwrite(path) : platform::File::createNew(path);
        if (file && !(*kept)[i]) created.push_back(path);
        if (!file || (!(*kept)[i] && !writeContent(*file, reader, entryNumbers[i]))) return fail(path);
        unflushed.files.push_back(std::move(*file));
        unflushed.paths.push_back(path);
        if (unflushed.files.size() == kFilesPerFlush && !flushAll(unflushed, failedPath)) return fail(failedPath);
    }
    if (!flushAll(unflushed, failedPath)) return fail(failedPath);
    // The folder holds the new names, and its parent the folder itself when it was just made.
    if (!names.empty() &&
        !(platform::syncFolderOf(joinPath(backupDir, names.back())) && platform::syncFolderOf(backupDir))) {
        removeAll(created);
        std::printf("ERROR!! Can't write the backup folder %s; %s is unchanged.\n", backupDir.c_str(),
                    archivePath.c_str());
        return BackupResult::Failed;
    }
    return BackupResult::Written;
}

}  // namespace databin
