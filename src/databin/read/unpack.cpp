// The unpack pass: every entry through the entry walk into files under the output directory.
#include "databin/read/unpack.h"

#include "databin/read/entry_walk.h"
#include "databin/read/output_file.h"
#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"

namespace databin {
namespace {

constexpr std::uint64_t kProgressInterval = 100;

// Writes each entry under the output directory, with a progress line before every hundredth.
// Record problems were reported when the index was loaded.
class UnpackSink : public EntrySink {
public:
    // `archiveId` is the archive being read, never written over.
    UnpackSink(const std::string& outputDir, std::optional<platform::FileId> archiveId, EventSink& events)
        : outputDir_(outputDir), file_({archiveId}), events_(events) {}

    void commit(const WalkedEntry& walked) override {
        const std::uint32_t i = walked.entryNumber;
        if (walked.contentOffset == 0) {  // the entry's first piece
            if (i != 0 && i % kProgressInterval == 0) events_.report(UnpackCountEvent{i});
            path_.assign(outputDir_).append(walked.name);
            (void)file_.open(path_);  // a failure shows in finish()
        }
        (void)file_.append(walked.content);
        if (!walked.lastPiece) return;
        if (walked.readProblem) events_.report(EntryFaultEvent{*walked.readProblem});
        if (!file_.finish(i)) events_.report(OutputFileFailedEvent{i, path_, file_.isArchive()});  // and it goes on
    }

    // Reports the files whose close failed, after every other line.
    void settle() { (void)settleOutputFiles(file_, events_); }

private:
    const std::string& outputDir_;
    std::string path_;  // reused from entry to entry
    OutputFile file_;
    EventSink& events_;
};

}  // namespace

std::string unpackProgressLine(std::uint64_t entriesWritten) {
    if (entriesWritten == 0 || entriesWritten % kProgressInterval != 0) return {};
    return "---Unpacked DataFile Count: " + std::to_string(entriesWritten) + "\n";
}

namespace {

bool unpackOnThreads(const DataBin& dataBin, const platform::File& archive, const std::string& outputDir,
                     unsigned threadCount, EventSink& events) {
    if (dataBin.entries.empty()) return false;
    // A link in the place of the folder would take the files wherever it points.
    if (!isOutputFolder(outputDir)) {
        events.report(OutputFolderFailedEvent{outputDir});
        return false;
    }
    UnpackSink sink(outputDir, archive.id(), events);
    walkEntries(dataBin, archive, EntrySelection::all(), ContentDepth::Whole, sink, nullptr, threadCount);
    sink.settle();
    return true;
}

}  // namespace

bool unpackArchive(const std::string& archivePath, EventSink& events, unsigned threadCount) {
    Opening archive = openForReading(archivePath, events);
    if (!archive) {
        // The unpack says nothing of an archive it cannot open; one that an update holds has,
        // for all it can tell, an unfinished update it cannot roll back.
        if (archive.failure() == OpenFailure::Busy) reportUnfinishedUpdate(archivePath, events);
        return false;
    }
    reportRecordProblems(archive->dataBin, events);
    (void)makeDirs(kOutputDir);  // a failure shows up as the missing output directory
    return unpackOnThreads(archive->dataBin, archive->file, kOutputDir, threadCount, events);
}

IndexPass unpackAll(EventSink& events) {
    return [&events](DataBin& dataBin, const platform::File& archive, const std::string& outputDir) {
        return unpackOnThreads(dataBin, archive, outputDir, 1, events);
    };
}

}  // namespace databin
