// The compaction: an archive rewritten without the bytes no entry uses, and put in the old
// one's place in one step.
#pragma once

#include <cstdint>
#include <string>

namespace databin {

enum class CompactStatus {
    Compacted,    // the archive was rewritten, or had nothing to reclaim and was left as it was
    WriteFailed,  // the archive could not be locked, or its new copy not written or put in place
    Refused,      // the archive cannot be read or is damaged
};

// Puts the file at `from` in the place of the file at `to`, as platform::replaceFile does.
using ReplaceFile = bool (*)(const std::string& from, const std::string& to);

// The file the new archive is written to before it replaces the old one: beside it, so that
// the rename stays inside one folder.
std::string compactTempPath(const std::string& archivePath);

// Takes the archive's write lock, checks the whole archive (records, stored bytes and every
// zlib stream, as the unpack would), writes the compacted archive to compactTempPath(), flushes
// it and puts it in the old one's place with `replace`. The header, the offset table, every
// record's size, storedSize and tail bytes, and every entry's content are kept; entries that
// shared stored bytes still do; data positions keep their common alignment (up to 2048 bytes).
// Prints "Compacted ARCHIVE: N bytes reclaimed, M bytes now." or one error line. On any
// failure the archive is left as it was and the new file is removed.
CompactStatus compactArchive(const std::string& archivePath, ReplaceFile replace);
CompactStatus compactArchive(const std::string& archivePath);

}  // namespace databin
