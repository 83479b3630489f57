// The walk on several threads against the walk on one: the same lines in the same order and the
// same files, for every reading command, on an archive with every kind of entry and of damage.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "cli/console_events.h"
#include "cli/list_json_events.h"
#include "databin/format/entry_reader.h"
#include "databin/read/extract.h"
#include "databin/read/find.h"
#include "databin/read/list.h"
#include "databin/read/unpack.h"
#include "databin/read/verify.h"
#include "databin/store/archive_reading.h"
#include "platform/closer_pool.h"
#include "render/list_text.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The commands' own lines, as the tests have always compared them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
using test_support::readTree;
using test_support::ScratchDir;

// 600 entries: small and large, stored and compressed, models with companions, and damage of
// each kind spread among them; stored bytes in reverse order.
Bytes mixedArchive() {
    archive_builder::ArchiveBuilder builder;
    builder.dataReversed();
    archive_builder::Rng rng(11);
    for (std::uint32_t i = 0; i < 600; ++i) {
        // Entries 0, 97, 194 and so on up to 582 get 3,000,000 bytes, seven in all. With several
        // threads, the small entries after one of them can be ready long before it, which puts the
        // output order to the test.
        Bytes content = archive_builder::gameLikeContent(rng, i % 97 == 0 ? 3'000'000 : 50 + rng.below(20'000));
        // A model carries its entry number in its name: entry 7 holds m7, entry 47 m47. None of
        // these numbers is a multiple of 5, so every model goes in compressed.
        if (i % 40 == 7)
            content = archive_builder::modelContent(std::string("m").append(std::to_string(i)), 0x60 + content.size());
        archive_builder::Entry entry =
            i % 5 == 0 ? archive_builder::storedEntry(content) : archive_builder::compressedEntry(content);
        // Entry 3 is the first one hit, and a check in the first test counts on its error line.
        // Entries 215 and 480 are multiples of 5, hence stored plain: there the flip changes a
        // content byte instead of breaking a compressed stream.
        if (i % 53 == 3 && entry.stored.size() > 20) entry.stored[entry.stored.size() / 2] ^= 0x55;  // damaged stream
        // The three damage conditions never meet on one number below 600, so no entry carries two
        // kinds of damage.
        if (i % 71 == 5) entry.size += 9;                                                            // stream too short
        // Only the recorded size changes, not the stored bytes. It claims over two billion bytes,
        // while the whole archive holds some tens of millions at most.
        if (i % 89 == 9) entry.storedSize = 0x7FFFFFF0;                                              // past the end
        builder.add(entry);
    }
    return builder.build();
}

// What one command left behind: its printed text and, by file name, the files in its folder. The
// tree stays empty when the folder does not exist.
struct Outcome {
    std::string output;
    std::map<std::string, Bytes> tree;
};

template <typename Run>
Outcome capture(const std::string& folder, Run run) {
    // Googletest allows one stdout capture at a time, so `run` must not call capture itself.
    // Commands that write no files pass an empty folder name, which is no directory, and are
    // compared by their output alone.
    testing::internal::CaptureStdout();
    run();
    Outcome outcome{testing::internal::GetCapturedStdout(), {}};
    if (std::filesystem::is_directory(folder)) outcome.tree = readTree(folder);
    return outcome;
}

TEST(ThreadedWalk, EveryCommandGivesWhatOneThreadGives) {
    ScratchDir dir;
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", mixedArchive()));
    EntrySelection some;
    // Both ends of a range count. 5 to 9 takes in a size that is too large (5), a model and its
    // companion (7 and 8) and an entry past the end (9); 96 to 200 adds the large entries 97 and
    // 194. The pattern brings in companions outside the ranges, such as entry 48.
    some.addRange(5, 9);
    some.addRange(96, 200);
    some.addPattern("*.TMCL");
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const auto unpack = [](unsigned count) {
            // The inner lambda runs after the outer one has returned, so it must hold `count` by
            // value; a reference would dangle.
            return [count] {
                cli::ConsoleEvents events;
                (void)unpackArchive("archive.bin", events, count);
            };
        };
        // The folder is cleared before each run, since files left by the one-thread run would hide
        // any that the threaded run failed to write.
        std::filesystem::remove_all("_outData");
        const Outcome oneUnpack = capture("_outData", unpack(1));
        std::filesystem::remove_all("_outData");
        const Outcome manyUnpack = capture("_outData", unpack(threads));
        EXPECT_EQ(manyUnpack.output, oneUnpack.output);
        EXPECT_EQ(manyUnpack.tree, oneUnpack.tree);
        // Two runs that both missed the damage would also compare equal, so the reference itself
        // must name a damaged entry.
        EXPECT_NE(oneUnpack.output.find("ERROR!! Entry 3:"), std::string::npos) << "the damage shows";

        const Outcome oneVerify = capture("", [] {
            cli::ConsoleEvents events;
            (void)verifyArchive("archive.bin", events, nullptr, 1);
        });
        const Outcome manyVerify = capture("", [&] {
            cli::ConsoleEvents events;
            (void)verifyArchive("archive.bin", events, nullptr, threads);
        });
        EXPECT_EQ(manyVerify.output, oneVerify.output);

        const std::string many = "many" + std::to_string(threads);
        const Outcome oneExtract =
            capture("one", [&] { (void)extractEntries("archive.bin", "one", some, console, nullptr, 1); });
        const Outcome manyExtract =
            capture(many, [&] { (void)extractEntries("archive.bin", many, some, console, nullptr, threads); });
        // The summary line ends with the folder's name, "one" against "many2", so the comparison
        // stops before it. If the word is missing, rfind gives npos and substr keeps the whole
        // text.
        EXPECT_EQ(manyExtract.output.substr(0, manyExtract.output.rfind("Extracted")),
                  oneExtract.output.substr(0, oneExtract.output.rfind("Extracted")));
        EXPECT_EQ(manyExtract.tree, oneExtract.tree);
        // Guards against two empty trees passing as equal.
        EXPECT_FALSE(oneExtract.tree.empty());

        for (const bool json : {false, true}) {
            for (const render::ListScope scope : {render::ListScope::Everything, render::ListScope::KindsOnly}) {
                const auto list = [&](unsigned count) {
                    std::string written;
                    const auto write = [&written](std::string_view text) { written += text; };
                    render::ListText text(scope, write);
                    // Both sinks append to the same string, but only the chosen one is handed to
                    // the command. The cast gives the two unrelated types a common base, without
                    // which the conditional expression would not compile.
                    cli::ListJsonEvents document(scope, write);
                    (void)listArchive("archive.bin", json ? static_cast<EventSink&>(document) : text, count);
                    return written;
                };
                EXPECT_EQ(list(threads), list(1));
            }
        }

        // The zero bytes need the counted constructor, as a literal would end at the first of
        // them. "m1" occurs in the names of models m127 and m167.
        const FindRequest request{{"m1", std::string(3, '\0')}, true};
        const auto find = [&](const EntrySelection& selection, unsigned count) {
            return capture(
                "", [&, count] { (void)findInArchive("archive.bin", selection, request, console, nullptr, count); });
        };
        EXPECT_EQ(find(EntrySelection::all(), threads).output, find(EntrySelection::all(), 1).output);
        EXPECT_EQ(find(some, threads).output, find(some, 1).output);
    }
}

// Files closed on a pool of closer threads: the same lines and the same files as files closed
// one by one on the writing thread, whatever the count of closers and of readers. Closes here
// are fast, so a slow close of zero hands every one over; one of 10 µs some, as they come.
TEST(ThreadedWalk, EveryCloserCountGivesWhatClosingInTurnGives) {
    ScratchDir dir;
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", mixedArchive()));
    const auto run = [](unsigned closers, unsigned threads, const std::string& outDir) {
        platform::setCloserThreads(closers);
        // Both settings belong to the whole process. They are made before the two commands and put
        // back after them, so that neither the next run nor another test inherits them.
        platform::setSlowCloseThreshold(std::chrono::microseconds{closers == 4 ? 10 : 0});
        std::filesystem::remove_all("_outData");
        const Outcome unpacked = capture("_outData", [&] {
            cli::ConsoleEvents events;
            (void)unpackArchive("archive.bin", events, threads);
        });
        const Outcome extracted = capture(outDir, [&] {
            (void)extractEntries("archive.bin", outDir, EntrySelection::all(), console, nullptr, threads);
        });
        platform::setCloserThreads(platform::kDefaultCloserThreads);
        platform::setSlowCloseThreshold(platform::kSlowClose);
        return std::make_pair(unpacked, extracted);
    };
    const auto [inTurnUnpack, inTurnExtract] = run(0, 1, "out");
    // Every entry yields a file, the damaged ones included.
    EXPECT_EQ(inTurnExtract.tree.size(), 600u);
    for (const unsigned closers : {1u, 4u, 32u}) {
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << closers << " closers, " << threads << " threads");
            // Gives each pair its own folder, from out11 to out323, so an extract never finds
            // files of an earlier run.
            const std::string outDir = std::string("out").append(std::to_string(closers * 10 + threads));
            const auto [unpacked, extracted] = run(closers, threads, outDir);
            EXPECT_EQ(unpacked.output, inTurnUnpack.output);
            EXPECT_EQ(unpacked.tree, inTurnUnpack.tree);
            // Cut just before the folder's name, so the counts in the summary are still compared.
            EXPECT_EQ(extracted.output.substr(0, extracted.output.rfind(" to ")),
                      inTurnExtract.output.substr(0, inTurnExtract.output.rfind(" to ")));
            EXPECT_EQ(extracted.tree, inTurnExtract.tree);
        }
    }
}

// The files' names and lengths, which say how two trees differ.
std::string namesAndLengths(const std::map<std::string, Bytes>& tree) {
    std::string text;
    for (const auto& [name, content] : tree) text += name + " " + std::to_string(content.size()) + "\n";
    return text;
}

// Entries too large to read whole are read as a stream, in pieces: an unpack, an extract (by
// number and by pattern) and a verify give each one's whole content, or what a whole read of a
// damaged one gives, on one thread and on several.
TEST(ThreadedWalk, LargeEntriesAreReadAsAStreamWithTheSameOutcome) {
    ScratchDir dir;
    archive_builder::Rng rng(12);
    archive_builder::ArchiveBuilder builder;
    // The odd 3 bytes, like the 5 of bigGame, put the end of the content off any round boundary,
    // so the last piece is a partial one.
    const Bytes bigStored = archive_builder::noiseContent(rng, (9 << 20) + 3);
    const Bytes bigModel =
        archive_builder::modelContent("big", 7 << 20, 0);  // zeros after the name: a stream of a few KiB
    const Bytes bigGame = archive_builder::gameLikeContent(rng, (7 << 20) + 5);
    archive_builder::Entry damaged = archive_builder::compressedEntry(bigGame, 1);
    // The flip lies in the middle of the stream, so a good part of the content may already be
    // decoded and written when the fault is met.
    damaged.stored[damaged.stored.size() / 2] ^= 0x55;
    builder.add(archive_builder::storedEntry(archive_builder::textBytes("small")));
    builder.add(archive_builder::storedEntry(bigStored));
    builder.add(archive_builder::compressedEntry(bigModel, 1));
    builder.add(archive_builder::storedEntry(archive_builder::textBytes("companion of the big model ........")));
    builder.add(damaged);
    builder.add(archive_builder::compressedEntry(bigGame, 1));
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", builder.build()));

    std::optional<OpenArchive> archive = openArchive("archive.bin", console);
    ASSERT_TRUE(archive);
    EntryReader reader(archive->dataBin, archive->file);
    const EntryRead damagedRead = reader.read(4);  // the reference: what a whole read gives
    // Without a problem here the flipped byte would have gone unnoticed, and the reference would
    // prove nothing about damage.
    ASSERT_TRUE(damagedRead.problem);
    const Bytes damagedContent(damagedRead.content.begin(), damagedRead.content.end());
    const std::string damagedLine = "ERROR!! Entry 4: " + describeProblem(*damagedRead.problem) + "\n";
    const std::map<std::string, Bytes> expected = {
        {"0000.dat", archive_builder::textBytes("small")},
        {"0001.dat", bigStored},
        {"00002_big.TMC", bigModel},
        {"00003_big.TMCL", archive_builder::textBytes("companion of the big model ........")},
        {"0004.dat", damagedContent},
        {"0005.dat", bigGame},
    };
    EntrySelection some;
    some.addRange(1, 1);
    some.addRange(4, 5);
    // Matches entry 2 but not 00003_big.TMCL, as the pattern must cover the whole name. With the
    // ranges that selects entries 1, 2, 4 and 5.
    some.addPattern("*.TMC");
    for (unsigned threads : {1u, 2u, 3u}) {
        SCOPED_TRACE(threads);
        std::filesystem::remove_all("_outData");
        const Outcome unpack = capture("_outData", [&] {
            cli::ConsoleEvents events;
            (void)unpackArchive("archive.bin", events, threads);
        });
        EXPECT_EQ(unpack.output, damagedLine);
        EXPECT_EQ(namesAndLengths(unpack.tree), namesAndLengths(expected));
        // EXPECT_TRUE keeps megabytes of content out of the failure message; the check above
        // already names a missing file or a wrong length.
        EXPECT_TRUE(unpack.tree == expected);

        const Outcome verify = capture("", [&] {
            cli::ConsoleEvents events;
            (void)verifyArchive("archive.bin", events, nullptr, threads);
        });
        // The damaged entry counts with the bytes it really gave, not with its declared size.
        std::uint64_t decoded = 0;
        for (const auto& [name, content] : expected) decoded += content.size();
        EXPECT_EQ(verify.output,
                  damagedLine + "Checked 6 entries: 1 damaged, " + std::to_string(decoded) + " bytes decoded\n");

        const std::string out = "out" + std::to_string(threads);
        const Outcome extract =
            capture(out, [&] { (void)extractEntries("archive.bin", out, some, console, nullptr, threads); });
        // The damaged entry is among the four: it is reported, yet its file is written and
        // counted.
        EXPECT_EQ(extract.output, damagedLine + "Extracted 4 of 6 entries to " + out + "\n");
        std::map<std::string, Bytes> picked = expected;
        picked.erase("0000.dat");
        picked.erase("00003_big.TMCL");
        EXPECT_EQ(namesAndLengths(extract.tree), namesAndLengths(picked));
        EXPECT_TRUE(extract.tree == picked);
    }
}

}  // namespace
}  // namespace databin
