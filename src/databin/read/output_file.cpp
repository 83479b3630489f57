// Output files of unpacked and extracted entries.
#include "databin/read/output_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "databin/base/printable.h"
#include "databin/store/folder_path.h"

namespace databin {

// A new file is created exclusively, which follows no link. An existing one is taken over only
// when it is a regular file of one name; anything else there is replaced.
bool OutputFile::open(const std::string& path) {
    overwriting_ = false;
    isArchive_ = false;
    length_ = 0;
    path_ = path;
    file_ = platform::File::createNew(path);
    if (!file_ && !takeOver(path)) (void)replaceOther(path);
    failed_ = !file_;
    return !failed_;
}

// A file left by an earlier unpack is written over and then cut to length. Cutting it to zero
// first, as opening with truncation does, makes ext4 write the file back to disk on close (its
// guard for programs that replace a file by truncating it), which made an unpack over an
// earlier one's output more than ten times slower. A failed write leaves such a file empty
// rather than holding old bytes after new ones.
bool OutputFile::takeOver(const std::string& path) {
    file_ = platform::File::openSoleForOverwrite(path);
    if (!file_) return false;
    if (isAnArchive(file_->id())) {
        file_.reset();
        isArchive_ = true;
        return true;  // nothing else is tried
    }
    overwriting_ = true;
    return true;
}

// Replaces what lies at `path` that is not a plain output file: a link (the link itself goes,
// not its target), a second name of a file, a FIFO, a device. The new file is created
// exclusively, so a link put back in between makes it fail rather than be followed.
bool OutputFile::replaceOther(const std::string& path) {
    const platform::PathKind kind = platform::pathKindOf(path);
    // A second name of the archive is the archive too: removing it is not for an output to do.
    if (kind == platform::PathKind::Regular && isAnArchive(platform::fileIdOf(path))) {
        isArchive_ = true;
        return false;
    }
    if (kind == platform::PathKind::Missing || kind == platform::PathKind::Directory || !platform::removeFile(path)) {
        return false;
    }
    file_ = platform::File::createNew(path);
    return file_.has_value();
}

bool OutputFile::isAnArchive(const std::optional<platform::FileId>& id) const {
    if (!id) return false;
    return std::find(archiveIds_.begin(), archiveIds_.end(), id) != archiveIds_.end();
}

bool OutputFile::append(ByteView piece) {
    if (failed_) return false;
    if (!file_->write(piece.data(), piece.size())) {
        if (overwriting_) (void)file_->setLength(0);  // best effort: the failure is reported by the caller
        failed_ = true;
        return false;
    }
    length_ += piece.size();
    return true;
}

bool OutputFile::finish(std::uint64_t tag) {
    if (failed_) {
        file_.reset();
        return false;
    }
    if (overwriting_ && !file_->setLength(length_)) {
        file_.reset();
        return false;
    }
    closer_.close(std::move(*file_), tag, path_);
    file_.reset();
    return true;
}

std::size_t settleOutputFiles(OutputFile& file, EventSink& events) {
    const std::vector<platform::FailedClose> failed = file.settle();
    for (const platform::FailedClose& close : failed) {
        events.report(OutputFileFailedEvent{static_cast<std::uint32_t>(close.tag), close.path});
    }
    return failed.size();
}

bool isOutputFolder(const std::string& path) { return platform::pathKindOf(path) == platform::PathKind::Directory; }

bool makeOutputFolder(const std::string& outDir, EventSink& events) {
    // A link in the place of the folder would take the files wherever it points.
    if (makeDirs(outDir) && isOutputFolder(outDir)) return true;
    events.report(OutputFolderFailedEvent{outDir});
    return false;
}

}  // namespace databin
