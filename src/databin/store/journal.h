// The rollback journal of an archive update: what the update is about to overwrite, kept beside
// the archive as ARCHIVE + "-journal" until the update is complete, so that an update cut short
// (a failure, a kill, a power cut) can be undone by the next command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databin/format/index.h"
#include "databin/format/layout.h"
#include "platform/file.h"

namespace databin {

struct JournalRecord {
    std::uint32_t recordPos = 0;
    RecordBytes oldBytes{};
};

// What an update will overwrite, and which archive state it starts from.
struct JournalPlan {
    std::uint64_t oldLength = 0;         // the archive's length before the update
    std::uint64_t tailPos = 0;           // the archive's bytes from here to oldLength are kept; <= oldLength
    std::uint32_t indexCrc = 0;          // indexCrcOf() the archive before the update
    std::vector<JournalRecord> records;  // the old records of the entries the update changes
};

// What lies at an archive's journal path, as seen by that archive.
enum class JournalKind {
    Absent,      // nothing
    Foreign,     // not this archive's own journal: see JournalLook::reason; never applied nor removed
    Unjudged,    // a regular file that cannot be read, or whose maker cannot be told: it may hold an
                 // update cut short, so nothing reads the archive while it lies there; never removed
    Torn,        // the archive's own, written in part when the update stopped: nothing to undo
    OtherState,  // the archive's own, written for another state of it: nothing to undo
    Pending,     // the journal of an update of this very archive, cut short: to be rolled back
};

struct JournalLook {
    JournalKind kind = JournalKind::Absent;
    const char* reason = "";  // for Foreign and Unjudged: why, as "a link" or "written for another file"
};

enum class Rollback {
    Done,       // the archive is back as it was before the update, and flushed
    Discarded,  // the journal is not Pending (see lookAtJournal): nothing was undone
    Failed,     // reading the journal or writing the archive failed; both are left as they are
};

// ARCHIVE + "-journal", beside the file itself when ARCHIVE is a link to it: an update begun
// through a link is rolled back by a command given the real path, and the other way round.
std::string journalPathFor(const std::string& archivePath);

// What the file at `journalPath` is to `archive`. A journal is the archive's own only when it is
// a regular file with no other name (a link, a FIFO or a hard link to an older journal is not),
// made by a user who may write the archive, the user running the tool or the administrator (see
// File::madeByAWriterOf), and written for this very file (the device and inode, or volume and
// file index, that it records). It is opened without following a link and without waiting, so
// nothing at that name can hang a command.
JournalLook lookAtJournal(const std::string& journalPath, const platform::File& archive);

// CRC-32 of the archive's index as loaded: its 48 header bytes, its offset table and every entry
// record, each as it lies in the file (zeros where a record runs past the end). It tells one
// state of an archive from another, such as a copy restored from a backup.
std::uint32_t indexCrcOf(const DataBin& dataBin);

// Creates the journal of `plan` at `journalPath`, bound to `archive` and never readable by more
// users than it is, with the kept tail bytes copied from it, then flushes it and its folder.
// Anything already at that name makes it fail: nothing is followed or written over. Prints
// nothing; false on any failure, the journal it made removed again (a kill leaves it in part,
// which its checksum marks as torn).
bool writeJournal(const std::string& journalPath, const JournalPlan& plan, const platform::File& archive);

// Undoes the update that the journal at `journalPath` describes, when it is Pending for
// `archive`: old bytes, old records, old length, then a flush. The journal is left in place.
// Prints nothing.
Rollback rollBack(const std::string& journalPath, platform::File& archive);

// Removes the journal and flushes its folder: once that is done, the update is final.
bool removeJournal(const std::string& journalPath);

}  // namespace databin
