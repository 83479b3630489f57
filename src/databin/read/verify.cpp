// Verifying an archive: the walk with a sink that only reports and counts.
#include "databin/read/verify.h"

#include <cstdio>

namespace databin {
namespace {

class VerifySink : public EntrySink {
public:
    explicit VerifySink(ProgressObserver* progress) : progress_(progress) {}

    void commit(const WalkedEntry& walked) override {
        decoded_ += walked.content.size();
        if (!walked.lastPiece) return;
        ++checked_;
        if (!walked.recordProblem && !walked.readProblem) return;
        ++damaged_;
        if (progress_ != nullptr) progress_->clear();
        if (walked.recordProblem) printProblem(*walked.recordProblem);
        if (walked.readProblem) printProblem(*walked.readProblem);
    }

    std::uint64_t checked_ = 0;
    std::uint64_t damaged_ = 0;
    std::uint64_t decoded_ = 0;

private:
    ProgressObserver* progress_;
};

}  // namespace

ReadOutcome verifyArchive(const std::string& archivePath, ProgressObserver* progress, unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath);
    if (!archive) return ReadOutcome::Unreadable;
    VerifySink sink(progress);
    walkEntries(archive->dataBin, archive->file, EntrySelection::all(), ContentDepth::Whole, sink, progress,
                threadCount);
    if (progress != nullptr) progress->clear();
    std::printf("Checked %llu entries: %llu damaged, %llu bytes decoded\n",
                static_cast<unsigned long long>(sink.checked_), static_cast<unsigned long long>(sink.damaged_),
                static_cast<unsigned long long>(sink.decoded_));
    return sink.damaged_ == 0 ? ReadOutcome::Sound : ReadOutcome::Damaged;
}

}  // namespace databin
