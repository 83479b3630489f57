// The compaction under injected faults: whichever write, cut, flush or rename fails, it reports
// one error line, removes its new file and leaves the archive byte for byte as it was.
#include "databin/write/compact.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "platform/file.h"
#include "platform/write_faults.h"
#include "support/import_archive.h"
#include "support/laid_out_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
using platform::write_faults::WriteFault;

// Three entries with unused bytes between them: the front, then three extents to copy.
Bytes bloatedArchive() {
    std::vector<archive_builder::Entry> entries{
        archive_builder::compressedEntry(test_support::compressibleContent(1, 5000)),
        archive_builder::storedEntry(test_support::incompressibleContent(2, 700)),
        archive_builder::compressedEntry(test_support::compressibleContent(3, 9000)),
    };
    // The sizes and seeds here are fixed, and the tests call this function again for the bytes
    // they compare with, so the content helpers must give the same bytes for the same arguments.
    return test_support::layOut(entries, {1000, 5000, 9000}).bytes;
}

// What one run leaves behind: the returned status, the captured console text, and archive.bin as
// read back from disk after the run.
struct Compacted {
    CompactStatus status;
    std::string output;
    Bytes archive;
};

// Writes a fresh archive.bin, compacts it with one fault armed, and gathers the result. The fault
// is armed after the archive is written and disarmed before it is read back, so it is confined to
// the compaction. A failing rename is passed as `replace` instead, since that step is a parameter
// of compactArchive.
Compacted compactWith(const std::function<void()>& armFault, ReplaceFile replace = platform::replaceFile) {
    archive_builder::writeFile("archive.bin", bloatedArchive());
    armFault();
    testing::internal::CaptureStdout();
    const CompactStatus status = compactArchive("archive.bin", replace, console, {.force = true});
    std::string output = testing::internal::GetCapturedStdout();
    platform::write_faults::disarm();
    return {status, std::move(output), archive_builder::readFile("archive.bin").value()};
}

// Refuses without touching either file, so the compaction still has its finished new file to
// remove.
bool failToReplace(const std::string&, const std::string&) { return false; }

TEST(CompactFaults, WithoutAFaultTheArchiveIsCompacted) {
    test_support::ScratchDir dir;
    const Compacted compacted = compactWith([] {});
    EXPECT_EQ(compacted.status, CompactStatus::Compacted);
    EXPECT_LT(compacted.archive.size(), bloatedArchive().size());
    // rfind with position 0 matches only at the very start, so this checks the prefix and leaves
    // the figures after it open.
    EXPECT_EQ(compacted.output.rfind("Compacted archive.bin: ", 0), 0) << compacted.output;
}

TEST(CompactFaults, AFailedWriteCutFlushOrRenameLeavesTheArchiveAsItWas) {
    // The first four faults come before the rename and share this line; a refused rename has its
    // own wording.
    const std::string notWritten = "ERROR!! Can't write archive.bin.compact-tmp; archive.bin is left as it was.\n";
    struct Fault {
        const char* name;
        std::function<void()> arm;
        ReplaceFile replace;
        std::string output;
    };
    // Write 1 is the front. Write 3 comes after two writes have gone through, so there the new
    // file is already partly filled when the fault hits.
    const Fault faults[] = {
        {"front not written", [] { platform::write_faults::armWrite(1, WriteFault::Fail); }, platform::replaceFile,
         notWritten},
        {"an extent written in part", [] { platform::write_faults::armWrite(3, WriteFault::Short); },
         platform::replaceFile, notWritten},
        {"file not cut to length", [] { platform::write_faults::armSetLength(1); }, platform::replaceFile, notWritten},
        {"new file not flushed", [] { platform::write_faults::armSync(1); }, platform::replaceFile, notWritten},
        {"rename refused", [] {}, failToReplace,
         "ERROR!! Can't put archive.bin.compact-tmp in the place of archive.bin; archive.bin is left as it was.\n"},
    };
    for (const Fault& fault : faults) {
        // A new directory for each fault, so a temporary file left by one row cannot affect the
        // next.
        test_support::ScratchDir dir;
        const Compacted compacted = compactWith(fault.arm, fault.replace);
        EXPECT_EQ(compacted.status, CompactStatus::WriteFailed) << fault.name;
        EXPECT_EQ(compacted.output, fault.output) << fault.name;
        EXPECT_EQ(compacted.archive, bloatedArchive()) << fault.name;
        EXPECT_FALSE(std::filesystem::exists("archive.bin.compact-tmp")) << fault.name;
    }
}

}  // namespace
}  // namespace databin
