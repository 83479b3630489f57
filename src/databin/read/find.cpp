// Finding needles in entries: a sink that searches each entry where it is read, on a worker or
// piece by piece as the walk hands it over, and the text and JSON reports.
#include "databin/read/find.h"

#include <any>
#include <cinttypes>
#include <cstdio>

#include "databin/base/printable.h"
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

std::string foundLine(const FoundEntry& found) {
    char counts[96];
    std::snprintf(counts, sizeof counts, ", %" PRIu64 " match%s, the first at 0x%" PRIX64, found.matchCount,
                  found.matchCount == 1 ? "" : "es", found.firstMatch);
    return "Entry " + std::to_string(found.entryNumber) + ": " + printable(found.name) + ", " + printable(found.kind) +
           counts;
}

std::string searchedLine(const FindTotals& totals) {
    char line[128];
    std::snprintf(line, sizeof line, "Searched %" PRIu64 " entries: %" PRIu64 " matched, %" PRIu64 " bytes searched",
                  totals.entriesSearched, totals.entriesMatched, totals.bytesSearched);
    return line;
}

FindTotals findInEntries(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                         const FindRequest& request, const FindReport& report, ProgressObserver* progress,
                         unsigned threadCount) {
    FindSink sink(request, report);
    walkEntries(dataBin, archive, selection, ContentDepth::Whole, sink, progress, threadCount);
    return sink.totals();
}

FindOutcome findInArchive(const std::string& archivePath, const EntrySelection& selection, const FindRequest& request,
                          FindFormat format, EventSink& events, ProgressObserver* progress, unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath, events);
    if (!archive) return FindOutcome::Unreadable;
    FindJsonWriter json([progress](std::string_view text) {
        if (progress != nullptr) progress->clear();
        std::fwrite(text.data(), 1, text.size(), stdout);
    });
    FindReport report;
    if (format == FindFormat::Text) {
        report.problem = [&](const EntryProblem& problem) {
            if (progress != nullptr) progress->clear();
            events.report(EntryFaultEvent{problem});
        };
        report.found = [&](const FoundEntry& entry) {
            if (progress != nullptr) progress->clear();
            std::printf("%s\n", foundLine(entry).c_str());
        };
    } else {
        json.begin(request);
        report.problem = [&json](const EntryProblem& problem) { json.problem(problem); };
        report.found = [&json](const FoundEntry& entry) { json.found(entry); };
    }
    const FindTotals totals =
        findInEntries(archive->dataBin, archive->file, selection, request, report, progress, threadCount);
    if (progress != nullptr) progress->clear();
    if (format == FindFormat::Text) {
        std::printf("%s\n", searchedLine(totals).c_str());
    } else {
        json.end(totals);
    }
    return totals.entriesMatched > 0 ? FindOutcome::Matched : FindOutcome::NothingMatched;
}

}  // namespace databin
