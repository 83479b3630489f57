// Writing one entry's content to its output file, replacing what an earlier run left there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "databin/format/byte_order.h"
#include "platform/file.h"

namespace databin {

enum class OutputWrite {
    Written,
    Failed,     // the file could not be created, written or closed
    IsArchive,  // `path` names the archive being read: nothing was written
};

// Writes `content` as the whole of the file at `path`, creating or replacing it. What lies at
// `path` is replaced, never written through: a link (symbolic or hard), a FIFO or a device
// there is removed and a new file made in its place, and what it pointed at is left alone.
// `archiveId`, when given, is the archive being read, which is never written over. Never prints.
OutputWrite writeOutputFile(const std::string& path, ByteView content,
                            const std::optional<platform::FileId>& archiveId = std::nullopt);

// Writes entry `entryNumber`'s output file, and on failure prints the error line with the path,
// its control bytes escaped. True when written.
bool writeEntryFile(std::uint32_t entryNumber, const std::string& path, ByteView content,
                    const std::optional<platform::FileId>& archiveId = std::nullopt);

// True when a folder lies at `path` itself: a link to one is not taken for it, as the output
// written there would land wherever the link points.
bool isOutputFolder(const std::string& path);

// Joins a folder as the user typed it and a file name: a separator is put between them unless
// the folder ends with one.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace databin
