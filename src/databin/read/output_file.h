// Writing one entry's content to its output file, replacing what an earlier run left there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databin/base/events.h"
#include "databin/format/byte_order.h"
#include "platform/closer_pool.h"
#include "platform/file.h"

namespace databin {

// Output files written one after another, each in consecutive pieces (an entry read whole is
// one piece), created or replacing what an earlier run left at its path. What lies at the path
// is replaced, never written through: a link (symbolic or hard), a FIFO or a device there is
// removed and a new file made in its place, and what it pointed at is left alone. An archive
// being read is never written over. Each finished file is closed on a pool of closer threads,
// as a close can cost far more than the writes (an antivirus filter scanning the file), so a
// close that fails is known only once settle() has waited for it. Never prints.
class OutputFile {
public:
    // `archiveIds` are the archives being read (an unknown identity is no archive);
    // `closerThreads` close the files.
    explicit OutputFile(std::vector<std::optional<platform::FileId>> archiveIds = {},
                        unsigned closerThreads = platform::closerThreads())
        : archiveIds_(std::move(archiveIds)), closer_(closerThreads) {}

    // Creates the file at `path`, or takes over the one an earlier run left there. False when
    // neither can be done.
    bool open(const std::string& path);
    // Writes `piece` after the pieces before it. False on failure, and on every call after one.
    bool append(ByteView piece);
    // Gives the file the length of what was appended and hands it over to be closed; `tag`
    // names it if the close fails. True when every step until then, open included, succeeded.
    bool finish(std::uint64_t tag);
    // True when the last open() failed because the path names an archive being read.
    bool isArchive() const { return isArchive_; }
    // Waits for the closes of every file finished so far; the ones that failed, by their tags.
    std::vector<platform::FailedClose> settle() { return closer_.finish(); }

private:
    bool takeOver(const std::string& path);
    bool replaceOther(const std::string& path);
    bool isAnArchive(const std::optional<platform::FileId>& id) const;

    const std::vector<std::optional<platform::FileId>> archiveIds_;
    platform::CloserPool closer_;  // outlives file_, whose handles it closes
    std::optional<platform::File> file_;
    std::string path_;
    bool overwriting_ = false;  // an earlier file is written over: its old length must go
    bool failed_ = false;
    bool isArchive_ = false;
    std::uint64_t length_ = 0;
};

// Waits for `file`'s closes and reports an OutputFileFailedEvent for each that failed, by entry
// number (the files' tags); returns how many failed.
std::size_t settleOutputFiles(OutputFile& file, EventSink& events);

// True when a folder lies at `path` itself: a link to one is not taken for it, as the output
// written there would land wherever the link points.
bool isOutputFolder(const std::string& path);

// Creates the output folder `outDir` with its parents when missing; true when a folder lies at
// `outDir` itself then (isOutputFolder). Otherwise reports an OutputFolderFailedEvent.
bool makeOutputFolder(const std::string& outDir, EventSink& events);

}  // namespace databin
