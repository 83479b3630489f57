// The compaction: an archive rewritten without the bytes no entry uses, and put in the old
// one's place in one step.
#pragma once

#include <cstdint>
#include <string>

#include "databin/base/events.h"
#include "databin/base/progress.h"

namespace databin {

enum class CompactStatus {
    Compacted,    // the archive was rewritten, or had nothing to reclaim and was left as it was
    WriteFailed,  // the archive could not be locked, or its new copy not written or put in place
    Refused,      // the archive cannot be read or is damaged
    Cancelled,    // the progress observer asked to stop: the archive was left as it was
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
// Reports a CompactSummaryEvent ("Compacted ARCHIVE: N bytes reclaimed, M bytes now.") or one
// error event. On any failure the archive is left as it was and the new file is removed.
//
// A file that is most likely no archive at all (a program, say, whose bytes at 0x20 are zero) is
// refused, with status Refused and nothing changed: one of no entries, and one of which more than
// half would go. `force` compacts those too. `dryRun` checks and plans as the compaction does,
// reports the summary as a dry run's ("Would compact ARCHIVE: ...") and changes nothing.
//
// `progress`, when given, is shown the bytes copied into the new file, and asked between its
// pieces (4 MiB at most) and before the new file replaces the old one whether to stop: then the
// new file is removed and a CancelledEvent reported.
struct CompactOptions {
    bool force = false;
    bool dryRun = false;
    ProgressObserver* progress = nullptr;
};
CompactStatus compactArchive(const std::string& archivePath, ReplaceFile replace, EventSink& events,
                             CompactOptions options = {});
CompactStatus compactArchive(const std::string& archivePath, EventSink& events, CompactOptions options = {});

}  // namespace databin
