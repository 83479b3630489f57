// Extracting selected entries into a folder.
#include "databin/read/extract.h"

#include <cstdio>

#include "databin/format/printable.h"
#include "databin/read/output_file.h"
#include "databin/store/folder_path.h"

namespace databin {
namespace {

// Reports each entry's problems and writes its file into the folder.
class ExtractSink : public EntrySink {
public:
    // `archiveId` is the archive being read, never written over.
    ExtractSink(const std::string& outDir, std::optional<platform::FileId> archiveId, ProgressObserver* progress)
        : outDir_(outDir), progress_(progress), file_(archiveId) {}

    void commit(const WalkedEntry& walked) override {
        if (walked.contentOffset == 0) {  // the entry's first piece
            path_ = joinPath(outDir_, walked.name);
            (void)file_.open(path_);  // a failure shows in finish()
        }
        (void)file_.append(walked.content);
        if (!walked.lastPiece) return;
        if (walked.recordProblem || walked.readProblem) {
            if (progress_ != nullptr) progress_->clear();
            if (walked.recordProblem) printProblem(*walked.recordProblem);
            if (walked.readProblem) printProblem(*walked.readProblem);
            damaged_ = true;
        }
        if (progress_ != nullptr) progress_->clear();  // a write failure prints a line too
        if (file_.finish()) {
            ++written_;
        } else {
            printOutputFileError(walked.entryNumber, path_, file_.isArchive());
            damaged_ = true;
        }
    }

    std::uint64_t written() const { return written_; }
    bool damaged() const { return damaged_; }

private:
    const std::string& outDir_;
    ProgressObserver* progress_;
    std::string path_;  // of the entry being written
    OutputFile file_;
    std::uint64_t written_ = 0;
    bool damaged_ = false;
};

}  // namespace

ReadOutcome extractEntries(const std::string& archivePath, const std::string& outDir, const EntrySelection& selection,
                           ProgressObserver* progress, unsigned threadCount) {
    std::optional<OpenArchive> archive = openArchive(archivePath);
    if (!archive) return ReadOutcome::Unreadable;
    // A link in the place of the folder would take the files wherever it points.
    if (!makeDirs(outDir) || !isOutputFolder(outDir)) {
        std::printf("ERROR!! Can't create the output directory %s\n", printable(outDir).c_str());
        return ReadOutcome::Damaged;
    }
    ExtractSink sink(outDir, archive->file.id(), progress);
    walkEntries(archive->dataBin, archive->file, selection, ContentDepth::Whole, sink, progress, threadCount);
    if (progress != nullptr) progress->clear();
    std::printf("Extracted %llu of %zu entries to %s\n", static_cast<unsigned long long>(sink.written()),
                archive->dataBin.entries.size(), printable(outDir).c_str());
    return sink.damaged() ? ReadOutcome::Damaged : ReadOutcome::Sound;
}

}  // namespace databin
