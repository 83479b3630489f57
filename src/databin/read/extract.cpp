// Extracting selected entries into a folder.
#include "databin/read/extract.h"

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/read/output_file.h"
#include "databin/store/folder_path.h"

namespace databin {
namespace {

// Reports each entry's problems and writes its file into the folder, which it creates before
// the first file unless it is there already.
class ExtractSink : public EntrySink {
public:
    // `archiveId` is the archive being read, never written over.
    ExtractSink(const std::string& outDir, ExtractNaming naming, bool outDirMade,
                std::optional<platform::FileId> archiveId, EventSink& events, ProgressObserver* progress)
        : outDir_(outDir),
          naming_(naming),
          outDirMade_(outDirMade),
          events_(events),
          progress_(progress),
          file_({archiveId}) {}

    void commit(const WalkedEntry& walked) override {
        if (!outDirMade_ && !outDirFailed_) {
            if (progress_ != nullptr) progress_->clear();
            outDirMade_ = makeOutputFolder(outDir_, events_);
            outDirFailed_ = !outDirMade_;
        }
        if (outDirFailed_) return;        // nothing more is written, nor reported
        if (walked.contentOffset == 0) {  // the entry's first piece
            path_ = joinPath(outDir_, nameOf(walked));
            (void)file_.open(path_);  // a failure shows in finish()
        }
        (void)file_.append(walked.content);
        if (!walked.lastPiece) return;
        if (walked.recordProblem || walked.readProblem) {
            if (progress_ != nullptr) progress_->clear();
            if (walked.recordProblem) events_.report(EntryFaultEvent{*walked.recordProblem});
            if (walked.readProblem) events_.report(EntryFaultEvent{*walked.readProblem});
            damaged_ = true;
        }
        if (progress_ != nullptr) progress_->clear();  // a write failure prints a line too
        if (file_.finish(walked.entryNumber)) {
            ++written_;
            events_.report(EntryWrittenEvent{walked.entryNumber, path_});
        } else {
            events_.report(OutputFileFailedEvent{walked.entryNumber, path_, file_.isArchive()});
            damaged_ = true;
        }
    }

    // Reports the files whose close failed; they were counted as written.
    void settle() {
        const std::size_t failed = settleOutputFiles(file_, events_);
        written_ -= failed;
        damaged_ = damaged_ || failed != 0;
    }

    std::uint64_t written() const { return written_; }
    bool damaged() const { return damaged_; }
    bool outDirFailed() const { return outDirFailed_; }
    bool outDirMade() const { return outDirMade_; }

private:
    // The unpack's name, or by kind NNNN.EXT when the first piece shows a kind with an extension.
    std::string nameOf(const WalkedEntry& walked) const {
        if (naming_ != ExtractNaming::ByKind) return walked.name;
        const std::string kind = entryKind(walked.content, namesCompanion(walked.name));
        const std::string_view extension = kindExtension(kind);
        return extension.empty() ? walked.name : kindOutputName(walked.entryNumber, extension);
    }

    const std::string& outDir_;
    const ExtractNaming naming_;
    bool outDirMade_;
    bool outDirFailed_ = false;
    EventSink& events_;
    ProgressObserver* progress_;
    std::string path_;  // of the entry being written
    OutputFile file_;
    std::uint64_t written_ = 0;
    bool damaged_ = false;
};

}  // namespace

ReadOutcome extractEntries(const std::string& archivePath, const std::string& outDir, const EntrySelection& selection,
                           EventSink& events, ProgressObserver* progress, unsigned threadCount, ExtractNaming naming) {
    std::optional<OpenArchive> archive = openArchive(archivePath, events);
    if (!archive) return ReadOutcome::Unreadable;
    // Every entry makes the folder whatever the archive holds, as the unpack makes _outData/;
    // selectors make it only once they pick an entry.
    const bool everyEntry = selection.selectsAll();
    if (everyEntry && !makeOutputFolder(outDir, events)) return ReadOutcome::Damaged;
    ExtractSink sink(outDir, naming, everyEntry, archive->file.id(), events, progress);
    walkEntries(archive->dataBin, archive->file, selection, ContentDepth::Whole, sink, progress, threadCount);
    if (progress != nullptr) progress->clear();
    sink.settle();
    if (sink.outDirFailed()) return ReadOutcome::Damaged;
    const ExtractSummaryEvent summary{sink.written(), archive->dataBin.entries.size(), outDir, !sink.outDirMade()};
    events.report(summary);
    if (summary.nothingSelected) return ReadOutcome::Damaged;
    return sink.damaged() ? ReadOutcome::Damaged : ReadOutcome::Sound;
}

}  // namespace databin
