// Listing an archive: the walk over every entry's first bytes, reported entry by entry.
#include "databin/read/list.h"

#include <algorithm>
#include <array>
#include <map>

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/read/archive_space.h"
#include "databin/read/entry_walk.h"

namespace databin {
namespace {

// Reports each walked entry with its facts, and counts each kind so far.
class ListSink : public EntrySink {
public:
    // Keeps references to the archive and the event sink, so both must outlive it, while the
    // header is copied once here and serves every data position worked out below.
    ListSink(const DataBin& dataBin, EventSink& events)
        : dataBin_(dataBin), header_(dataBin.header()), events_(events) {}

    // The walk hands over each entry with its first bytes. The facts go out as one event, and the
    // totals are kept for the summary that listEntries() reports after the walk.
    void commit(const WalkedEntry& walked) override {
        if (!walked.lastPiece) return;  // a list reads only the first bytes: one piece
        // Two slots are enough, one for the record's problem and one for the read's, in that
        // order. The event only points into this local array, so a sink that wants the problems
        // later has to copy them before report() returns.
        std::array<EntryProblem, 2> problems;
        std::size_t problemCount = 0;
        if (walked.recordProblem) problems[problemCount++] = *walked.recordProblem;
        if (walked.readProblem) problems[problemCount++] = *walked.readProblem;
        const std::string kind = entryKind(walked.content, namesCompanion(walked.name));
        // The size the record gives, not the number of bytes read: an entry of 5,000 bytes adds
        // 5,000 to the totals though only its start was looked at.
        const std::uint32_t size = walked.entry.size;
        events_.report(EntryListedEvent{walked.entryNumber, walked.name, kind, size, walked.entry.storedSize,
                                        walked.entry.isCompressed(), dataPosFor(header_, walked.entry),
                                        dataBin_.recordPositions[walked.entryNumber],
                                        std::span<const EntryProblem>(problems.data(), problemCount)});
        contentBytes_ += size;
        // Once set it stays set, so one faulty entry marks the whole list as damaged.
        damaged_ = damaged_ || problemCount > 0;
        auto count = byKind_.find(kind);
        // The first entry of a kind starts its count at zero, and the two lines below then add to
        // it as they do for later ones.
        if (count == byKind_.end()) count = byKind_.emplace(kind, KindCount{kind, 0, 0}).first;
        ++count->second.entries;
        count->second.contentBytes += size;
    }

    std::uint64_t contentBytes() const { return contentBytes_; }
    bool damaged() const { return damaged_; }

    // Most entries first, then by kind.
    std::vector<KindCount> kinds() const {
        std::vector<KindCount> kinds;
        kinds.reserve(byKind_.size());
        for (const auto& [kind, count] : byKind_) kinds.push_back(count);
        // The map yields kinds in name order and the stable sort keeps that order among equals:
        // dds 5, txt 9, wav 5 becomes txt, dds, wav. A plain sort could swap dds and wav.
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const KindCount& a, const KindCount& b) { return a.entries > b.entries; });
        return kinds;
    }

private:
    const DataBin& dataBin_;
    const DataBinHeader header_;
    EventSink& events_;
    std::uint64_t contentBytes_ = 0;
    bool damaged_ = false;
    std::map<std::string, KindCount> byKind_;
};

// Reports the list of an open archive; true when an entry is damaged.
bool listEntries(const OpenArchive& archive, EventSink& events, unsigned threadCount) {
    const DataBin& dataBin = archive.dataBin;
    const DataBinHeader header = dataBin.header();
    events.report(ListBeginEvent{dataBin.archiveSize, header.tableBase, header.dataBase, header.fileCount});
    ListSink sink(dataBin, events);
    // The walk has to end before the sink is asked for its kinds and totals, which are complete
    // only then.
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink, nullptr, threadCount);
    const std::vector<KindCount> kinds = sink.kinds();
    events.report(ListSummaryEvent{dataBin.entries.size(), sink.contentBytes(), dataBin.archiveSize,
                                   unusedBytes(dataBin), kinds});
    return sink.damaged();
}

// Keeps each entry's facts and the totals.
class ListingCollector : public EventSink {
public:
    // Fills the caller's listing in place, so that listing must outlive the collector.
    explicit ListingCollector(Listing& listing) : listing_(listing) {}

    // The begin event is passed over, since makeListing() takes the archive size and header from
    // the archive itself.
    void report(const Event& event) override {
        if (const auto* entry = std::get_if<EntryListedEvent>(&event)) {
            // Name, kind and problems are copied into storage of their own, because the event's
            // problems lie in an array that is gone once ListSink::commit() returns.
            listing_.entries.push_back({entry->entryNumber,
                                        std::string(entry->name),
                                        std::string(entry->kind),
                                        entry->size,
                                        entry->storedSize,
                                        entry->compressed,
                                        entry->dataPos,
                                        entry->recordPos,
                                        {entry->problems.begin(), entry->problems.end()}});
        } else if (const auto* summary = std::get_if<ListSummaryEvent>(&event)) {
            listing_.contentBytes = summary->contentBytes;
            listing_.unusedBytes = summary->unusedBytes;
            listing_.kinds.assign(summary->kinds.begin(), summary->kinds.end());
        }
    }

private:
    Listing& listing_;
};

}  // namespace

// Runs the same walk as listArchive() with a collector in place of the caller's sink, so both give
// the same facts. The damage result is dropped, as each entry keeps its own problems.
Listing makeListing(const OpenArchive& archive, unsigned threadCount) {
    Listing listing;
    listing.archiveSize = archive.dataBin.archiveSize;
    listing.header = archive.dataBin.header();
    listing.entries.reserve(archive.dataBin.entries.size());
    ListingCollector collector(listing);
    (void)listEntries(archive, collector, threadCount);
    return listing;
}

// Replays the events from the kept facts in the order listEntries() reports them, without reading
// the archive again. The events may point into the listing, which must stay unchanged until this
// returns.
void reportListing(const Listing& listing, EventSink& events) {
    const DataBinHeader& header = listing.header;
    events.report(ListBeginEvent{listing.archiveSize, header.tableBase, header.dataBase, header.fileCount});
    for (const ListedEntry& listed : listing.entries) {
        events.report(EntryListedEvent{listed.entryNumber, listed.name, listed.kind, listed.size, listed.storedSize,
                                       listed.compressed, listed.dataPos, listed.recordPos, listed.problems});
    }
    events.report(ListSummaryEvent{listing.entries.size(), listing.contentBytes, listing.archiveSize,
                                   listing.unusedBytes, listing.kinds});
}

ReadOutcome listArchive(const std::string& archivePath, EventSink& events, unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath, events);
    // Without an archive no ListBeginEvent is sent, so a begin is always followed by the entries
    // and a summary.
    if (!archive) return ReadOutcome::Unreadable;
    return listEntries(*archive, events, threadCount) ? ReadOutcome::Damaged : ReadOutcome::Sound;
}

}  // namespace databin
