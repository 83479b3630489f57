// The rollback journal: writing it, checking it and undoing an update from it.
//
// Journal file format (ARCHIVE + "-journal"), every integer little-endian:
//   offset  width  field
//   0x00    8      magic "DBJRNL2" and a zero byte
//   0x08    u64    oldLength    the archive's length before the update
//   0x10    u64    tailPos      where the kept old bytes begin (<= oldLength)
//   0x18    u32    indexCrc     CRC-32 of the old index: header, offset table, every record
//   0x1C    u32    recordCount
//   0x20    u64    archive's device (volume serial number on Windows)
//   0x28    u64    archive's inode (file index on Windows)
//   0x30    recordCount x 36 bytes: u32 recordPos, then the record's 32 old bytes
//   then    oldLength - tailPos bytes: the archive's old bytes [tailPos, oldLength)
//   last    u32    CRC-32 (zlib's crc32) of every byte before it
// A journal whose length or checksum does not match is torn: it was being written when the
// update stopped, before any byte of the archive changed. The first version ("DBJRNL1") had no
// device and inode, its records starting at 0x20; one left by a crash is still rolled back.
#include "databin/store/journal.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>

#include "databin/format/byte_order.h"
#include "databin/store/folder_path.h"

namespace databin {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'D', 'B', 'J', 'R', 'N', 'L', '2', 0};
constexpr std::array<std::uint8_t, 8> kFirstMagic{'D', 'B', 'J', 'R', 'N', 'L', '1', 0};
constexpr std::uint64_t kJournalHeaderSize = 0x30;
constexpr std::uint64_t kFirstHeaderSize = 0x20;
constexpr std::uint64_t kJournalRecordSize = 4 + kEntrySize;
constexpr std::uint64_t kCrcSize = 4;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::uint32_t crcUpdate(std::uint32_t crc, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(length, kCopyChunk));
        crc = static_cast<std::uint32_t>(::crc32(crc, bytes, chunk));
        bytes += chunk;
        length -= chunk;
    }
    return crc;
}

std::vector<std::uint8_t> encodeHead(const JournalPlan& plan, const platform::FileId& archiveId) {
    std::vector<std::uint8_t> head(kJournalHeaderSize + kJournalRecordSize * plan.records.size());
    const std::span<std::uint8_t> out(head);
    std::copy(kMagic.begin(), kMagic.end(), head.begin());
    writeU64le(out.subspan<0x08, 8>(), plan.oldLength);
    writeU64le(out.subspan<0x10, 8>(), plan.tailPos);
    writeU32le(out.subspan<0x18, 4>(), plan.indexCrc);
    writeU32le(out.subspan<0x1C, 4>(), static_cast<std::uint32_t>(plan.records.size()));
    writeU64le(out.subspan<0x20, 8>(), archiveId.device);
    writeU64le(out.subspan<0x28, 8>(), archiveId.index);
    std::size_t pos = kJournalHeaderSize;
    for (const JournalRecord& record : plan.records) {
        writeU32le(out.subspan(pos).first<4>(), record.recordPos);
        std::copy(record.oldBytes.begin(), record.oldBytes.end(), head.begin() + static_cast<std::ptrdiff_t>(pos + 4));
        pos += kJournalRecordSize;
    }
    return head;
}

// Copies `length` bytes from `from` at `fromPos` to `to` at `toPos`, through a bounded buffer,
// adding them to `crc` when given. False when a read stops short or a write fails.
template <typename Writer>
bool copyRange(const platform::File& from, std::uint64_t fromPos, std::uint64_t length, Writer write) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyChunk)));
    for (std::uint64_t done = 0; done < length;) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, buffer.size()));
        if (from.readAt(fromPos + done, buffer.data(), chunk) != chunk || !write(done, buffer.data(), chunk)) {
            return false;
        }
        done += chunk;
    }
    return true;
}

// A journal as read back, its tail left in the file.
struct LoadedJournal {
    JournalPlan plan;
    std::optional<platform::FileId> archiveId;  // the file it was written for; unknown to the first version
    std::uint64_t tailOffset = 0;               // where the kept old bytes lie in the journal file
};

// The journal's fields, or nothing when it is torn: too short, a length that does not add up,
// or a checksum that does not match.
std::optional<LoadedJournal> readJournal(const platform::File& journal) {
    const std::optional<std::uint64_t> length = journal.size();
    if (!length || *length < kJournalHeaderSize + kCrcSize) return std::nullopt;
    std::array<std::uint8_t, kJournalHeaderSize> head{};
    if (journal.readAt(0, head.data(), head.size()) != head.size()) return std::nullopt;
    const bool first = std::equal(kFirstMagic.begin(), kFirstMagic.end(), head.begin());
    if (!first && !std::equal(kMagic.begin(), kMagic.end(), head.begin())) return std::nullopt;
    const std::uint64_t recordsPos = first ? kFirstHeaderSize : kJournalHeaderSize;
    LoadedJournal loaded;
    JournalPlan& plan = loaded.plan;
    plan.oldLength = readU64le(head, 0x08).value();
    plan.tailPos = readU64le(head, 0x10).value();
    plan.indexCrc = readU32le(head, 0x18).value();
    const std::uint32_t recordCount = readU32le(head, 0x1C).value();
    if (!first) loaded.archiveId = platform::FileId{readU64le(head, 0x20).value(), readU64le(head, 0x28).value()};
    loaded.tailOffset = recordsPos + kJournalRecordSize * recordCount;
    // Each term is checked against the file's length before it is added, so nothing wraps.
    if (plan.tailPos > plan.oldLength || loaded.tailOffset > *length - kCrcSize ||
        *length - kCrcSize - loaded.tailOffset != plan.oldLength - plan.tailPos) {
        return std::nullopt;
    }
    std::uint32_t crc = 0;
    const bool read =
        copyRange(journal, 0, *length - kCrcSize, [&crc](std::uint64_t, const std::uint8_t* bytes, std::size_t n) {
            crc = crcUpdate(crc, bytes, n);
            return true;
        });
    std::array<std::uint8_t, kCrcSize> stored{};
    if (!read || journal.readAt(*length - kCrcSize, stored.data(), stored.size()) != stored.size() ||
        readU32le(stored, 0).value() != crc) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(loaded.tailOffset - recordsPos));
    (void)journal.readAt(recordsPos, records.data(), records.size());  // within the checked length
    for (std::size_t pos = 0; pos < records.size(); pos += kJournalRecordSize) {
        JournalRecord record;
        record.recordPos = readU32le(records, pos).value();
        std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(pos + 4), kEntrySize, record.oldBytes.begin());
        plan.records.push_back(record);
    }
    return loaded;
}

// The archive as it was before the update, seen through the journal: the archive's own bytes
// below tailPos, the kept bytes from there to oldLength, the old records over both, and zeros
// past oldLength, as loading reads a record that runs past the end.
class OldArchive {
public:
    OldArchive(const platform::File& archive, const platform::File& journal, const LoadedJournal& loaded)
        : archive_(archive), journal_(journal), loaded_(loaded) {}

    void read(std::uint64_t pos, std::uint8_t* dst, std::size_t length) const {
        std::fill_n(dst, length, std::uint8_t{0});
        const JournalPlan& plan = loaded_.plan;
        const std::uint64_t end = pos + length;
        if (pos < plan.tailPos) {
            const std::uint64_t until = std::min(end, plan.tailPos);
            (void)archive_.readAt(pos, dst, static_cast<std::size_t>(until - pos));
        }
        if (end > plan.tailPos && pos < plan.oldLength) {
            const std::uint64_t from = std::max(pos, plan.tailPos);
            const std::uint64_t until = std::min(end, plan.oldLength);
            (void)journal_.readAt(loaded_.tailOffset + (from - plan.tailPos), dst + (from - pos),
                                  static_cast<std::size_t>(until - from));
        }
        for (const JournalRecord& record : plan.records) overlay(record, pos, dst, length);
    }

private:
    static void overlay(const JournalRecord& record, std::uint64_t pos, std::uint8_t* dst, std::size_t length) {
        const std::uint64_t recordEnd = std::uint64_t{record.recordPos} + kEntrySize;
        const std::uint64_t from = std::max<std::uint64_t>(pos, record.recordPos);
        const std::uint64_t until = std::min<std::uint64_t>(pos + length, recordEnd);
        for (std::uint64_t at = from; at < until; ++at) dst[at - pos] = record.oldBytes[at - record.recordPos];
    }

    const platform::File& archive_;
    const platform::File& journal_;
    const LoadedJournal& loaded_;
};

// The index of the archive as it was, as loading would have read it; nothing when its offset
// table would not have fit.
std::optional<DataBin> oldIndex(const OldArchive& old, std::uint64_t oldLength) {
    DataBin dataBin;
    dataBin.archiveSize = oldLength;
    old.read(0, dataBin.headerBytes.data(), dataBin.headerBytes.size());
    const DataBinHeader header = dataBin.header();
    const std::uint64_t tableSize = std::uint64_t{header.fileCount} * kTableValueSize;
    if (header.fileCount != 0 && kTableStart + tableSize > oldLength) return std::nullopt;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(tableSize));
    old.read(kTableStart, table.data(), table.size());
    for (std::size_t pos = 0; pos < table.size(); pos += kTableValueSize) {
        const std::uint32_t recordPos = recordPosFor(readU32le(table, pos).value(), header.tableBase);
        RecordBytes record{};
        old.read(recordPos, record.data(), record.size());
        dataBin.recordPositions.push_back(recordPos);
        dataBin.entries.push_back(decodeEntry(record));
    }
    return dataBin;
}

// True when undoing the journal on `archive` gives back the very archive it was written for.
bool belongsTo(const LoadedJournal& loaded, const platform::File& archive, const platform::File& journal) {
    // The update never cuts the archive below tailPos; a shorter one is another archive.
    const std::optional<std::uint64_t> length = archive.size();
    if (!length || *length < loaded.plan.tailPos) return false;
    const std::optional<DataBin> index = oldIndex(OldArchive(archive, journal, loaded), loaded.plan.oldLength);
    return index && indexCrcOf(*index) == loaded.plan.indexCrc;
}

// The file at a journal's path, opened and read as far as it takes to tell what it is.
struct Inspection {
    JournalLook look;
    std::optional<platform::File> journal;
    std::optional<LoadedJournal> loaded;
};

Inspection inspect(const std::string& journalPath, const platform::File& archive) {
    Inspection seen;
    const auto judged = [&seen](JournalKind kind, const char* reason) {
        seen.look = {kind, reason};
        return std::move(seen);
    };
    switch (platform::pathKindOf(journalPath)) {
        case platform::PathKind::Missing:
            return seen;
        case platform::PathKind::Link:
            return judged(JournalKind::Foreign, "a link");
        case platform::PathKind::Directory:
        case platform::PathKind::Other:
            return judged(JournalKind::Foreign, "not a regular file");
        case platform::PathKind::Regular:
            break;
    }
    // Opened without following a link or waiting: what was checked above may have been swapped.
    seen.journal = platform::File::openRegularNoFollow(journalPath);
    if (!seen.journal) {
        constexpr const char* kCantRead = "a file that cannot be read, or no regular file";
        switch (platform::pathKindOf(journalPath)) {
            case platform::PathKind::Missing:
                return seen;
            case platform::PathKind::Regular:  // it could be the journal of an update cut short
                return judged(JournalKind::Unjudged, kCantRead);
            case platform::PathKind::Directory:
            case platform::PathKind::Link:
            case platform::PathKind::Other:
                break;
        }
        return judged(JournalKind::Foreign, kCantRead);
    }
    // A second name could bring back a journal of an update that has since ended.
    if (!seen.journal->hasOneName()) return judged(JournalKind::Foreign, "a file with another name too");
    const std::optional<bool> byAWriter = seen.journal->madeByAWriterOf(archive);
    if (!byAWriter) return judged(JournalKind::Unjudged, "made by a user whose groups are not known");
    if (!*byAWriter) return judged(JournalKind::Foreign, "made by a user who cannot write the archive");
    seen.loaded = readJournal(*seen.journal);
    if (!seen.loaded) {
        seen.look.kind = JournalKind::Torn;
        return seen;
    }
    const std::optional<platform::FileId> archiveId = archive.id();
    if (seen.loaded->archiveId && !(archiveId && platform::sameFile(*seen.loaded->archiveId, *archiveId))) {
        return judged(JournalKind::Foreign, "written for another file");
    }
    seen.look.kind = belongsTo(*seen.loaded, archive, *seen.journal) ? JournalKind::Pending : JournalKind::OtherState;
    return seen;
}

bool undo(const LoadedJournal& loaded, platform::File& archive, const platform::File& journal) {
    const JournalPlan& plan = loaded.plan;
    const bool tailBack = copyRange(journal, loaded.tailOffset, plan.oldLength - plan.tailPos,
                                    [&](std::uint64_t done, const std::uint8_t* bytes, std::size_t n) {
                                        return archive.writeAt(plan.tailPos + done, bytes, n);
                                    });
    if (!tailBack) return false;
    for (const JournalRecord& record : plan.records) {
        if (!archive.writeAt(record.recordPos, record.oldBytes.data(), record.oldBytes.size())) return false;
    }
    return archive.setLength(plan.oldLength) && archive.sync();
}

}  // namespace

std::string journalPathFor(const std::string& archivePath) { return pathBehindLink(archivePath) + "-journal"; }

JournalLook lookAtJournal(const std::string& journalPath, const platform::File& archive) {
    return inspect(journalPath, archive).look;
}

std::uint32_t indexCrcOf(const DataBin& dataBin) {
    std::uint32_t crc = crcUpdate(0, dataBin.headerBytes.data(), dataBin.headerBytes.size());
    const std::uint32_t tableBase = dataBin.header().tableBase;
    for (const std::uint32_t recordPos : dataBin.recordPositions) {
        std::array<std::uint8_t, 4> value{};
        writeU32le(value, recordPos - tableBase);  // the table value as it lies in the file
        crc = crcUpdate(crc, value.data(), value.size());
    }
    for (const DataBinEntry& entry : dataBin.entries) {
        const RecordBytes record = encodeEntry(entry);  // decoding and encoding keep all 32 bytes
        crc = crcUpdate(crc, record.data(), record.size());
    }
    return crc;
}

bool writeJournal(const std::string& journalPath, const JournalPlan& plan, const platform::File& archive) {
    const std::optional<platform::FileId> archiveId = archive.id();
    if (!archiveId) return false;
    std::optional<platform::File> journal = platform::File::createNewLike(journalPath, archive);
    if (!journal) return false;
    const std::vector<std::uint8_t> head = encodeHead(plan, *archiveId);
    std::uint32_t crc = crcUpdate(0, head.data(), head.size());
    const bool tailKept = journal->writeAt(0, head.data(), head.size()) &&
                          copyRange(archive, plan.tailPos, plan.oldLength - plan.tailPos,
                                    [&](std::uint64_t done, const std::uint8_t* bytes, std::size_t n) {
                                        crc = crcUpdate(crc, bytes, n);
                                        return journal->writeAt(head.size() + done, bytes, n);
                                    });
    std::array<std::uint8_t, kCrcSize> trailer{};
    writeU32le(trailer, crc);
    const std::uint64_t crcPos = head.size() + (plan.oldLength - plan.tailPos);
    if (tailKept && journal->writeAt(crcPos, trailer.data(), trailer.size()) && journal->sync() && journal->close() &&
        platform::syncFolderOf(journalPath)) {
        return true;
    }
    journal.reset();                   // Windows removes no file that is still open
    (void)removeJournal(journalPath);  // the file this call made, torn
    return false;
}

Rollback rollBack(const std::string& journalPath, platform::File& archive) {
    const Inspection seen = inspect(journalPath, archive);
    switch (seen.look.kind) {
        case JournalKind::Pending:
            return undo(*seen.loaded, archive, *seen.journal) ? Rollback::Done : Rollback::Failed;
        case JournalKind::Absent:
        case JournalKind::Unjudged:
            return Rollback::Failed;
        case JournalKind::Foreign:
        case JournalKind::Torn:
        case JournalKind::OtherState:
            break;
    }
    return Rollback::Discarded;
}

bool removeJournal(const std::string& journalPath) {
    return platform::removeFile(journalPath) && platform::syncFolderOf(journalPath);
}

}  // namespace databin
