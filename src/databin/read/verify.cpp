// Verifying an archive: the walk with a sink that only reports and counts.
#include "databin/read/verify.h"

namespace databin {
namespace {

class VerifySink : public EntrySink {
public:
    VerifySink(EventSink& events, ProgressObserver* progress) : events_(events), progress_(progress) {}

    // An entry may come in several pieces; the counts of entries and the fault reports wait for
    // the last one.
    void commit(const WalkedEntry& walked) override {
        // Added before the early return, so pieces of 4 and 3 bytes give 7, and a damaged entry's
        // bytes count too.
        decoded_ += walked.content.size();
        if (!walked.lastPiece) return;
        ++checked_;
        if (!walked.recordProblem && !walked.readProblem) return;
        // Counted once per entry: one with both problems adds 1 here but reports two faults.
        ++damaged_;
        if (progress_ != nullptr) progress_->clear();
        if (walked.recordProblem) events_.report(EntryFaultEvent{*walked.recordProblem});
        if (walked.readProblem) events_.report(EntryFaultEvent{*walked.readProblem});
    }

    std::uint64_t checked_ = 0;
    std::uint64_t damaged_ = 0;
    std::uint64_t decoded_ = 0;

private:
    EventSink& events_;
    ProgressObserver* progress_;
};

}  // namespace

ReadOutcome verifyArchive(const std::string& archivePath, EventSink& events, ProgressObserver* progress,
                          unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath, events);
    // openArchive has already reported why, so nothing is added here and no summary follows.
    if (!archive) return ReadOutcome::Unreadable;
    VerifySink sink(events, progress);
    walkEntries(archive->dataBin, archive->file, EntrySelection::all(), ContentDepth::Whole, sink, progress,
                threadCount);
    if (progress != nullptr) progress->clear();
    events.report(VerifySummaryEvent{sink.checked_, sink.damaged_, sink.decoded_});
    // The sink's count alone decides the outcome, so a single damaged entry is enough for Damaged.
    return sink.damaged_ == 0 ? ReadOutcome::Sound : ReadOutcome::Damaged;
}

}  // namespace databin
