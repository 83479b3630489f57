// Output files of unpacked and extracted entries.
#include "databin/read/output_file.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "databin/format/printable.h"
#include "platform/file.h"

namespace databin {
namespace {

// Writes `content` over a file left by an earlier unpack and then cuts it to length. Cutting it
// to zero first, as opening with truncation does, makes ext4 write the file back to disk on
// close (its guard for programs that replace a file by truncating it), which made an unpack
// over an earlier one's output more than ten times slower. A failed write leaves the file empty
// rather than holding old bytes after new ones.
bool overwriteFile(platform::File& file, ByteView content) {
    if (!file.write(content.data(), content.size())) {
        (void)file.setLength(0);  // best effort: the failure is reported by the caller
        return false;
    }
    return file.setLength(content.size()) && file.close();
}

bool writeNewFile(platform::File& file, ByteView content) {
    return file.write(content.data(), content.size()) && file.close();
}

// Replaces whatever is at `path` that is not a plain output file: a link (the link itself goes,
// not its target), a FIFO, a device. The new file is created exclusively, so a link put back
// in between makes it fail rather than be followed.
OutputWrite replaceOther(const std::string& path, ByteView content, const std::optional<platform::FileId>& archiveId) {
    const platform::PathKind kind = platform::pathKindOf(path);
    // A second name of the archive is the archive too: removing it is not for an output to do.
    if (archiveId && kind == platform::PathKind::Regular && platform::fileIdOf(path) == archiveId) {
        return OutputWrite::IsArchive;
    }
    if (kind == platform::PathKind::Missing || kind == platform::PathKind::Directory || !platform::removeFile(path)) {
        return OutputWrite::Failed;
    }
    std::optional<platform::File> created = platform::File::createNew(path);
    return created && writeNewFile(*created, content) ? OutputWrite::Written : OutputWrite::Failed;
}

}  // namespace

// A new file is created exclusively, which follows no link; an existing one is written over in
// place only when it is a regular file of one name, and anything else there is replaced.
OutputWrite writeOutputFile(const std::string& path, ByteView content,
                            const std::optional<platform::FileId>& archiveId) {
    if (std::optional<platform::File> created = platform::File::createNew(path)) {
        return writeNewFile(*created, content) ? OutputWrite::Written : OutputWrite::Failed;
    }
    if (std::optional<platform::File> existing = platform::File::openSoleForOverwrite(path)) {
        if (archiveId && existing->id() == archiveId) return OutputWrite::IsArchive;
        return overwriteFile(*existing, content) ? OutputWrite::Written : OutputWrite::Failed;
    }
    return replaceOther(path, content, archiveId);
}

bool writeEntryFile(std::uint32_t entryNumber, const std::string& path, ByteView content,
                    const std::optional<platform::FileId>& archiveId) {
    switch (writeOutputFile(path, content, archiveId)) {
        case OutputWrite::Written:
            return true;
        case OutputWrite::Failed:
            std::printf("ERROR!! Entry %" PRIu32 ": can't write the output file %s\n", entryNumber,
                        printable(path).c_str());
            return false;
        case OutputWrite::IsArchive:
            std::printf("ERROR!! Entry %" PRIu32 ": the output file %s is the archive being read; not written.\n",
                        entryNumber, printable(path).c_str());
            return false;
    }
    return false;
}

bool isOutputFolder(const std::string& path) { return platform::pathKindOf(path) == platform::PathKind::Directory; }

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || platform::isPathSeparator(folder.back())) return folder + name;
    return folder + '/' + name;
}

}  // namespace databin
