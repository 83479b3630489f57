// The reading commands end to end: ngpcList (text and JSON), ngpcVerify and ngpcExtract on
// archives built in code, standard output compared byte for byte, files compared with the unpack's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"
#include "support/unpack_tool.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::compressedEntry;
using archive_builder::modelContent;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using test_support::readTree;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::Tree;

// Builds archives in memory, some with damage at known places, runs the tool on them and compares
// its output and files with expected text and trees. listedArchive() serves the listing and
// short-word tests, damagedArchive() the verify and extract tests. Both build first and break
// bytes afterwards, because the Placement filled in by the build says where the bytes lie. The
// unpack's own tree, fetched by unpackedTree(), is the reference for what the extract writes.
constexpr std::size_t kDeadSpace = 100;  // bytes an earlier import left behind, at the end

struct BuiltArchive {
    Bytes bytes;
    // Positions as the builder laid them out, before the damage; for entry 5 they are not what the
    // tool reports.
    archive_builder::Placement placement;
    // Content by entry number, before the damage. Entry 5's is empty because its record can't be
    // reached, although "lost" is stored for it.
    std::vector<Bytes> contents;
};

// A model (compressed) and its companion (stored), a stored entry, a compressed one, one whose
// stream is damaged from its first byte, one whose record lies past the end, and dead space.
BuiltArchive listedArchive() {
    BuiltArchive built;
    // The first four bytes give a kind such as "tag:plai" or "tag:zzzz". The 'd' entry is listed
    // as plain "data" all the same, since none of it decodes, and the 'c' entry as the companion
    // of the model before it.
    built.contents = {modelContent("hero", 0x200),
                      Bytes(300, 'c'),
                      textBytes("plain stored"),
                      Bytes(5000, 'z'),
                      Bytes(4000, 'd'),
                      {}};
    ArchiveBuilder builder;
    // The order fixes the entry numbers that the expected rows, names and error lines use, and it
    // puts the companion straight after its model.
    builder.add(compressedEntry(built.contents[0]));
    builder.add(storedEntry(built.contents[1]));
    builder.add(storedEntry(built.contents[2]));
    builder.add(compressedEntry(built.contents[3]));
    builder.add(compressedEntry(built.contents[4]));
    builder.add(storedEntry(textBytes("lost")));
    builder.trailing(Bytes(kDeadSpace, 0xEE));
    // Must come before the damage below, which needs the positions and the finished offset table.
    built.bytes = builder.build(&built.placement);
    built.bytes[built.placement.dataPos[4]] = 0;  // a zlib header no stream has
    // The offset table follows the 48-byte header with four little-endian bytes per entry, so
    // entry 5's offset is at 0x30 + 20 = 0x44. The new value lies far past the end of this small
    // file.
    archive_builder::putU32le(built.bytes, 0x30 + 4 * 5, 0x7FFFFFF0);
    return built;
}

// The kinds of listedArchive(): most entries first, then by kind.
const std::string kListedKinds =
    "kind       entries  content bytes\n"
    "data             2           4000\n"
    "companion        1            300\n"
    "model            1            512\n"
    "tag:plai         1             12\n"
    "tag:zzzz         1           5000\n";

std::string hex(std::uint64_t value) {
    // Room for "0x", 16 digits and the terminating zero, 19 bytes at most.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    // Text wider than the column comes back whole; the test before the subtraction keeps the
    // unsigned difference from wrapping. padLeft("12", 4) gives two spaces and "12".
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}
std::string padRight(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

TEST(ListE2E, ListsEveryEntryWithItsDamageAndTheUnusedBytes) {
    ScratchDir dir;
    const BuiltArchive built = listedArchive();
    archive_builder::writeFile("archive.bin", built.bytes);
    const test_support::ToolRun run = runTool({"ngpcList", "archive.bin"});
    // The listing is complete, yet damage in any entry makes the status 1.
    EXPECT_EQ(run.exitStatus, 1);
    const auto& pos = built.placement.dataPos;
    // The data of the entries lies back to back, so the distance to the next entry's data is the
    // stored size. This keeps the test free of fixed compressed sizes, which depend on the zlib in
    // use.
    const std::uint32_t stored0 = static_cast<std::uint32_t>(pos[1] - pos[0]);
    const std::uint32_t stored3 = static_cast<std::uint32_t>(pos[4] - pos[3]);
    const std::uint32_t stored4 = static_cast<std::uint32_t>(pos[5] - pos[4]);
    struct Row {
        const char* name;
        const char* kind;
        std::uint64_t size;
        std::uint64_t stored;
        const char* method;
        std::uint64_t at;
    };
    // The sizes are those the records state, so entry 4 shows 4000 although nothing of it decodes.
    const Row rows[] = {
        {"00000_hero.TMC", "model", 0x200, stored0, "zlib", pos[0]},
        {"00001_hero.TMCL", "companion", 300, 300, "stored", pos[1]},
        {"0002.dat", "tag:plai", 12, 12, "stored", pos[2]},
        {"0003.dat", "tag:zzzz", 5000, stored3, "zlib", pos[3]},
        {"0004.dat", "data", 4000, stored4, "zlib", pos[4]},  // nothing of it decodes
        {"0005.dat", "data", 0, 0, "stored", 0},
    };
    std::string expected = "entry  name             kind       size  stored  method  data at\n";
    // Each column is as wide as its longest cell or heading: 15 for "00001_hero.TMCL", 9 for
    // "companion", 4 for "size", 6 for "stored" and "method". Two spaces separate the columns.
    for (std::size_t i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        expected += padLeft(std::to_string(i), 5) + "  " + padRight(r.name, 15) + "  " + padRight(r.kind, 9) + "  " +
                    padLeft(std::to_string(r.size), 4) + "  " + padLeft(std::to_string(r.stored), 6) + "  " +
                    padRight(r.method, 6) + "  " + hex(r.at) + "\n";
    }
    // The record of entry 5 reads as zeros: no stored bytes, at the header's data position 0.
    expected.insert(expected.find("    5  "), "ERROR!! Entry 4: its zlib stream is damaged after 0 of 4000 bytes.\n");
    // A damage line follows the row of its entry. Entry 4's was therefore inserted in front of row
    // 5, found by its padded number, and entry 5's goes at the end of the rows.
    expected += "ERROR!! Entry 5: its record at 0x7FFFFFF0 runs past the end of the file.\n";
    // Comes to 9824. Entry 5 adds nothing, and the damaged entry 4 counts with its full 4000.
    const std::uint64_t content = 0x200 + 300 + 12 + 5000 + 4000;
    // Entry 5's old record and its 4 stored bytes are no longer pointed at, besides the dead space.
    expected += "6 entries, " + std::to_string(content) + " content bytes, " + std::to_string(built.bytes.size()) +
                " archive bytes, " + std::to_string(kDeadSpace + 32 + 4) + " unused bytes\n";
    expected += kListedKinds;
    EXPECT_EQ(run.output, toolLines(expected));
    // Damage is part of the listing on standard output, not a message on standard error.
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(std::filesystem::exists("_outData"));
}

TEST(ListE2E, KindsPrintOnlyTheDamageAndTheCountOfEachKind) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", listedArchive().bytes);
    // The options may stand after the archive, as here, or before it, as in the JSON run below.
    const test_support::ToolRun run = runTool({"ngpcList", "archive.bin", "--kinds"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, toolLines("ERROR!! Entry 4: its zlib stream is damaged after 0 of 4000 bytes.\n"
                                    "ERROR!! Entry 5: its record at 0x7FFFFFF0 runs past the end of the file.\n" +
                                    kListedKinds));
    const test_support::ToolRun json = runTool({"ngpcList", "--kinds", "--json", "archive.bin"});
    EXPECT_EQ(json.exitStatus, 1);
    const nlohmann::json doc = nlohmann::json::parse(json.output);
    // With --kinds the JSON holds nothing but "kinds": no header, entries or summary.
    EXPECT_EQ(doc.size(), 1u);
    ASSERT_EQ(doc["kinds"].size(), 5u);
    // "data" leads with its two entries; the other four kinds have one each and follow by name,
    // which puts "tag:zzzz" last.
    EXPECT_EQ(doc["kinds"][0], nlohmann::json({{"kind", "data"}, {"entries", 2}, {"contentBytes", 4000}}));
    EXPECT_EQ(doc["kinds"][4], nlohmann::json({{"kind", "tag:zzzz"}, {"entries", 1}, {"contentBytes", 5000}}));
}

TEST(ListE2E, JsonHoldsTheHeaderEveryEntryAndTheSummary) {
    ScratchDir dir;
    const BuiltArchive built = listedArchive();
    archive_builder::writeFile("archive.bin", built.bytes);
    // The command word is accepted in capitals too.
    const test_support::ToolRun run = runTool({"NGPCLIST", "--json", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 1);
    const nlohmann::json doc = nlohmann::json::parse(run.output);
    EXPECT_EQ(doc["archive"]["size"], built.bytes.size());
    EXPECT_EQ(doc["archive"]["tableBase"], 0);
    EXPECT_EQ(doc["archive"]["dataBase"], 0);
    EXPECT_EQ(doc["archive"]["fileCount"], 6);
    ASSERT_EQ(doc["entries"].size(), 6u);
    const char* names[] = {"00000_hero.TMC", "00001_hero.TMCL", "0002.dat", "0003.dat", "0004.dat", "0005.dat"};
    const char* kinds[] = {"model", "companion", "tag:plai", "tag:zzzz", "data", "data"};
    for (std::size_t i = 0; i < 6; ++i) {
        const nlohmann::json& entry = doc["entries"][i];
        EXPECT_EQ(entry["entry"], i);
        EXPECT_EQ(entry["name"], names[i]);
        EXPECT_EQ(entry["kind"], kinds[i]);
        EXPECT_EQ(entry["size"], i == 5 ? 0 : built.contents[i].size());
        // Entry 5 is left out because its table offset no longer leads to where the builder put
        // it; its reported recordPos is checked further down.
        if (i < 5) {
            EXPECT_EQ(entry["dataPos"], built.placement.dataPos[i]);
            EXPECT_EQ(entry["recordPos"], built.placement.recordPos[i]);
        }
        EXPECT_EQ(entry["method"], (i == 0 || i == 3 || i == 4) ? "zlib" : "stored");
        EXPECT_EQ(entry["problems"].size(), (i >= 4) ? 1u : 0u);
    }
    EXPECT_EQ(doc["entries"][1]["storedSize"], 300);
    // "fault" is a fixed word for programs to test, while "message" is the text line without its
    // "ERROR!! Entry 4: " start.
    EXPECT_EQ(doc["entries"][4]["problems"][0]["fault"], "streamDamaged");
    EXPECT_EQ(doc["entries"][4]["problems"][0]["message"], "its zlib stream is damaged after 0 of 4000 bytes.");
    EXPECT_EQ(doc["entries"][5]["problems"][0]["fault"], "recordPastEnd");
    EXPECT_EQ(doc["entries"][5]["recordPos"], 0x7FFFFFF0);
    EXPECT_EQ(doc["summary"]["entries"], 6);
    EXPECT_EQ(doc["summary"]["contentBytes"], 0x200 + 300 + 12 + 5000 + 4000);
    EXPECT_EQ(doc["summary"]["archiveBytes"], built.bytes.size());
    EXPECT_EQ(doc["summary"]["unusedBytes"], kDeadSpace + 32 + 4);
    ASSERT_EQ(doc["summary"]["kinds"].size(), 5u);
    EXPECT_EQ(doc["summary"]["kinds"][1],
              nlohmann::json({{"kind", "companion"}, {"entries", 1}, {"contentBytes", 300}}));
}

TEST(ListE2E, JsonNamesEscapeEveryByteOutsidePrintableAscii) {
    if (test_support::toolIsWindows()) GTEST_SKIP() << "Windows names hold '_' for control bytes already";
    ScratchDir dir;
    ArchiveBuilder builder;
    // The name is split into two literals because 'b' is a hexadecimal digit and would otherwise
    // be read as part of the \xff escape.
    builder.add(
        storedEntry(modelContent("a\x01\xff"
                                 "b",
                                 0x80)));
    archive_builder::writeFile("archive.bin", builder.build());
    const test_support::ToolRun text = runTool({"ngpcList", "archive.bin"});
    // The text listing escapes the control byte but prints 0xFF as it is.
    EXPECT_NE(text.output.find("00000_a\\x01\xff"
                               "b.TMC"),
              std::string::npos)
        << text.output;
    const test_support::ToolRun json = runTool({"ngpcList", "archive.bin", "--json"});
    EXPECT_EQ(json.exitStatus, 0);
    // JSON text has to be valid UTF-8, which a lone 0xFF is not, so this byte is escaped as well.
    // The backslashes are still there after parsing: they belong to the name's text.
    EXPECT_EQ(nlohmann::json::parse(json.output)["entries"][0]["name"], "00000_a\\x01\\xffb.TMC");
}

// Every entry damaged in one of the unpack's ways, and the lines the unpack prints for them.
struct DamagedArchive {
    Bytes bytes;
    std::string unpackErrors;  // the unpack's error lines, in its order
};

DamagedArchive damagedArchive() {
    // The fixed seed gives the same content on every run.
    archive_builder::Rng rng(9);
    const Bytes content = archive_builder::gameLikeContent(rng, 3000);
    ArchiveBuilder builder;
    builder.add(storedEntry(textBytes("fine")));
    builder.add(compressedEntry(content));  // 1: checksum broken below
    archive_builder::Entry tooLong = compressedEntry(Bytes(3000, 'm'));
    // The stream itself is sound and decodes to 3000 bytes; only the size in the record is
    // lowered.
    tooLong.size = 1000;  // 2: holds more than its size
    builder.add(tooLong);
    builder.add(storedEntry(textBytes("record lost")));  // 3: its record moved past the end
    builder.add(compressedEntry(content));               // 4: sound
    archive_builder::Placement placement;
    DamagedArchive damaged{builder.build(&placement), {}};
    // The byte before entry 2's data is the last one of entry 1's stream. A zlib stream ends with
    // a checksum of its content, so the flipped bit shows only after everything has decoded: "3000
    // of 3000 bytes".
    damaged.bytes[placement.dataPos[2] - 1] ^= 1;
    // Entry 3's offset is at 0x30 + 12 = 0x3C.
    archive_builder::putU32le(damaged.bytes, 0x30 + 4 * 3, 0x7FFFFFF0);
    const std::string n = std::to_string(content.size());
    // Entry 3 comes first because the unpack reports unreachable records before it decodes any
    // entry.
    damaged.unpackErrors =
        "ERROR!! Entry 3: its record at 0x7FFFFFF0 runs past the end of the file.\n"
        "ERROR!! Entry 1: its zlib stream is damaged after " +
        n + " of " + n +
        " bytes.\n"
        "ERROR!! Entry 2: its zlib stream holds more than 1000 bytes.\n";
    return damaged;
}

TEST(VerifyE2E, SoundArchiveChecksEveryEntry) {
    ScratchDir dir;
    ArchiveBuilder builder;
    builder.add(storedEntry(textBytes("hello")));
    builder.add(compressedEntry(Bytes(1000, 'a')));
    archive_builder::writeFile("archive.bin", builder.build());
    const test_support::ToolRun run = runTool({"ngpcVerify", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 0);
    // 5 bytes of "hello" and 1000 of 'a'.
    EXPECT_EQ(run.output, toolLines("Checked 2 entries: 0 damaged, 1005 bytes decoded\n"));
    EXPECT_EQ(run.errors, "");  // no progress line: standard error is no terminal
    EXPECT_FALSE(std::filesystem::exists("_outData"));
}

TEST(VerifyE2E, DamagedEntriesGetTheUnpacksLinesEntryByEntry) {
    ScratchDir dir;
    const DamagedArchive damaged = damagedArchive();
    archive_builder::writeFile("archive.bin", damaged.bytes);
    const test_support::ToolRun unpack = runTool({"ngpcUnpack", "archive.bin"});
    // Ties the expected lines to the unpack's real output before the verify is held against them.
    EXPECT_EQ(unpack.output, toolLines(damaged.unpackErrors));
    const test_support::ToolRun run = runTool({"ngpcVerify", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 1);
    // The same lines; the record's line comes with its entry rather than before all others.
    const std::string decoded = std::to_string(4 + 3000 + 1000 + 0 + 3000);
    EXPECT_EQ(run.output, toolLines("ERROR!! Entry 1: its zlib stream is damaged after 3000 of 3000 bytes.\n"
                                    "ERROR!! Entry 2: its zlib stream holds more than 1000 bytes.\n"
                                    "ERROR!! Entry 3: its record at 0x7FFFFFF0 runs past the end of the file.\n"
                                    "Checked 5 entries: 3 damaged, " +
                                    decoded + " bytes decoded\n"));
}

Tree unpackedTree(const std::string& archive) {
    test_support::Unpacked unpacked = test_support::unpackWithTool(archive);
    // The folder has to go, as callers check that the extract makes no _outData of its own.
    std::filesystem::remove_all("_outData");
    // A member of a local is not moved by a plain return, so the move is spelled out to spare a
    // copy of the tree.
    return std::move(unpacked.tree);
}

Tree only(const Tree& all, std::initializer_list<const char*> names) {
    Tree some;
    // at() throws for a name the unpack did not write, so a mistyped name fails the test rather
    // than expecting an empty file.
    for (const char* name : names) some[name] = all.at(name);
    return some;
}

TEST(ExtractE2E, SelectorsPickEntriesByNumberRangeAndPattern) {
    ScratchDir dir;
    archive_builder::SampleOptions options;
    options.entryCount = 30;
    // The spaces in this name and in the output folder's check that paths pass through whole.
    archive_builder::writeFile("a b.databin", archive_builder::sampleArchive(options).build());
    const Tree all = unpackedTree("a b.databin");
    // The cases below are written for a model at 18 with its companion at 19; stop if the sample
    // has no such pair.
    ASSERT_TRUE(all.count("00018_model18.TMC") && all.count("00019_model18.TMCL"));
    struct Case {
        const char* what;
        std::vector<std::string> selectors;
        Tree expected;
    };
    // A pattern has to match the whole name, so "*.TMC" leaves out the .TMCL companion. Entry 19
    // alone still gets its name from model 18, which is not selected. A range past the last entry
    // is no error, and several selectors add up: "002?.dat" and "0" give 11 entries.
    const Case cases[] = {
        {"no selector: the unpack's tree", {}, all},
        {"a number", {"7"}, only(all, {"0007.dat"})},
        {"a range", {"2-4"}, only(all, {"0002.dat", "0003.dat", "0004.dat"})},
        {"a companion keeps its model's name", {"19"}, only(all, {"00019_model18.TMCL"})},
        {"a suffix pattern", {"*.TMC"}, only(all, {"00018_model18.TMC"})},
        {"a prefix pattern", {"00019_*"}, only(all, {"00019_model18.TMCL"})},
        {"'?' and numbers together",
         {"002?.dat", "0"},
         only(all, {"0000.dat", "0020.dat", "0021.dat", "0022.dat", "0023.dat", "0024.dat", "0025.dat", "0026.dat",
                    "0027.dat", "0028.dat", "0029.dat"})},
        {"numbers past the end select nothing more", {"99-200", "19"}, only(all, {"00019_model18.TMCL"})},
        {"a kind", {"kind:model"}, only(all, {"00018_model18.TMC"})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"ngpcExtract", "a b.databin", "out dir/x/y"};
        args.insert(args.end(), c.selectors.begin(), c.selectors.end());
        const test_support::ToolRun run = runTool(args);
        EXPECT_EQ(run.exitStatus, 0) << c.what;
        EXPECT_EQ(run.output,
                  toolLines("Extracted " + std::to_string(c.expected.size()) + " of 30 entries to out dir/x/y\n"))
            << c.what;
        EXPECT_EQ(readTree("out dir/x/y"), c.expected) << c.what;
        EXPECT_FALSE(std::filesystem::exists("_outData")) << c.what;
        // The next case uses the same folder, and files left in it would show up in its tree.
        std::filesystem::remove_all("out dir");
    }
}

TEST(ExtractE2E, DamagedEntriesAreReportedAndWrittenAsTheUnpackWritesThem) {
    ScratchDir dir;
    const DamagedArchive damaged = damagedArchive();
    archive_builder::writeFile("archive.bin", damaged.bytes);
    const Tree all = unpackedTree("archive.bin");
    const test_support::ToolRun run = runTool({"ngpcExtract", "archive.bin", "out/"});
    EXPECT_EQ(run.exitStatus, 1);
    // Damaged entries are written and counted too, hence 5 of 5 beside three error lines and
    // status 1.
    EXPECT_EQ(run.output, toolLines("ERROR!! Entry 1: its zlib stream is damaged after 3000 of 3000 bytes.\n"
                                    "ERROR!! Entry 2: its zlib stream holds more than 1000 bytes.\n"
                                    "ERROR!! Entry 3: its record at 0x7FFFFFF0 runs past the end of the file.\n"
                                    "Extracted 5 of 5 entries to out/\n"));
    EXPECT_EQ(readTree("out"), all);
    // A sound entry alone: no line about the others.
    const test_support::ToolRun one = runTool({"ngpcExtract", "archive.bin", "one", "4"});
    EXPECT_EQ(one.exitStatus, 0);
    EXPECT_EQ(one.output, toolLines("Extracted 1 of 5 entries to one\n"));
}

TEST(ExtractE2E, AFileThatCannotBeWrittenIsReportedAndTheRestWritten) {
    ScratchDir dir;
    ArchiveBuilder builder;
    for (const char* content : {"zero", "one", "two"}) builder.add(storedEntry(textBytes(content)));
    archive_builder::writeFile("archive.bin", builder.build());
    // A folder at the output's name can't be replaced by a file, which makes the write of entry 1
    // fail.
    std::filesystem::create_directories("out/0001.dat");
    const test_support::ToolRun run = runTool({"ngpcExtract", "archive.bin", "out"});
    EXPECT_EQ(run.exitStatus, 1);
    // An entry that could not be written is not counted, unlike a damaged one.
    EXPECT_EQ(run.output, toolLines("ERROR!! Entry 1: can't write the output file out/0001.dat\n"
                                    "Extracted 2 of 3 entries to out\n"));
    EXPECT_EQ(archive_builder::readFile("out/0002.dat"), textBytes("two"));
}

TEST(ReadCommandsE2E, UsageErrorsAndUnreadableArchivesEndWithStatus2) {
    ScratchDir dir;
    ArchiveBuilder cut;
    cut.add(storedEntry(textBytes("x")));
    // The header now claims 1000 entries while the table was built for one; 1000 offsets of four
    // bytes would need 4000 bytes.
    cut.fileCount(1000);
    archive_builder::writeFile("cut.bin", cut.build());
    struct Case {
        std::vector<std::string> args;
        std::string output;
        std::string usage;
    };
    // Each case expects either a line on standard output or a usage text on standard error, never
    // both. A backward range and a number too large for 32 bits are usage errors, and they win
    // over the damage in cut.bin, whose line does not appear.
    const Case cases[] = {
        {{"ngpcList"}, "", "usage: databin ngpcList ARCHIVE [--json] [--kinds]\n"},
        {{"ngpcList", "a", "b"}, "", "usage: databin ngpcList ARCHIVE [--json] [--kinds]\n"},
        {{"ngpcVerify"}, "", "usage: databin ngpcVerify ARCHIVE\n"},
        {{"ngpcVerify", "a", "--fast"}, "", "usage: databin ngpcVerify ARCHIVE\n"},
        {{"ngpcExtract", "a"}, "", "usage: databin ngpcExtract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]\n"},
        {{"ngpcExtract", "cut.bin", "out", "5-3"},
         "",
         "usage: databin ngpcExtract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]\n"},
        {{"ngpcExtract", "cut.bin", "out", "99999999999"},
         "",
         "usage: databin ngpcExtract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]\n"},
        {{"ngpcList", "missing.bin"}, "ERROR!! Can't open the databin file missing.bin\n", ""},
        {{"ngpcVerify", "missing.bin"}, "ERROR!! Can't open the databin file missing.bin\n", ""},
        {{"ngpcExtract", "missing.bin", "out"}, "ERROR!! Can't open the databin file missing.bin\n", ""},
        {{"ngpcVerify", "cut.bin"},
         "ERROR!! Damaged databin file: its offset table of 1000 entries runs past the end of the file.\n",
         ""},
    };
    for (const Case& c : cases) {
        const test_support::ToolRun run = runTool(c.args);
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(run.exitStatus, 2) << what;
        EXPECT_EQ(run.output, toolLines(c.output)) << what;
        // Usage is searched for, since other text may stand around it; where none is expected,
        // standard error has to be empty.
        if (c.usage.empty()) {
            EXPECT_EQ(run.errors, "") << what;
        } else {
            EXPECT_NE(run.errors.find(toolLines(c.usage)), std::string::npos) << what << ": " << run.errors;
        }
        // A refused command must not leave an output folder behind, even when it was given one.
        EXPECT_FALSE(std::filesystem::exists("out")) << what;
        EXPECT_FALSE(std::filesystem::exists("_outData")) << what;
    }
}

}  // namespace

namespace {

// Each reading command's short word, in any case, prints and writes what its full word does.
TEST(ReadSideE2E, ShortWordsDoWhatTheFullWordsDo) {
    struct Case {
        std::vector<std::string> full;
        std::vector<std::string> alias;
    };
    // The aliases vary in case, and the last pair has no archive, to compare the usage errors.
    const Case cases[] = {
        {{"ngpcList", "archive.bin"}, {"list", "archive.bin"}},
        {{"ngpcList", "archive.bin", "--json"}, {"LIST", "archive.bin", "--json"}},
        {{"ngpcVerify", "archive.bin"}, {"Verify", "archive.bin"}},
        {{"ngpcExtract", "archive.bin", "out", "0-2"}, {"extract", "archive.bin", "out", "0-2"}},
        {{"ngpcList"}, {"list"}},
    };
    const BuiltArchive built = listedArchive();
    for (const Case& c : cases) {
        ScratchDir full;
        archive_builder::writeFile("archive.bin", built.bytes);
        const test_support::ToolRun fullRun = runTool(c.full);
        // Read before the second ScratchDir is made, because "." then means the new directory.
        const Tree fullTree = readTree(".");
        ScratchDir alias;
        archive_builder::writeFile("archive.bin", built.bytes);
        const test_support::ToolRun aliasRun = runTool(c.alias);
        EXPECT_EQ(aliasRun.exitStatus, fullRun.exitStatus) << c.alias[0];
        EXPECT_EQ(aliasRun.output, fullRun.output) << c.alias[0];
        // The same lines, but for the command word they name, which is the one typed.
        std::string fullErrors = fullRun.errors;
        // The 8 skips "databin ", so only the command word is replaced. The loop ends because the
        // short word put in no longer matches the full one.
        for (std::size_t at; (at = fullErrors.find("databin " + c.full[0])) != std::string::npos;) {
            fullErrors.replace(at + 8, c.full[0].size(), c.alias[0]);
        }
        EXPECT_EQ(aliasRun.errors, fullErrors) << c.alias[0];
        EXPECT_EQ(readTree("."), fullTree) << c.alias[0];
    }
}

}  // namespace
