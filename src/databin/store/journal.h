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

enum class Rollback {
    Done,       // the archive is back as it was before the update, and flushed
    Discarded,  // the journal was torn or belongs to another state of the archive: nothing to undo
    Failed,     // reading the journal or writing the archive failed; both are left as they are
};

// ARCHIVE + "-journal".
std::string journalPathFor(const std::string& archivePath);

// CRC-32 of the archive's index as loaded: its 48 header bytes, its offset table and every entry
// record, each as it lies in the file (zeros where a record runs past the end). It tells one
// state of an archive from another, such as a copy restored from a backup.
std::uint32_t indexCrcOf(const DataBin& dataBin);

// Writes the journal of `plan` at `journalPath`, the kept tail bytes copied from `archive`,
// then flushes it and its folder. Prints nothing; false on any failure (the journal may then
// be left in part, which its checksum marks as torn).
bool writeJournal(const std::string& journalPath, const JournalPlan& plan, const platform::File& archive);

// Undoes the update that the journal at `journalPath` describes: old bytes, old records, old
// length, then a flush. A torn journal, or one whose archive state (old index and length) is not
// the state that `archive` holds once undone, is not applied. The journal is left in place.
// Prints nothing.
Rollback rollBack(const std::string& journalPath, platform::File& archive);

// Removes the journal and flushes its folder: once that is done, the update is final.
bool removeJournal(const std::string& journalPath);

}  // namespace databin
