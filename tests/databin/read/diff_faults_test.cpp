// The diff's mod folder under injected write faults: whichever file fails, nothing more is
// written, the files written before it are removed again and the folder is left empty, so that
// a folder import of it changes nothing.
#include "databin/read/diff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "platform/write_faults.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The commands' own lines, as the tests have always compared them.
cli::ConsoleEvents console;

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::textBytes;
using platform::write_faults::WriteFault;

Bytes archiveOf(const std::vector<const char*>& contents) {
    ArchiveBuilder builder;
    for (const char* content : contents) builder.add(archive_builder::storedEntry(textBytes(content)));
    return builder.build();
}

struct Fault {
    const char* name;
    std::function<void()> arm;
    const char* failedLines;  // after the lines of the entries, the first two files' among them
};

// Entries 0, 1 and 3 change: their files are written in that order, one write each.
const Fault kFaults[] = {
    {"the first file not written", [] { platform::write_faults::armWrite(1, WriteFault::Fail); },
     "changed 0 0000.dat (4 -> 4)\n"
     "ERROR!! Entry 0: can't write the output file mod/0000.dat\n"
     "changed 1 0001.dat (3 -> 3)\n"
     "changed 3 0003.dat (5 -> 5)\n"
     "Wrote nothing to mod: a file could not be written, so the 0 written before it are removed.\n"},
    {"the second file written in part", [] { platform::write_faults::armWrite(2, WriteFault::Short); },
     "changed 0 0000.dat (4 -> 4)\n"
     "changed 1 0001.dat (3 -> 3)\n"
     "ERROR!! Entry 1: can't write the output file mod/0001.dat\n"
     "changed 3 0003.dat (5 -> 5)\n"
     "Wrote nothing to mod: a file could not be written, so the 1 written before it are removed.\n"},
    {"the last file not written", [] { platform::write_faults::armWrite(3, WriteFault::Fail); },
     "changed 0 0000.dat (4 -> 4)\n"
     "changed 1 0001.dat (3 -> 3)\n"
     "changed 3 0003.dat (5 -> 5)\n"
     "ERROR!! Entry 3: can't write the output file mod/0003.dat\n"
     "Wrote nothing to mod: a file could not be written, so the 2 written before it are removed.\n"},
};

TEST(DiffFaults, AModFolderThatCannotBeWrittenWholeIsLeftEmpty) {
    for (const Fault& fault : kFaults) {
        test_support::ScratchDir dir;
        archive_builder::writeFile("old.bin", archiveOf({"zero", "one", "two", "three"}));
        archive_builder::writeFile("new.bin", archiveOf({"ZERO", "ONE", "two", "THREE"}));
        DiffOptions options;
        options.extractDir = "mod";
        fault.arm();
        testing::internal::CaptureStdout();
        const DiffOutcome outcome = diffArchives("old.bin", "new.bin", options, console);
        const std::string output = testing::internal::GetCapturedStdout();
        platform::write_faults::disarm();
        EXPECT_EQ(outcome, DiffOutcome::Different) << fault.name;
        EXPECT_EQ(output, std::string(fault.failedLines) + "Changed 3, added 0, removed 0, unchanged 1.\n")
            << fault.name;
        EXPECT_TRUE(std::filesystem::is_empty("mod")) << fault.name;
    }
}

}  // namespace
}  // namespace databin
