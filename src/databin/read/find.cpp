// Finding needles in entries: a sink that searches each entry where it is read, on a worker or
// piece by piece as the walk hands it over, and the text and JSON reports.
#include "databin/read/find.h"

#include <any>
#include <cinttypes>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/format/printable.h"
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

std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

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
                          FindFormat format, ProgressObserver* progress, unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath);
    if (!archive) return FindOutcome::Unreadable;
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    FindReport report;
    if (format == FindFormat::Text) {
        report.problem = [&](const EntryProblem& problem) {
            if (progress != nullptr) progress->clear();
            printProblem(problem);
        };
        report.found = [&](const FoundEntry& entry) {
            if (progress != nullptr) progress->clear();
            std::printf("%s\n", foundLine(entry).c_str());
        };
    } else {
        report.problem = [&](const EntryProblem& problem) {
            problems.push_back({{"entry", problem.entryNumber},
                                {"fault", faultKey(problem.fault)},
                                {"message", describeProblem(problem)}});
        };
        report.found = [&](const FoundEntry& entry) {
            found.push_back({{"entry", entry.entryNumber},
                             {"name", printableAscii(entry.name)},
                             {"kind", printableAscii(entry.kind)},
                             {"matches", entry.matchCount},
                             {"firstMatch", entry.firstMatch}});
        };
    }
    const FindTotals totals =
        findInEntries(archive->dataBin, archive->file, selection, request, report, progress, threadCount);
    if (progress != nullptr) progress->clear();
    if (format == FindFormat::Text) {
        std::printf("%s\n", searchedLine(totals).c_str());
    } else {
        nlohmann::ordered_json needles = nlohmann::ordered_json::array();
        for (const std::string& needle : request.needles) needles.push_back(hexOf(needle));
        const nlohmann::ordered_json document = {
            {"needles", std::move(needles)},
            {"ignoreCase", request.ignoreCase},
            {"entries", std::move(found)},
            {"problems", std::move(problems)},
            {"summary",
             {{"entriesSearched", totals.entriesSearched},
              {"entriesMatched", totals.entriesMatched},
              {"bytesSearched", totals.bytesSearched},
              {"entriesDamaged", totals.entriesDamaged}}},
        };
        const std::string text = document.dump(2) + "\n";  // ASCII only
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return totals.entriesMatched > 0 ? FindOutcome::Matched : FindOutcome::NothingMatched;
}

}  // namespace databin
