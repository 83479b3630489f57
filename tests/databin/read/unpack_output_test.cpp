// Output files over what an earlier unpack left: rewritten exactly, and emptied rather than
// left holding old bytes when a write fails; a close that fails reported for its entry.
#include "databin/read/unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/read/extract.h"
#include "platform/closer_pool.h"
#include "platform/write_faults.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The commands' own lines, as the tests have always compared them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
using platform::write_faults::WriteFault;
using Tree = std::map<std::string, Bytes>;

using archive_builder::textBytes;

// Entry 0 stored, entry 1 compressed, entry 2 empty.
const Tree kContents{
    {"0000.dat", textBytes("the new content of entry zero")}, {"0001.dat", Bytes(3000, 'c')}, {"0002.dat", {}}};

struct Unpacked {
    std::string output;
    Tree tree;
};

// Unpacks over `leftovers` with `armFault` armed.
Unpacked unpackOver(const Tree& leftovers, const std::function<void()>& armFault) {
    archive_builder::ArchiveBuilder builder;
    builder.add(archive_builder::storedEntry(kContents.at("0000.dat")));
    builder.add(archive_builder::compressedEntry(kContents.at("0001.dat")));
    builder.add(archive_builder::storedEntry({}));
    archive_builder::writeFile("archive.bin", builder.build());
    std::filesystem::create_directory("_outData");
    for (const auto& [name, bytes] : leftovers) archive_builder::writeFile("_outData/" + name, bytes);
    armFault();
    DataBin dataBin;
    testing::internal::CaptureStdout();
    cli::ConsoleEvents events;
    (void)loadIndex(dataBin, "archive.bin", console, unpackAll(events));
    std::string output = testing::internal::GetCapturedStdout();
    platform::write_faults::disarm();
    return {std::move(output), test_support::readTree("_outData")};
}

TEST(UnpackOutput, LeftoversShorterOrLongerAreRewrittenExactly) {
    test_support::ScratchDir dir;
    const Tree leftovers{{"0000.dat", textBytes("short")},
                         {"0001.dat", Bytes(5000, 'x')},
                         {"0002.dat", textBytes("an empty entry leaves an empty file")}};
    const Unpacked unpacked = unpackOver(leftovers, [] {});
    EXPECT_EQ(unpacked.output, "");
    EXPECT_EQ(unpacked.tree, kContents);
}

TEST(UnpackOutput, AFailedWriteOverALeftoverLeavesItEmpty) {
    const Tree leftovers{{"0001.dat", Bytes(5000, 'x')}};
    const char* const kError = "ERROR!! Entry 1: can't write the output file _outData/0001.dat\n";
    struct Case {
        const char* what;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"write fails", [] { platform::write_faults::armWrite(2, WriteFault::Fail); }},
        {"write stops half way", [] { platform::write_faults::armWrite(2, WriteFault::Short); }},
    };
    for (const Case& c : cases) {
        test_support::ScratchDir dir;
        const Unpacked unpacked = unpackOver(leftovers, c.arm);
        EXPECT_EQ(unpacked.output, kError) << c.what;
        Tree expected = kContents;
        expected["0001.dat"] = {};
        EXPECT_EQ(unpacked.tree, expected) << c.what;
    }
    test_support::ScratchDir dir;
    const Unpacked notCut = unpackOver(leftovers, [] { platform::write_faults::armSetLength(1); });
    EXPECT_EQ(notCut.output, kError);
}

// Files are closed on the closer pool, after the next ones are written: a close that fails (a
// full disk or a quota may show only then) is still reported for its entry.
TEST(UnpackOutput, AFailedCloseIsReportedForItsEntry) {
    test_support::ScratchDir dir;
    platform::setCloserThreads(1);  // closes in entry order, so the second close is entry 1's
    const Unpacked unpacked = unpackOver({}, [] { platform::write_faults::armClose(2); });
    platform::setCloserThreads(platform::kDefaultCloserThreads);
    EXPECT_EQ(unpacked.output, "ERROR!! Entry 1: can't write the output file _outData/0001.dat\n");
}

// The extract reports such a file before its summary, which does not count it, and the outcome
// is a failed write's, whichever of many closers met it.
TEST(UnpackOutput, AFailedCloseIsNotCountedByTheExtract) {
    test_support::ScratchDir dir;
    (void)unpackOver({}, [] {});  // writes archive.bin
    platform::setCloserThreads(8);
    platform::write_faults::armClose(2);
    testing::internal::CaptureStdout();
    const ReadOutcome outcome = extractEntries("archive.bin", "out", EntrySelection::all(), console, nullptr, 2);
    const std::string output = testing::internal::GetCapturedStdout();
    platform::write_faults::disarm();
    platform::setCloserThreads(platform::kDefaultCloserThreads);
    EXPECT_EQ(outcome, ReadOutcome::Damaged);
    EXPECT_TRUE(output.starts_with("ERROR!! Entry ")) << output;
    EXPECT_TRUE(output.ends_with(": can't write the output file out/000" + output.substr(14, 1) +
                                 ".dat\nExtracted 2 of 3 entries to out\n"))
        << output;
}

// The unpack's progress line, which a file-manager start prints too: once every hundred entries.
TEST(UnpackOutput, TheProgressLineComesEveryHundredEntries) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, ""},   {1, ""},
        {99, ""},  {100, "---Unpacked DataFile Count: 100\n"},
        {150, ""}, {4200, "---Unpacked DataFile Count: 4200\n"},
    };
    for (const auto& [written, line] : cases) EXPECT_EQ(unpackProgressLine(written), line) << written;
}

}  // namespace
}  // namespace databin
