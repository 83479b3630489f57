// Finding needles in entries: a sink that searches each entry where it is read, on a worker or
// piece by piece as the walk hands it over, and the search of an archive reported as events.
#include "databin/read/find.h"

#include <any>

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/read/needle_search.h"

namespace databin {
namespace {

class FindSink : public EntrySink {
public:
    FindSink(const FindRequest& request, const FindReport& report)
        : search_(request.needles, request.ignoreCase), report_(report) {}

    // A worker searches an entry it read whole; the committing thread searches the rest as they come.
    std::any examine(ByteView content) const override { return search_.matchesIn(content); }

    void commit(const WalkedEntry& walked) override {
        if (walked.contentOffset == 0) {
            search_.reset();
            prefix_.clear();
        }
        // The kind is told from the first bytes, which may come in more than one piece.
        const std::size_t wanted = kKindPrefixSize - std::min(prefix_.size(), kKindPrefixSize);
        const ByteView head = walked.content.first(std::min(wanted, walked.content.size()));
        prefix_.insert(prefix_.end(), head.begin(), head.end());
        if (walked.examined == nullptr) search_.feed(walked.content);
        totals_.bytesSearched += walked.content.size();
        if (walked.lastPiece) {
            finish(walked, walked.examined != nullptr ? std::any_cast<const NeedleMatches&>(*walked.examined)
                                                      : search_.fedMatches());
        }
    }

    const FindTotals& totals() const { return totals_; }

private:
    void finish(const WalkedEntry& walked, const NeedleMatches& matches) {
        ++totals_.entriesSearched;
        if (walked.recordProblem || walked.readProblem) ++totals_.entriesDamaged;
        if (walked.recordProblem) report_.problem(*walked.recordProblem);
        if (walked.readProblem) report_.problem(*walked.readProblem);
        if (matches.count == 0) return;
        ++totals_.entriesMatched;
        report_.found(FoundEntry{walked.entryNumber, walked.name, entryKind(prefix_, namesCompanion(walked.name)),
                                 matches.count, *matches.first});
    }

    NeedleSearch search_;
    const FindReport& report_;
    std::vector<std::uint8_t> prefix_;
    FindTotals totals_;
};

}  // namespace

FindTotals findInEntries(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                         const FindRequest& request, const FindReport& report, ProgressObserver* progress,
                         unsigned threadCount) {
    FindSink sink(request, report);
    walkEntries(dataBin, archive, selection, ContentDepth::Whole, sink, progress, threadCount);
    return sink.totals();
}

FindOutcome findInArchive(const std::string& archivePath, const EntrySelection& selection, const FindRequest& request,
                          EventSink& events, ProgressObserver* progress, unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath, events);
    if (!archive) return FindOutcome::Unreadable;
    events.report(SearchBeginEvent{request.needles, request.ignoreCase});
    FindReport report;
    report.problem = [&events](const EntryProblem& problem) { events.report(EntryFaultEvent{problem}); };
    report.found = [&events](const FoundEntry& entry) {
        events.report(EntryFoundEvent{entry.entryNumber, entry.name, entry.kind, entry.matchCount, entry.firstMatch});
    };
    const FindTotals totals =
        findInEntries(archive->dataBin, archive->file, selection, request, report, progress, threadCount);
    if (progress != nullptr) progress->clear();
    events.report(
        SearchSummaryEvent{totals.entriesSearched, totals.entriesMatched, totals.bytesSearched, totals.entriesDamaged});
    return totals.entriesMatched > 0 ? FindOutcome::Matched : FindOutcome::NothingMatched;
}

}  // namespace databin
