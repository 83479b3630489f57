// The compaction: lock, load and check the index, copy the live bytes into a new file while its
// streams are checked, flush it, and rename it over the archive.
#include "databin/write/compact.h"

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

#include "databin/format/byte_buffer.h"
#include "databin/format/byte_order.h"
#include "databin/format/index.h"
#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/write/cancel.h"
#include "databin/write/compact_check.h"
#include "databin/write/compact_plan.h"
#include "databin/write/open_failure_report.h"
#include "platform/file.h"

namespace databin {
namespace {

// Bytes moved per read and write: large enough that system calls cost nothing, small enough
// that an archive of any size is copied in a few MiB of memory.
constexpr std::size_t kCopyChunkSize = std::size_t{4} << 20;

// The new dataOffset of one record, written over its old one as the front of the file passes.
struct RecordPatch {
    std::uint64_t pos;  // of the dataOffset field
    std::array<std::uint8_t, 8> bytes;
};

std::vector<RecordPatch> recordPatches(const DataBin& dataBin, const CompactPlan& plan) {
    const DataBinHeader header = dataBin.header();
    std::vector<RecordPatch> patches;
    for (std::size_t i = 0; i < dataBin.entries.size(); ++i) {
        if (plan.newDataPos[i] == dataPosFor(header, dataBin.entries[i])) continue;
        RecordPatch patch{std::uint64_t{dataBin.recordPositions[i]} + kDataOffsetField, {}};
        writeU64le(patch.bytes, dataOffsetFor(header, plan.newDataPos[i]));
        patches.push_back(patch);
    }
    std::sort(patches.begin(), patches.end(), [](const RecordPatch& a, const RecordPatch& b) { return a.pos < b.pos; });
    return patches;
}

// Copies byte ranges from the archive to the new file through one reused buffer, applying the
// record patches to the bytes that pass; stops as soon as the stream check has found damage, or
// when the observer asks to stop.
class Copier {
public:
    Copier(const platform::File& from, platform::File& to, std::vector<RecordPatch> patches, const StreamCheck& check,
           ProgressObserver* progress)
        : from_(from), to_(to), patches_(std::move(patches)), check_(check), progress_(progress) {}

    // The copies to come: `count` ranges of `bytes` in all.
    void plan(std::uint64_t count, std::uint64_t bytes) {
        shown_.entryCount = count;
        shown_.storedTotal = bytes;
    }

    bool copy(std::uint64_t fromPos, std::uint64_t toPos, std::uint64_t length) {
        std::uint8_t* buffer = buffer_.reserve(kCopyChunkSize);
        if (buffer == nullptr) return false;
        for (std::uint64_t done = 0; done < length;) {
            if (check_.damageFound()) return false;
            if (cancelRequested(progress_)) {
                cancelled_ = true;
                return false;
            }
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kCopyChunkSize));
            if (from_.readAt(fromPos + done, buffer, chunk) != chunk) return false;
            applyPatches(fromPos + done, buffer, chunk);
            if (!to_.writeAt(toPos + done, buffer, chunk)) return false;
            done += chunk;
            shown_.storedDone += chunk;
            shown_.contentBytes += chunk;
            if (done == length) ++shown_.entriesDone;
            if (progress_ != nullptr) progress_->update(shown_);
        }
        return true;
    }

    bool cancelled() const { return cancelled_; }

private:
    // Patches lie in the front of the file, which is copied first and in order, so they are
    // met in order too.
    void applyPatches(std::uint64_t pos, std::uint8_t* bytes, std::size_t length) {
        const std::uint64_t end = pos + length;
        while (nextPatch_ < patches_.size() && patches_[nextPatch_].pos + 8 <= pos) ++nextPatch_;
        for (std::size_t k = nextPatch_; k < patches_.size() && patches_[k].pos < end; ++k) {
            for (std::size_t b = 0; b < 8; ++b) {
                const std::uint64_t at = patches_[k].pos + b;
                if (at >= pos && at < end) bytes[at - pos] = patches_[k].bytes[b];
            }
        }
    }

    const platform::File& from_;
    platform::File& to_;
    std::vector<RecordPatch> patches_;
    std::size_t nextPatch_ = 0;
    const StreamCheck& check_;
    ProgressObserver* progress_;
    WalkProgress shown_;
    bool cancelled_ = false;
    ByteBuffer buffer_;
};

// Writes the whole compacted archive into `to` through `copier`, the disk space reserved first so
// that a full disk fails before the copy starts.
bool writeCompacted(platform::File& to, const CompactPlan& plan, Copier& copier) {
    if (!to.reserve(0, plan.newSize)) return false;
    std::uint64_t bytes = plan.keptSize;
    for (const Extent& extent : plan.extents) bytes += extent.length;
    copier.plan(plan.extents.size() + 1, bytes);
    if (!copier.copy(0, 0, plan.keptSize)) return false;
    for (const Extent& extent : plan.extents) {
        if (!copier.copy(extent.oldPos, extent.newPos, extent.length)) return false;
    }
    return to.setLength(plan.newSize);  // zeros after the last extent, up to the file's alignment
}

// Decoding is the check's cost; two threads share it while this one copies.
unsigned checkThreadCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 2u); }

CompactStatus refuseDamaged(const std::string& archivePath, const EntryProblem& damage, EventSink& events) {
    events.report(CompactDamagedEvent{archivePath, damage});
    return CompactStatus::Refused;
}

CompactStatus reportCompacted(const std::string& archivePath, std::uint64_t oldSize, std::uint64_t newSize,
                              EventSink& events, bool dryRun = false) {
    events.report(CompactSummaryEvent{archivePath, oldSize, newSize, dryRun});
    return CompactStatus::Compacted;
}

// An archive of no entries, or one that would lose more than half its bytes, is more likely
// another file read as an archive (any file with zeros at 0x20 has no entries) than an archive
// that edits left mostly unused: it is refused, with an event, unless forced.
bool refusedAsNoArchive(const std::string& archivePath, const DataBin& dataBin, const CompactPlan& plan,
                        EventSink& events) {
    if (dataBin.entries.empty()) {
        events.report(CompactRefusedEvent{.archivePath = archivePath, .noEntries = true});
        return true;
    }
    const std::uint64_t reclaimed = dataBin.archiveSize - plan.newSize;
    if (plan.newSize < dataBin.archiveSize && reclaimed > dataBin.archiveSize - reclaimed) {
        events.report(CompactRefusedEvent{
            .archivePath = archivePath, .reclaimed = reclaimed, .archiveSize = dataBin.archiveSize});
        return true;
    }
    return false;
}

// Removes the new file after a failure; the archive itself has not been touched.
CompactStatus abandon(const std::string& tempPath, std::optional<platform::File>& temp) {
    if (temp) (void)temp->close();
    (void)platform::removeFile(tempPath);
    return CompactStatus::WriteFailed;
}

// Reports the new file's failure at `step`, removes it and gives the status.
CompactStatus fail(CompactStep step, const std::string& archivePath, const std::string& tempPath,
                   std::optional<platform::File>& temp, EventSink& events) {
    events.report(CompactFailedEvent{tempPath, archivePath, step});
    return abandon(tempPath, temp);
}

// Writes, flushes and puts in place the compacted archive, or removes what it wrote.
CompactStatus rewrite(const std::string& archivePath, platform::File& lock, const DataBin& dataBin,
                      const CompactPlan& plan, ReplaceFile replace, ProgressObserver* progress, EventSink& events) {
    const platform::File& source = lock;
    // The new file goes beside the file itself and replaces it, not a link that names it: the
    // link stays a link. (A link higher up the path leads to the same folder either way.)
    const std::string realPath = pathBehindLink(archivePath);
    const std::string tempPath = compactTempPath(realPath);
    (void)platform::removeFile(tempPath);  // left by a compaction that was cut short
    // It holds the archive's bytes: it is never readable by more users than the archive is, and
    // keeps the archive's owner and mode where the system allows.
    std::optional<platform::File> temp = platform::File::createNewLike(tempPath, source);
    if (!temp) return fail(CompactStep::Create, archivePath, tempPath, temp, events);
    StreamCheck check(dataBin, source, checkThreadCount());
    Copier copier(source, *temp, recordPatches(dataBin, plan), check, progress);
    // The flush waits for the disk while the check's threads may still be decoding.
    const bool written = writeCompacted(*temp, plan, copier) && temp->sync();
    const std::optional<EntryProblem> damage = check.wait();
    if (progress != nullptr) progress->clear();
    if (damage) {
        (void)abandon(tempPath, temp);
        return refuseDamaged(archivePath, *damage, events);
    }
    // The last stop point: the old file is still in place.
    if (copier.cancelled() || cancelRequested(progress)) {
        (void)abandon(tempPath, temp);
        reportCancelled(archivePath, events);
        return CompactStatus::Cancelled;
    }
    if (!written || !temp->close()) return fail(CompactStep::Write, archivePath, tempPath, temp, events);
    // The lock is held through the rename where the system allows it, so that no import can
    // change the old file in between; an import that opened it waits for the lock and then
    // finds the path naming the new file. Windows refuses to replace a file any handle holds,
    // the caller's own included: there an import that opens the old file in between makes the
    // rename fail, and the compaction is given up.
    if (platform::replaceNeedsTargetClosed()) (void)lock.close();
    const bool replaced = replace(tempPath, realPath);
    (void)lock.close();
    if (!replaced) return fail(CompactStep::Replace, archivePath, tempPath, temp, events);
    return reportCompacted(archivePath, dataBin.archiveSize, plan.newSize, events);
}

}  // namespace

std::string compactTempPath(const std::string& archivePath) { return archivePath + ".compact-tmp"; }

CompactStatus compactArchive(const std::string& archivePath, EventSink& events, CompactOptions options) {
    return compactArchive(archivePath, platform::replaceFile, events, options);
}

CompactStatus compactArchive(const std::string& archivePath, ReplaceFile replace, EventSink& events,
                             CompactOptions options) {
    if (!isArchiveFile(archivePath, ArchiveUser::Compaction, events)) return CompactStatus::Refused;
    Opening opening = openForUpdate(archivePath, events);
    if (!opening) {
        const OpenVerdict verdict = reportOpenFailure(WritingCommand::Compact, opening.failure(), archivePath, events);
        return verdict == OpenVerdict::Refused ? CompactStatus::Refused : CompactStatus::WriteFailed;
    }
    platform::File& lock = opening->file;
    const platform::File& source = lock;
    const DataBin& dataBin = opening->dataBin;
    if (const std::optional<EntryProblem> damage = findDamagedBounds(dataBin))
        return refuseDamaged(archivePath, *damage, events);
    const CompactPlan plan = planCompaction(dataBin);
    if (!options.force && refusedAsNoArchive(archivePath, dataBin, plan, events)) return CompactStatus::Refused;
    if (options.dryRun || plan.changesNothing(dataBin.archiveSize)) {
        if (const std::optional<EntryProblem> damage = StreamCheck(dataBin, source, checkThreadCount()).wait()) {
            return refuseDamaged(archivePath, *damage, events);
        }
        const std::uint64_t newSize = options.dryRun ? plan.newSize : dataBin.archiveSize;
        return reportCompacted(archivePath, dataBin.archiveSize, newSize, events, options.dryRun);
    }
    return rewrite(archivePath, lock, dataBin, plan, replace, options.progress, events);
}

}  // namespace databin
