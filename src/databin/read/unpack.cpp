// The unpack pass: every entry through the entry walk into files under the output directory.
#include "databin/read/unpack.h"

#include <cinttypes>
#include <cstdio>

#include "databin/read/entry_walk.h"
#include "databin/read/output_file.h"

namespace databin {
namespace {

constexpr std::uint32_t kProgressInterval = 100;

// Writes each entry under the output directory, with a progress line before every hundredth.
// Record problems were reported when the index was loaded.
class UnpackSink : public EntrySink {
public:
    UnpackSink(const std::string& outputDir, std::optional<platform::FileId> archiveId)
        : outputDir_(outputDir), archiveId_(archiveId) {}

    void commit(const WalkedEntry& walked) override {
        const std::uint32_t i = walked.entryNumber;
        if (i != 0 && i % kProgressInterval == 0) std::printf("---Unpacked DataFile Count: %" PRIu32 "\n", i);
        if (walked.readProblem) printProblem(*walked.readProblem);
        path_.assign(outputDir_).append(walked.name);
        (void)writeEntryFile(i, path_, walked.content, archiveId_);  // a failure is reported and the unpack goes on
    }

private:
    const std::string& outputDir_;
    const std::optional<platform::FileId> archiveId_;  // never written over
    std::string path_;                                 // reused from entry to entry
};

}  // namespace

namespace {

bool unpackOnThreads(const DataBin& dataBin, const platform::File& archive, const std::string& outputDir,
                     unsigned threadCount) {
    if (dataBin.entries.empty()) return false;
    // A link in the place of the folder would take the files wherever it points.
    if (!isOutputFolder(outputDir)) {
        std::printf("ERROR!! Can't create the output directory %s\n", outputDir.c_str());
        return false;
    }
    UnpackSink sink(outputDir, archive.id());
    walkEntries(dataBin, archive, EntrySelection::all(), ContentDepth::Whole, sink, nullptr, threadCount);
    return true;
}

}  // namespace

bool unpackAll(DataBin& dataBin, const platform::File& archive, const std::string& outputDir) {
    return unpackOnThreads(dataBin, archive, outputDir, 1);
}

IndexPass unpackPass(unsigned threadCount) {
    return [threadCount](DataBin& dataBin, const platform::File& archive, const std::string& outputDir) {
        return unpackOnThreads(dataBin, archive, outputDir, threadCount);
    };
}

}  // namespace databin
