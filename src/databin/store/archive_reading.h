// Opening an archive: the typed failure every opening gives, the one way the reading commands
// open an archive, and how such a command ended.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "databin/format/index.h"
#include "platform/file.h"

namespace databin {

enum class ReadOutcome {
    Sound,       // every entry read as its record says, every file written
    Damaged,     // an entry was damaged or an output file could not be written
    Unreadable,  // the archive could not be opened, or its offset table runs past its end
};

struct OpenArchive {
    platform::File file;
    DataBin dataBin;
};

// Why an archive could not be opened. Only the last two have reported their event already: the
// others are worded by each command as it always has.
enum class OpenFailure {
    Missing,     // nothing is at the path
    Unreadable,  // it cannot be opened for reading
    Locked,      // for an update: it can be read, but not held for writing (another update has it, or no write access)
    Busy,        // for a reading command: an update held it for all of lockWait()
    Unsettled,   // an unfinished update of it could not be rolled back: that event is out
    Damaged,     // its offset table runs past the end of the file: that event is out
};

// An archive opened with its index read, or why not.
class Opening {
public:
    Opening(OpenArchive archive) : archive_(std::move(archive)) {}  // NOLINT: either one converts
    Opening(OpenFailure failure) : failure_(failure) {}             // NOLINT

    explicit operator bool() const { return archive_.has_value(); }
    OpenArchive& operator*() { return *archive_; }
    OpenArchive* operator->() { return &*archive_; }
    // Meaningful only when nothing was opened.
    OpenFailure failure() const { return failure_; }

private:
    std::optional<OpenArchive> archive_;
    OpenFailure failure_ = OpenFailure::Missing;
};

// The one way a reading command opens an archive: opens the archive at `archivePath` held
// shared, waiting up to lockWait() for an update that has it to end, and keeps it so until the
// archive is closed, so that no update begins while it is read; rolls back an update of it that
// was cut short (see journalBeforeReading), then reads its index; creates nothing. Reports the
// journal's events and only those of the Unsettled and Damaged failures.
Opening openForReading(const std::string& archivePath, EventSink& events);

// For the commands that check the archive they are given (all but the unpack and the import):
// true when `archivePath` names a regular file (a link to one included) that holds at least the
// 48-byte header. Otherwise reports an ArchiveUnopenableEvent for `user` when the path names no
// regular file (a folder, a FIFO, nothing), or an ArchiveTooShortEvent, and returns false.
bool isArchiveFile(const std::string& archivePath, ArchiveUser user, EventSink& events);

// openForReading for list, verify and extract, after isArchiveFile: a failure to open reports an
// ArchiveUnopenableEvent, and an archive an update holds an ArchiveBusyEvent.
std::optional<OpenArchive> openArchive(const std::string& archivePath, EventSink& events);

// A pass runs over a loaded index while the archive is still open.
using IndexPass = std::function<bool(DataBin& dataBin, const platform::File& archive, const std::string& outputDir)>;

// Reads the index of the archive at `archivePath` as it lies, without settling an unfinished
// update: fills `dataBin`, makes sure kOutputDir exists and runs `pass` if one is given.
// Returns false, silently, when the archive cannot be opened; reports an event and returns
// false when its offset table runs past the end of the file; returns the pass's result
// otherwise. A record that lies past the end of the file keeps zeros for its missing bytes and
// is reported with an event.
bool loadIndex(DataBin& dataBin, const std::string& archivePath, EventSink& events, const IndexPass& pass = nullptr);

}  // namespace databin
