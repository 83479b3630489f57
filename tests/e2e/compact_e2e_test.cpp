// The compaction end to end: the real binary in a scratch directory; the compacted archive's
// bytes, its unpacked tree and the standard output compared with what the layout says.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/laid_out_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;
using archive_builder::Entry;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::LaidOutArchive;
using test_support::readU32At;
using test_support::readU64At;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::ToolRun;
using Tree = std::map<std::string, Bytes>;

// A relative name, so it lands in the scratch directory of the running test. The expected messages
// below spell out archive.bin themselves and must change together with this constant.
constexpr const char* kArchive = "archive.bin";
constexpr const char* kTempFile = "archive.bin.compact-tmp";
// Table offsets count from this base: the damage test stores end - 8 - kTableBase to make a record
// start at end - 8. Data positions count from the sum of both bases.
constexpr std::uint32_t kTableBase = 0x10;  // as layOut() writes them
constexpr std::uint32_t kDataBase = 0x100;

// The sizes are unsigned, so newSize must not exceed oldSize or the difference would wrap to a
// huge number. From 5000 to 3000 bytes the line reads "2000 bytes reclaimed, 3000 bytes now."
std::string compactedOutput(std::uint64_t oldSize, std::uint64_t newSize) {
    return toolLines("Compacted archive.bin: " + std::to_string(oldSize - newSize) + " bytes reclaimed, " +
                     std::to_string(newSize) + " bytes now.\n");
}

// The archives built here lose most of their bytes on purpose: --force lets that through.
ToolRun compact() { return runTool({"ngpcCompact", kArchive, "--force"}); }

Tree unpackArchive() {
    // A tree left by an earlier unpack would hide a file that the second unpack failed to write.
    std::filesystem::remove_all("_outData");
    const ToolRun run = runTool({"ngpcUnpack", kArchive});
    EXPECT_EQ(run.exitStatus, 0);
    // The unpack can end with status 0 after a failure, so it is the empty output that shows no
    // entry was reported.
    EXPECT_EQ(run.output, "");
    return test_support::readTree("_outData");
}

std::uint64_t dataPosOf(const Bytes& archive, std::uint64_t recordPos) {
    // The first eight bytes of a record hold the position relative to both bases: a stored 0x20
    // means 0x20 + 0x100 + 0x10 = 0x130 in the file.
    return readU64At(archive, recordPos) + kDataBase + kTableBase;
}

// Entries of each kind, with distinct tail bytes: compressed, stored, a model and its companion.
std::vector<Entry> sampleEntries(std::size_t count) {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        // The kinds repeat every five entries. Of twelve, entries 1, 6 and 11 are stored, 3 and 8
        // are models, and the others hold compressible bytes. The sizes grow with i (entry 1 has
        // 337 bytes, entry 6 has 522), so entries taken for one another would show.
        const Bytes content = i % 5 == 1   ? test_support::incompressibleContent(i, 300 + 37 * i)
                              : i % 5 == 3 ? archive_builder::modelContent("crate" + std::to_string(i), 0x300)
                                           : test_support::compressibleContent(i, 500 + 101 * i);
        // This has to test the same remainder as the content above, so that the incompressible
        // bytes are the stored ones; models are compressed too.
        Entry entry = i % 5 == 1 ? archive_builder::storedEntry(content) : archive_builder::compressedEntry(content);
        for (std::size_t b = 0; b < entry.tailBytes.size(); ++b) {
            // Entry 2 gets 0x23, 0x24 and so on, entry 3 starts at 0x34. A record written back
            // with the tail of another one would then fail expectIndexKept().
            entry.tailBytes[b] = static_cast<std::uint8_t>(0x11 * i + b + 1);
        }
        entries.push_back(entry);
    }
    return entries;
}

// Where layOut() puts the end of the records of `count` entries.
std::uint64_t indexEndFor(std::size_t count) { return 48 + 36 * count; }

// Positions one after another from `start`, each at a multiple of `alignment` (plus `skew`),
// with `gap` unused bytes before each.
std::vector<std::uint64_t> spacedPositions(const std::vector<Entry>& entries, std::uint64_t start,
                                           std::uint64_t alignment, std::uint64_t skew, std::uint64_t gap) {
    std::vector<std::uint64_t> positions;
    std::uint64_t cursor = start;
    for (const Entry& entry : entries) {
        // Rounds up to the alignment first and adds the skew after it. With cursor 664, gap 7,
        // alignment 2 and skew 1, 671 becomes 672 and then 673, so the position is odd. Alignment
        // 1 without gap or skew packs the entries end to end. The alignment must not be zero, as
        // it divides.
        const std::uint64_t pos = (cursor + gap + alignment - 1) / alignment * alignment + skew;
        positions.push_back(pos);
        // Advances by the stored size, the bytes the entry takes in the file, not by the size of
        // its unpacked content.
        cursor = pos + entry.stored.size();
    }
    return positions;
}

// Header, table and every record's size, storedSize and tail bytes are as they were.
void expectIndexKept(const Bytes& before, const Bytes& after, const LaidOutArchive& layout) {
    // The comparisons below read `after` up to the end of the index, so a shorter file has to stop
    // here. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(after.size(), layout.indexEnd);
    // The offset table follows the 48-byte header with four bytes for each entry: for 12 entries
    // it ends at 96.
    const std::uint64_t tableEnd = 48 + 4 * layout.recordPos.size();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + tableEnd, after.begin())) << "header or table changed";
    // Bytes 0 to 7 of a record hold the data position, the one field that compaction is meant to
    // change, so the comparison covers bytes 8 to 31. The old record positions still apply to the
    // new file because the table was just found to be the same.
    for (const std::uint64_t recordPos : layout.recordPos) {
        EXPECT_TRUE(
            std::equal(before.begin() + recordPos + 8, before.begin() + recordPos + 32, after.begin() + recordPos + 8))
            << "record at " << recordPos;
    }
}

TEST(CompactE2E, AfterManyImportsTheArchiveShrinksToItsLiveBytesAndUnpacksTheSame) {
    ScratchDir dir;
    const std::vector<Entry> entries = sampleEntries(12);
    const LaidOutArchive layout =
        test_support::layOut(entries, spacedPositions(entries, indexEndFor(entries.size()), 1, 0, 0));  // no gaps
    writeFile(kArchive, layout.bytes);
    // Three rounds of edits of every entry but the last: each appends and leaves the old bytes behind.
    for (std::uint64_t round = 0; round < 3; ++round) {
        // For 12 entries this imports into 0 to 10 and leaves 11 with its first bytes, so the
        // compaction meets both moved and never edited entries. The content depends on the round
        // as well, so each round really replaces the one before.
        for (std::uint32_t i = 0; i + 1 < entries.size(); ++i) {
            writeFile("new.bin", test_support::compressibleContent(100 * round + i, 200 + 50 * i));
            ASSERT_EQ(runTool({"ngpcImport", "new.bin", kArchive, std::to_string(i)}).exitStatus, 0);
        }
    }
    // Read after the imports: from here on the records, not `entries`, tell what the archive
    // holds.
    const Bytes before = readFile(kArchive).value();
    const Tree unpacked = unpackArchive();
    // What must remain is the index plus the stored size of every entry, read from offset 12 of
    // its record. A plain sum is right since no two entries share bytes here; the test of shared
    // ranges counts differently.
    std::uint64_t liveSize = layout.indexEnd;
    for (const std::uint64_t recordPos : layout.recordPos) liveSize += readU32At(before, recordPos + 12);
    // Checks the setup: if the imports had left nothing to reclaim, the rest would pass without
    // proving anything.
    ASSERT_LT(liveSize, before.size());

    const ToolRun run = compact();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, compactedOutput(before.size(), liveSize));
    const Bytes after = readFile(kArchive).value();
    EXPECT_EQ(after.size(), liveSize);
    expectIndexKept(before, after, layout);
    // The tree is keyed by path, so this compares the names of the unpacked files as well as their
    // bytes.
    EXPECT_EQ(unpackArchive(), unpacked);
    EXPECT_FALSE(std::filesystem::exists(kTempFile));
}

// Entries 0 and 1 name the same stream; entry 3's stored bytes are a slice of entry 2's. Each
// shared range is copied once, and the entries still share it.
TEST(CompactE2E, EntriesThatShareStoredBytesStillShareThem) {
    ScratchDir dir;
    const Bytes text = test_support::incompressibleContent(7, 1000);
    const Entry stream = archive_builder::compressedEntry(test_support::compressibleContent(8, 4000));
    // Bytes 100 to 399 of the text, 300 in all. Placed at second + 100 below, they fall exactly on
    // the same bytes inside entry 2.
    Entry slice = archive_builder::storedEntry(Bytes(text.begin() + 100, text.begin() + 400));
    std::vector<Entry> entries{stream, stream, archive_builder::storedEntry(text), slice};
    // Entries 0 and 1 would otherwise have the same record. The changed tail byte shows whether
    // each kept its own although their data is shared.
    entries[1].tailBytes[0] = 0x77;
    const std::uint64_t first = 2000;
    const std::uint64_t second = first + stream.stored.size() + 3000;  // 3000 unused bytes between
    // Here layOut() gets overlapping positions on purpose; the 3000 bytes between the ranges and
    // those before the first are what can be reclaimed.
    const LaidOutArchive layout = test_support::layOut(entries, {first, first, second, second + 100});
    writeFile(kArchive, layout.bytes);
    const Tree unpacked = unpackArchive();

    const ToolRun run = compact();
    // The stream counts once for two entries, and the slice adds nothing because it lies within
    // the text.
    const std::uint64_t liveSize = layout.indexEnd + stream.stored.size() + text.size();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, compactedOutput(layout.bytes.size(), liveSize));
    const Bytes after = readFile(kArchive).value();
    EXPECT_EQ(after.size(), liveSize);
    expectIndexKept(layout.bytes, after, layout);
    const auto pos = [&](std::size_t i) { return dataPosOf(after, layout.recordPos[i]); };
    // The shared ranges move as wholes and close up right behind the index. Entry 3 must keep its
    // distance of 100 from the start of entry 2, or it would unpack other bytes.
    EXPECT_EQ(pos(0), layout.indexEnd);
    EXPECT_EQ(pos(1), pos(0));
    EXPECT_EQ(pos(2), pos(0) + stream.stored.size());
    EXPECT_EQ(pos(3), pos(2) + 100);
    EXPECT_EQ(unpackArchive(), unpacked);
}

// Data positions keep the largest power of two (up to 2048) that divided all of them, and the
// file's end keeps it too where it had it.
TEST(CompactE2E, DataPositionsKeepTheirCommonAlignment) {
    struct Case {
        std::uint64_t alignment;
        std::uint64_t skew;
        std::uint64_t gap;
    };
    // The cases in turn: an alignment right at the limit of 2048, one above it that is kept as
    // 2048 only, a small one, and odd positions, which have no alignment to keep.
    const Case cases[] = {{2048, 0, 5000}, {4096, 0, 3000}, {16, 0, 100}, {2, 1, 7}};
    const std::vector<Entry> entries = sampleEntries(6);
    for (const Case& c : cases) {
        ScratchDir dir;
        LaidOutArchive layout = test_support::layOut(
            entries, spacedPositions(entries, indexEndFor(entries.size()) + 400, c.alignment, c.skew, c.gap));
        // Gives the end of the file the same alignment and skew as the data. The filler 0xDD
        // belongs to no entry, so it may be dropped.
        layout.bytes.resize((layout.bytes.size() + c.alignment - 1) / c.alignment * c.alignment + c.skew, 0xDD);
        writeFile(kArchive, layout.bytes);
        const Tree unpacked = unpackArchive();
        // 4096 gives 2048, 16 stays 16, and 2 with skew 1 is shifted down to 1. The shift stands
        // for the skew only while that is 0 or 1; a case with another skew needs another formula.
        const std::uint64_t kept = std::min<std::uint64_t>(c.alignment, 2048) >> c.skew;  // 1 for odd positions

        const ToolRun run = compact();
        EXPECT_EQ(run.exitStatus, 0) << c.alignment;
        const Bytes after = readFile(kArchive).value();
        // Follows the packed layout from the end of the index, which is 264 for six entries. With
        // 2048 kept the first entry goes to 2048, with 16 to 272, and with 1 it stays at 264. Each
        // next one starts at the end of the one before, rounded up in the same way.
        std::uint64_t expectedEnd = layout.indexEnd;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint64_t pos = dataPosOf(after, layout.recordPos[i]);
            EXPECT_EQ(pos, (expectedEnd + kept - 1) / kept * kept) << c.alignment << " entry " << i;
            expectedEnd = pos + entries[i].stored.size();
        }
        // The padding after the last entry is part of the expected size, so it must not be counted
        // as reclaimed.
        const std::uint64_t fileEnd = c.skew == 0 ? (expectedEnd + kept - 1) / kept * kept : expectedEnd;
        EXPECT_EQ(after.size(), fileEnd) << c.alignment;
        EXPECT_EQ(run.output, compactedOutput(layout.bytes.size(), fileEnd)) << c.alignment;
        expectIndexKept(layout.bytes, after, layout);
        EXPECT_EQ(unpackArchive(), unpacked) << c.alignment;
    }
}

TEST(CompactE2E, AnArchiveWithNothingToReclaimIsLeftByteForByteAsItWas) {
    ScratchDir dir;
    const std::vector<Entry> entries = sampleEntries(5);
    const LaidOutArchive layout =
        test_support::layOut(entries, spacedPositions(entries, indexEndFor(entries.size()), 1, 0, 0));
    writeFile(kArchive, layout.bytes);
    writeFile(kTempFile, Bytes(10, 'x'));  // left by a compaction cut short: not in the way
    const ToolRun run = compact();
    EXPECT_EQ(run.exitStatus, 0);
    // Nothing to reclaim is a success, reported as 0 bytes reclaimed with the size unchanged.
    EXPECT_EQ(run.output, compactedOutput(layout.bytes.size(), layout.bytes.size()));
    EXPECT_EQ(readFile(kArchive).value(), layout.bytes);
}

// A file of no entries (any file with zeros at 0x20 reads so), or one that would lose more than
// half its bytes, is more likely no archive at all: refused with status 2 unless forced. A dry
// run says what would be reclaimed and changes nothing.
TEST(CompactE2E, NoEntriesOrMoreThanHalfGoneIsRefusedUnlessForcedAndADryRunChangesNothing) {
    ScratchDir dir;
    // Every byte but the four at 0x20 is nonzero, so the refusal can only come from the entry
    // count that reads as zero.
    Bytes program(5000, 0x90);  // a program, say, with zeros where an archive counts its entries
    std::fill(program.begin() + 0x20, program.begin() + 0x24, 0);
    writeFile("program.exe", program);
    const ToolRun empty = runTool({"ngpcCompact", "program.exe"});
    EXPECT_EQ(empty.exitStatus, 2);
    EXPECT_EQ(empty.output,
              toolLines("ERROR!! program.exe has no entries; not compacted (--force compacts it anyway).\n"));
    EXPECT_EQ(readFile("program.exe").value(), program);

    const std::vector<Entry> entries = sampleEntries(3);
    const std::uint64_t indexEnd = indexEndFor(entries.size());
    // 20000 unused bytes before each of three small entries make about 60000 bytes of waste, far
    // more than half the file.
    const LaidOutArchive layout = test_support::layOut(entries, spacedPositions(entries, indexEnd, 1, 0, 20000));
    writeFile(kArchive, layout.bytes);
    // With both options given the dry run must win: --force lifts the refusal but must not cause a
    // write.
    const ToolRun dry = runTool({"ngpcCompact", kArchive, "--dry-run", "--force"});
    EXPECT_EQ(dry.exitStatus, 0);
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix. It stops the test before the number is cut out of a text of another form.
    ASSERT_EQ(dry.output.rfind("Would compact archive.bin: ", 0), 0u) << dry.output;
    // The first ", " stands right before the new size, and stoull() stops at the space after the
    // digits. The number is then used to build the expected dry line, the refusal and the forced
    // line, so the three runs must agree on it.
    const std::uint64_t newSize = std::stoull(dry.output.substr(dry.output.find(", ") + 2));
    EXPECT_EQ(dry.output, toolLines("Would compact archive.bin: " + std::to_string(layout.bytes.size() - newSize) +
                                    " bytes reclaimed, " + std::to_string(newSize) + " bytes now.\n"));
    EXPECT_EQ(readFile(kArchive).value(), layout.bytes);
    const ToolRun refused = runTool({"ngpcCompact", kArchive});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.output,
              toolLines("ERROR!! Compacting archive.bin would remove " + std::to_string(layout.bytes.size() - newSize) +
                        " of its " + std::to_string(layout.bytes.size()) +
                        " bytes, more than half; not compacted (--force compacts it anyway).\n"));
    EXPECT_EQ(readFile(kArchive).value(), layout.bytes);
    EXPECT_FALSE(std::filesystem::exists(kTempFile));
    // The same archive with --force alone: the size announced by the dry run is the one reached.
    const ToolRun forced = compact();
    EXPECT_EQ(forced.exitStatus, 0);
    EXPECT_EQ(forced.output, compactedOutput(layout.bytes.size(), newSize));
}

std::string hex8(std::uint64_t value) {
    // Room for the 16 digits of a 64-bit value and the closing zero. The format pads to eight
    // digits but cuts nothing off: 0x10F8 gives 000010F8.
    char text[17];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
    return text;
}

// Anything the unpack reports with an error line makes the compaction refuse, changing nothing.
TEST(CompactE2E, ADamagedArchiveIsRefusedAndLeftUntouched) {
    const std::vector<Entry> entries = sampleEntries(4);  // 0 and 2 compressed, 1 stored
    const LaidOutArchive good =
        test_support::layOut(entries, spacedPositions(entries, indexEndFor(entries.size()), 1, 0, 64));
    const std::uint64_t end = good.bytes.size();
    const auto recordPos = [&](std::size_t i) { return good.recordPos[i]; };
    // Taken from the undamaged archive, so the position holds whatever a case does to its own
    // copy.
    const std::uint64_t pos2 = dataPosOf(good.bytes, recordPos(2));
    const std::string refused = "ERROR!! Damaged databin file archive.bin, not compacted: ";
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::string output;
    };
    // The lambdas refer to the locals above, which outlive the loop that calls them. The record
    // case points slot 1 at end - 8, where only 8 of the 32 bytes of a record fit. The next one
    // moves the data of entry 1 to end - 10, so 10 of its 337 bytes remain. The last two leave the
    // stream whole and change the size in the record, one byte too small or five too large.
    const std::vector<Case> cases = {
        {"offset table past the end", [](Bytes& a) { archive_builder::putU32le(a, 0x20, 0x10000000); },
         "ERROR!! Damaged databin file: its offset table of 268435456 entries runs past the end of the file.\n"},
        {"record past the end",
         [&](Bytes& a) { archive_builder::putU32le(a, 48 + 4, static_cast<std::uint32_t>(end - 8 - kTableBase)); },
         "ERROR!! Entry 1: its record at 0x" + hex8(end - 8) + " runs past the end of the file.\n" + refused +
             "entry 1: its record at 0x" + hex8(end - 8) + " runs past the end of the file.\n"},
        {"stored bytes past the end",
         [&](Bytes& a) { archive_builder::putU64le(a, recordPos(1), end - 10 - kDataBase - kTableBase); },
         refused + "entry 1: its stored bytes run past the end of the file (10 of " +
             std::to_string(entries[1].stored.size()) + " bytes).\n"},
        {"zlib stream damaged",
         [&](Bytes& a) {
             // Hits the stream behind its two-byte zlib header, so that decompression starts and
             // fails on the way. Where it notices is up to zlib, and the case therefore has no
             // fixed output.
             a[pos2 + 20] ^= 0xFF;
             a[pos2 + 21] ^= 0xFF;
         },
         ""},
        {"zlib stream longer than size",
         [&](Bytes& a) { archive_builder::putU32le(a, recordPos(2) + 8, entries[2].size - 1); },
         refused + "entry 2: its zlib stream holds more than " + std::to_string(entries[2].size - 1) + " bytes.\n"},
        {"zlib stream shorter than size",
         [&](Bytes& a) { archive_builder::putU32le(a, recordPos(0) + 8, entries[0].size + 5); },
         refused + "entry 0: its zlib stream holds " + std::to_string(entries[0].size) + " bytes, not " +
             std::to_string(entries[0].size + 5) + ".\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // Each case damages a fresh copy in a fresh directory, so no damage carries over to the
        // next.
        Bytes damaged = good.bytes;
        c.damage(damaged);
        writeFile(kArchive, damaged);
        // compact() passes --force, so this shows as well that forcing does not override the
        // refusal of a damaged archive.
        const ToolRun run = compact();
        EXPECT_EQ(run.exitStatus, 2) << c.name;
        // An empty expected output marks the case whose message ends in a varying count; only its
        // fixed beginning is compared.
        if (c.output.empty()) {
            EXPECT_EQ(run.output.rfind(toolLines(refused + "entry 2: its zlib stream is damaged after "), 0), 0)
                << c.name << ": " << run.output;
        } else {
            EXPECT_EQ(run.output, toolLines(c.output)) << c.name;
        }
        EXPECT_EQ(readFile(kArchive).value(), damaged) << c.name;
        EXPECT_FALSE(std::filesystem::exists(kTempFile)) << c.name;
    }
}

TEST(CompactE2E, WrongWordsAndMissingArchivesAreUsageErrors) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string output;
        bool usageLine;
    };
    // The first two have too few or too many archives and get the usage line. The third is well
    // formed, its command word in another case, and fails on opening the file: also status 2, but
    // with a message on standard output and no usage line.
    const Case cases[] = {
        {{"ngpcCompact"}, "", true},
        {{"ngpcCompact", "a.bin", "b.bin"}, "", true},
        {{"NGPCcompact", "missing.bin"}, "ERROR!! Can't open databin file missing.bin\n", false},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.args.size();
        EXPECT_EQ(run.output, toolLines(c.output)) << c.args.size();
        const std::string usage = toolLines("usage: databin ngpcCompact ARCHIVE [--force] [--dry-run]\n");
        // Only the end of the error stream is compared, so the wording of the error before the
        // usage line is left open.
        EXPECT_EQ(run.errors.ends_with(usage), c.usageLine) << run.errors;
    }
    EXPECT_FALSE(std::filesystem::exists("_outData"));
}

}  // namespace
