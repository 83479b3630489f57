// The walk over the selected entries: per entry, read and decode, then name and commit in order.
#include "databin/entry_walk.h"

#include <algorithm>

#include "databin/entry_reader.h"
#include "databin/output_name.h"

namespace databin {
namespace {

// Counts only bytes that lie inside the file, so a record claiming more than the archive holds
// does not inflate the progress total.
std::uint64_t storedInFile(const DataBin& dataBin, const DataBinHeader& header, const DataBinEntry& entry) {
    const std::uint64_t dataPos = dataPosFor(header, entry);
    const std::uint64_t available = dataPos < dataBin.archiveSize ? dataBin.archiveSize - dataPos : 0;
    return std::min<std::uint64_t>(entry.storedSize, available);
}

// With patterns every entry is planned, since its name must be known before it can be matched.
bool isPlanned(const EntrySelection& selection, std::uint32_t entryNumber) {
    return selection.hasPatterns() || selection.selectsNumber(entryNumber);
}

// Uses the same isPlanned() and storedInFile() as the walk, so that the done counts end exactly at
// these totals.
WalkProgress plan(const DataBin& dataBin, const EntrySelection& selection) {
    WalkProgress progress;
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        if (!isPlanned(selection, i)) continue;
        ++progress.entryCount;
        progress.storedTotal += storedInFile(dataBin, header, dataBin.entries[i]);
    }
    return progress;
}

}  // namespace

void walkEntries(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                 ContentDepth depth, EntrySink& sink, ProgressObserver* progress) {
    EntryReader reader(dataBin, archive);
    OutputNamer namer("");
    // The totals cost a pass over the index, so they are worked out only when someone watches.
    WalkProgress done = progress != nullptr ? plan(dataBin, selection) : WalkProgress{};
    const DataBinHeader header = dataBin.header();
    const auto entryCount = static_cast<std::uint32_t>(dataBin.entries.size());
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        // With entry 8 alone selected, entry 7 has its prefix read and is named but not committed,
        // and entries 0 to 6 are passed without a read.
        if (!isPlanned(selection, i)) {
            // Only a companion's name depends on the entry before it.
            if (selection.selectsNumber(std::uint64_t{i} + 1)) {
                (void)namer.nameFor(i, reader.readPrefix(i).content);
            } else {
                namer.skip();
            }
            continue;
        }
        const bool byNumber = selection.selectsNumber(i);
        const bool whole = depth == ContentDepth::Whole;
        // An entry that a pattern may select is named from its prefix before it is read whole.
        EntryRead read = byNumber && whole ? reader.read(i) : reader.readPrefix(i);
        const std::string& name = namer.nameFor(i, read.content);
        const bool selected = byNumber || selection.selectsName(name);
        // This read ends the prefix's view, which has served its purpose once the name is known.
        if (selected && !byNumber && whole) read = reader.read(i);
        if (selected) {
            // The content is a view into the reader's buffer, valid until its next read, so the
            // sink must use or copy it during the call.
            sink.commit(WalkedEntry{i, dataBin.entries[i], name, read.content, recordProblem(dataBin, i), read.problem});
            done.contentBytes += read.content.size();
        }
        if (progress != nullptr) {
            // Entries that were named but not selected count as well, because plan() counted them:
            // if a pattern matches 2 of 10 entries, this still ends at 10, while contentBytes
            // covers just the 2.
            ++done.entriesDone;
            done.storedDone += storedInFile(dataBin, header, dataBin.entries[i]);
            progress->update(done);
        }
    }
}

}  // namespace databin
