// Reading a new file that is to become an entry's content: opened as the user named it or as a
// folder's file, read whole and compressed, or refused with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "databin/base/events.h"
#include "databin/format/compress.h"
#include "platform/file.h"

namespace databin {

// How a new file is opened: as named (a file the user typed), or only when it is a regular file
// with no link at the last component of its path (a file found in a folder someone else made).
enum class NewFileOpen { FollowLinks, RegularOnly };

// The new file at `path`, opened as `how` says, with its length in `rawSize`; nothing, and why
// in `failure`, when it cannot be opened, is the archive `archiveId` itself, or is 4 GiB or larger.
std::optional<platform::File> openNewFile(const std::string& path, std::optional<platform::FileId> archiveId,
                                          NewFileOpen how, std::uint32_t& rawSize, CompressFailure& failure);

// The `rawSize` bytes of `file`, read whole and compressed by compressBytes.
CompressOutcome compressWhole(const platform::File& file, std::uint32_t rawSize);

// compressFile without reporting: safe to call from several threads at once.
CompressOutcome compressFileQuietly(const std::string& path, std::optional<platform::FileId> archiveId = std::nullopt,
                                    NewFileOpen how = NewFileOpen::FollowLinks);

// Reports `failure` of the file at `path`, if any, with the path as typed or escaped.
void reportCompressFailure(const std::string& path, CompressFailure failure, EventSink& events, bool asTyped);

// Reads the file at `path` and compresses it with compress2 at Z_DEFAULT_COMPRESSION. When
// `archiveId` names that very file, it is refused as one that cannot be opened: the archive is
// being rewritten and cannot be its own new content. Reports a NewFileFailedEvent (the path as
// typed) and returns nothing when the file cannot be opened or read, is 4 GiB or larger, does not
// fit in memory, or zlib fails.
std::optional<CompressedFile> compressFile(const std::string& path, EventSink& events,
                                           std::optional<platform::FileId> archiveId = std::nullopt);

}  // namespace databin
