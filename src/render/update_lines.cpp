// The writing commands' lines: the import's are the ones it has always printed, its paths as
// typed; the newer commands escape every name.
#include "render/update_lines.h"

#include <cinttypes>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "render/line_format.h"

namespace render {
namespace {

// With `asTyped` the bytes go out unchanged; otherwise they pass through databin::printable. The
// result is an owned string, so callers can take a terminated c_str() from it even though `path`
// is a view.
std::string shown(std::string_view path, bool asTyped) {
    return asTyped ? std::string(path) : databin::printable(path);
}

// Returns a temporary. Taking its c_str() inside a format call is sound because the temporary
// lives until the end of that full expression; storing the pointer for a later statement would
// leave it dangling.
std::string escaped(std::string_view text) { return databin::printable(text); }

}  // namespace

std::string UpdateLines::operator()(const databin::DestFileIdTooBigEvent& event) const {
    return format("ERROR!! destFileId %" PRIu32 " is too big.\n", event.destFileId);
}

std::string UpdateLines::operator()(const databin::ImportSizeEvent& event) const {
    return format("Info: dat size = %" PRIu32 "\n", event.rawSize);
}

std::string UpdateLines::operator()(const databin::ImportResultEvent& event) const {
    return event.done ? "\nSuccess!!\n\n" : "\nFailed!!\n\n";
}

// The std::string copy gives %s a terminated string and leaves the path unescaped, unlike the
// lines that go through escaped().
std::string UpdateLines::operator()(const databin::ImportUndoFailedEvent& event) const {
    return format("ERROR!! Undoing the failed update of %s failed too; the next command rolls it back.\n",
                  std::string(event.archivePath).c_str());
}

// The path is escaped or left as typed by the event's own flag, so one overload serves both kinds
// of command. Each failure returns its own line; the switch has no default, which lets a
// compiler's switch warnings point out an enumerator added later.
std::string UpdateLines::operator()(const databin::NewFileFailedEvent& event) const {
    const std::string path = shown(event.path, event.asTyped);
    switch (event.failure) {
        case databin::CompressFailure::None:
            break;
        case databin::CompressFailure::CantOpen:
            return format("ERROR!! Can't open the data file to read: %s\n", path.c_str());
        case databin::CompressFailure::CantRead:
            return format("ERROR!! Can't read the data file: %s\n", path.c_str());
        case databin::CompressFailure::TooBig:
            return format("ERROR!! The data file %s is 4 GiB or larger, more than an entry can hold.\n", path.c_str());
        case databin::CompressFailure::NoMemory:
            return format("ERROR!! Not enough memory to compress the data file %s\n", path.c_str());
        case databin::CompressFailure::Zlib:
            return format("ERROR!! Compress data error! %s\n", path.c_str());
    }
    // Reached for CompressFailure::None: nothing failed, so the text is empty and not even a
    // newline comes out.
    return {};
}

// The text states as a fact that the archive is unchanged, so this event fits only a cancel that
// left no edit behind.
std::string UpdateLines::operator()(const databin::CancelledEvent& event) const {
    return format("Cancelled; %s is unchanged.\n", escaped(event.archivePath).c_str());
}

std::string UpdateLines::operator()(const databin::ArchiveNotWritableEvent& event) const {
    return format("ERROR!! Open databin file %s for writing failed.\n", shown(event.path, event.asTyped).c_str());
}

std::string UpdateLines::operator()(const databin::ArchiveHeldElsewhereEvent& /*event*/) const {
    return "ERROR!! Another program, such as the game, has it open; close that program and try again.\n";
}

// Both names are escaped while the archive path is copied raw, so the three %s values do not get
// the same treatment; keep that when changing the arguments.
std::string UpdateLines::operator()(const databin::FolderMismatchEvent& event) const {
    // The archive as typed: this line has always shown it so.
    return format("ERROR!! %s does not fit entry %" PRIu32
                  " of %s, which the archive names %s: "
                  "is the folder made for another archive? Nothing is changed; --force puts it back anyway.\n",
                  escaped(event.fileName).c_str(), event.entryNumber, std::string(event.archivePath).c_str(),
                  escaped(event.entryName).c_str());
}

std::string UpdateLines::operator()(const databin::FolderUnreadableEvent& event) const {
    return format("ERROR!! Can't read the folder %s\n", escaped(event.dir).c_str());
}

std::string UpdateLines::operator()(const databin::FileSkippedEvent& event) const {
    const std::string name = escaped(event.name);
    switch (event.reason) {
        case databin::SkipReason::Link:
            return format("Skipped %s: a link, not followed.\n", name.c_str());
        case databin::SkipReason::NotRegular:
            return format("Skipped %s: not a regular file.\n", name.c_str());
        // Leaves the switch for the return below it, whose wording therefore also covers a reason
        // value that has no case here.
        case databin::SkipReason::NotAName:
            break;
        // The entry number is printed as 64 bits here, while the other events in this file print
        // theirs with PRIu32. The macro has to match the width of the field, or the variadic call
        // reads the wrong argument size.
        case databin::SkipReason::NoSuchEntry:
            return format("Skipped %s: the archive has no entry %" PRIu64 ".\n", name.c_str(), event.entryNumber);
    }
    return format("Skipped %s: not an entry's name.\n", name.c_str());
}

std::string UpdateLines::operator()(const databin::EntryNamedTwiceEvent& event) const {
    return format("ERROR!! %s and %s both name entry %" PRIu32 ".\n", escaped(event.firstName).c_str(),
                  escaped(event.secondName).c_str(), event.entryNumber);
}

std::string UpdateLines::operator()(const databin::RecordPastEndForFileEvent& event) const {
    return format("ERROR!! Entry %" PRIu32 ": its record runs past the end of the file; %s cannot replace it.\n",
                  event.entryNumber, escaped(event.name).c_str());
}

// A dry run changes only the verb. A rawSize of 1000 with a storedSize of 400 for entry 7 reads
// "Replaced entry 7 with NAME: 1000 bytes (400 stored).", or "Would replace entry 7 ..." when
// nothing is written.
std::string UpdateLines::operator()(const databin::EntryReplacedEvent& event) const {
    return format("%s entry %" PRIu32 " with %s: %" PRIu32 " bytes (%" PRIu32 " stored).\n",
                  event.dryRun ? "Would replace" : "Replaced", event.entryNumber, escaped(event.name).c_str(),
                  event.rawSize, event.storedSize);
}

std::string UpdateLines::operator()(const databin::EntryUnchangedEvent& /*event*/) const {
    return {};  // counted in the summary alone
}

// One file replaced and one left alone in a dry run gives "Would replace 1, unchanged 1, skipped
// 0."
std::string UpdateLines::operator()(const databin::ImportDirSummaryEvent& event) const {
    return format("%s %" PRIu64 ", unchanged %" PRIu64 ", skipped %" PRIu64 ".\n",
                  event.dryRun ? "Would replace" : "Replaced", event.replaced, event.unchanged, event.skipped);
}

std::string UpdateLines::operator()(const databin::ArchiveWriteFailedEvent& event) const {
    const std::string path = escaped(event.archivePath);
    // The promise that the archive is unchanged holds only when the undo worked, so a failed undo
    // has to be told apart first and points to the rollback by the next command instead.
    if (event.undoFailed) {
        return format("ERROR!! Writing %s failed, and so did undoing it; the next command rolls it back.\n",
                      path.c_str());
    }
    return format("ERROR!! Writing %s failed; it is unchanged.\n", path.c_str());
}

std::string UpdateLines::operator()(const databin::BackupDamagedEvent& event) const {
    return format("ERROR!! A backup cannot hold entry %" PRIu32
                  " as it is, so nothing is changed; --force backs up what can be read.\n",
                  event.entryNumber);
}

std::string UpdateLines::operator()(const databin::BackupNameTakenEvent& event) const {
    return format("ERROR!! The backup folder %s already holds %s; nothing is changed.\n",
                  escaped(event.backupDir).c_str(), escaped(event.name).c_str());
}

// The step picks the pattern, and a single format call at the end fills it. Every pattern must
// therefore take exactly two %s, the backup path first and the archive second; a pattern with
// another order or count would print wrongly or read a missing argument.
std::string UpdateLines::operator()(const databin::BackupFailedEvent& event) const {
    // The starting pattern serves every step other than the two tested below.
    const char* pattern = "ERROR!! Can't write the backup file %s; %s is unchanged.\n";
    if (event.step == databin::BackupStep::CreateFolder) {
        pattern = "ERROR!! Can't create the backup folder %s; %s is unchanged.\n";
    } else if (event.step == databin::BackupStep::WriteFolder) {
        pattern = "ERROR!! Can't write the backup folder %s; %s is unchanged.\n";
    }
    return format(pattern, escaped(event.path).c_str(), escaped(event.archivePath).c_str());
}

// The entry number comes from the problem itself, the same object that describeProblem puts into
// words, so the number and the description cannot disagree.
std::string UpdateLines::operator()(const databin::CompactDamagedEvent& event) const {
    return format("ERROR!! Damaged databin file %s, not compacted: entry %" PRIu32 ": %s\n",
                  escaped(event.archivePath).c_str(), event.problem.entryNumber,
                  databin::describeProblem(event.problem).c_str());
}

std::string UpdateLines::operator()(const databin::CompactRefusedEvent& event) const {
    const std::string path = escaped(event.archivePath);
    // Tested first because an archive without entries gets its own reason, whatever the sizes in
    // the event are.
    if (event.noEntries) {
        return format("ERROR!! %s has no entries; not compacted (--force compacts it anyway).\n", path.c_str());
    }
    // "More than half" is fixed text and is not computed here. It has to agree with the threshold
    // used where the event is raised; 700 of 1000 bytes fits the wording.
    return format("ERROR!! Compacting %s would remove %" PRIu64 " of its %" PRIu64
                  " bytes, more than half; not compacted (--force compacts it anyway).\n",
                  path.c_str(), event.reclaimed, event.archiveSize);
}

std::string UpdateLines::operator()(const databin::CompactFailedEvent& event) const {
    const std::string temp = escaped(event.tempPath);
    const std::string archive = escaped(event.archivePath);
    // Write leaves the switch for the last return, so that line is also the fallback for an
    // unlisted step. In each outcome the archive is reported as left as it was.
    switch (event.step) {
        case databin::CompactStep::Create:
            return format("ERROR!! Can't create %s; %s is left as it was.\n", temp.c_str(), archive.c_str());
        case databin::CompactStep::Write:
            break;
        case databin::CompactStep::Replace:
            return format("ERROR!! Can't put %s in the place of %s; %s is left as it was.\n", temp.c_str(),
                          archive.c_str(), archive.c_str());
    }
    return format("ERROR!! Can't write %s; %s is left as it was.\n", temp.c_str(), archive.c_str());
}

// The bytes reclaimed are a difference of unsigned sizes, so newSize must not exceed oldSize.
// Going from 1000 to 400 prints "600 bytes reclaimed, 400 bytes now".
std::string UpdateLines::operator()(const databin::CompactSummaryEvent& event) const {
    return format("%s %s: %" PRIu64 " bytes reclaimed, %" PRIu64 " bytes now.\n",
                  event.dryRun ? "Would compact" : "Compacted", escaped(event.archivePath).c_str(),
                  event.oldSize - event.newSize, event.newSize);
}

}  // namespace render
