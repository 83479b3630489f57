// Kinds at work end to end: ngpcFind (text, JSON, selectors, damaged entries, usage), and
// ngpcExtract by kind with --name-by-kind, whose files ngpcImportDir takes back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::compressedEntry;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The six contents in entry order. The offsets the tests expect follow from these layouts: in the
// first, 4 + 60 bytes stand before "the blue sword", where "sword" begins 9 further on, at 73 =
// 0x49.
std::vector<Bytes> contents() {
    Bytes model = archive_builder::modelContent("hero", 0x200);
    const Bytes twice = textBytes("swordsword");
    // The copy overwrites in place, so the model stays 0x200 bytes long. The two words touch, at
    // 0x100 and 0x105, and are to be counted as two matches.
    std::copy(twice.begin(), twice.end(), model.begin() + 0x100);
    return {
        concat({textBytes("DDS "), Bytes(60, 0), textBytes("the blue sword"), Bytes(222, 0)}),  // 300 bytes
        concat({textBytes("OggS"), Bytes{0, 2}, Bytes(200, 7)}),
        model,
        textBytes("a sword for the hero"),
        concat({Bytes{1, 2}, textBytes("Sword "), Bytes{'s', 0, 'w', 0, 'o', 0, 'r', 0, 'd', 0}}),
        Bytes(4000, 'd'),
    };
}

// A texture, a sound, a model and its companion, data, and an entry whose stream is damaged
// from its first byte.
Bytes searchedArchive() {
    const std::vector<Bytes> content = contents();
    ArchiveBuilder builder;
    builder.add(compressedEntry(content[0]));
    builder.add(storedEntry(content[1]));
    builder.add(compressedEntry(content[2]));
    builder.add(storedEntry(content[3]));
    builder.add(storedEntry(content[4]));
    builder.add(compressedEntry(content[5]));
    archive_builder::Placement placement;
    Bytes bytes = builder.build(&placement);
    bytes[placement.dataPos[5]] = 0;  // a zlib header no stream has
    return bytes;
}

constexpr const char* kDamage = "ERROR!! Entry 5: its zlib stream is damaged after 0 of 4000 bytes.\n";
// The five readable contents add up to 1056 bytes. Entry 5 adds nothing, as its stream fails
// before the first byte, though it still counts as searched.
constexpr std::uint64_t kSearchedBytes = 300 + 206 + 0x200 + 20 + 18;

// `searched` counts the entries the selectors pick, a damaged one included: --in 3-5 gives 3, but
// only the 20 + 18 bytes of entries 3 and 4.
std::string summary(int searched, int matched, std::uint64_t bytes) {
    return "Searched " + std::to_string(searched) + " entries: " + std::to_string(matched) + " matched, " +
           std::to_string(bytes) + " bytes searched\n";
}

TEST(FindE2E, PrintsEveryEntryThatHoldsANeedleAndTheDamage) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", searchedArchive());
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string output;
    };
    const std::string all = summary(6, 0, kSearchedBytes);
    // The status is 0 as soon as one entry matches, even beside a damaged one, 1 when none does
    // and 2 when the archive can't be opened. The damage line comes after the matches and before
    // the summary, and just when entry 5 is among the selected. Several needles or several --in
    // add up: an entry needs to match only one of them.
    const Case cases[] = {
        {{"ngpcFind", "archive.bin", "sword"},
         0,
         "Entry 0: 0000.dat, dds, 1 match, the first at 0x49\n"
         "Entry 2: 00002_hero.TMC, model, 2 matches, the first at 0x100\n"
         "Entry 3: 00003_hero.TMCL, companion, 1 match, the first at 0x2\n" +
             std::string(kDamage) + summary(6, 3, kSearchedBytes)},
        {{"find", "archive.bin", "SWORD", "--ignore-case", "--in", "3-5"},
         0,
         "Entry 3: 00003_hero.TMCL, companion, 1 match, the first at 0x2\n"
         "Entry 4: 0004.dat, data, 1 match, the first at 0x2\n" +
             std::string(kDamage) + summary(3, 2, 20 + 18)},
        {{"ngpcFind", "archive.bin", "sword", "--utf16", "--in", "4"},
         0,
         "Entry 4: 0004.dat, data, 1 match, the first at 0x8\n" + summary(1, 1, 18)},
        {{"ngpcFind", "archive.bin", "--hex", "4444 5320", " 4f 6767  53 ", "--in", "kind:dds", "--in", "kind:o*"},
         0,
         "Entry 0: 0000.dat, dds, 1 match, the first at 0x0\n"
         "Entry 1: 0001.dat, ogg, 1 match, the first at 0x0\n" +
             summary(2, 2, 300 + 206)},
        {{"ngpcFind", "archive.bin", "hero", "--in", "*.TMC*"},
         0,
         "Entry 2: 00002_hero.TMC, model, 1 match, the first at 0x50\n"
         "Entry 3: 00003_hero.TMCL, companion, 1 match, the first at 0x10\n" +
             summary(2, 2, 0x200 + 20)},
        {{"ngpcFind", "archive.bin", "no such text"}, 1, std::string(kDamage) + all},
        {{"ngpcFind", "archive.bin", "sword", "--in", "kind:png"}, 1, summary(0, 0, 0)},
        {{"ngpcFind", "missing.bin", "sword"}, 2, "ERROR!! Can't open the databin file missing.bin\n"},
    };
    for (const Case& c : cases) {
        const test_support::ToolRun run = runTool(c.words);
        EXPECT_EQ(run.exitStatus, c.status) << c.words[2];
        EXPECT_EQ(run.output, toolLines(c.output)) << c.words[2];
        // Damage and a missing archive are reported in the normal output; the errors stay empty
        // here, unlike with wrong words, whose usage line goes there.
        EXPECT_EQ(run.errors, "") << c.words[2];
    }
    EXPECT_FALSE(std::filesystem::exists("_outData"));
}

TEST(FindE2E, JsonIsOneDocumentOfTheSame) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", searchedArchive());
    const test_support::ToolRun run = runTool({"ngpcFind", "archive.bin", "sword", "--json"});
    EXPECT_EQ(run.exitStatus, 0);
    // parse throws on text before or after the document, so the damage has to be in "problems" and
    // not in a line of its own.
    const nlohmann::json doc = nlohmann::json::parse(run.output);
    // Needles are given as the hex digits of their bytes: "sword" is 73 77 6f 72 64.
    EXPECT_EQ(doc["needles"], nlohmann::json::array({"73776f7264"}));
    // A fatal check, because indexing a const JSON array past its end is undefined. Only the
    // entries with a match are listed, so index 1 is entry 2.
    ASSERT_EQ(doc["entries"].size(), 3u);
    EXPECT_EQ(
        doc["entries"][1],
        nlohmann::json(
            {{"entry", 2}, {"name", "00002_hero.TMC"}, {"kind", "model"}, {"matches", 2}, {"firstMatch", 0x100}}));
    ASSERT_EQ(doc["problems"].size(), 1u);
    EXPECT_EQ(doc["problems"][0]["entry"], 5);
    EXPECT_EQ(doc["problems"][0]["fault"], "streamDamaged");
    EXPECT_EQ(
        doc["summary"],
        nlohmann::json(
            {{"entriesSearched", 6}, {"entriesMatched", 3}, {"bytesSearched", kSearchedBytes}, {"entriesDamaged", 1}}));
}

TEST(FindE2E, WrongWordsEndWithTheUsageLineAndStatus2) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", searchedArchive());
    const std::string usage = toolLines(
        "usage: databin ngpcFind ARCHIVE NEEDLE... [--in SELECTOR]... [--hex] [--ignore-case] [--utf16] [--json]\n");
    // Too few words, an unknown flag, unfit hex, flags that exclude each other, an empty needle
    // and bad selectors. "44 4 453" has six digits, enough for three bytes, but is refused because
    // its blanks split them into groups of 2, 1 and 3.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"ngpcFind", "archive.bin"},
             {"ngpcFind", "archive.bin", "x", "--fast"},
             {"ngpcFind", "archive.bin", "--hex", "4"},
             {"ngpcFind", "archive.bin", "--hex", "4 4"},  // blanks stand between whole bytes only
             {"ngpcFind", "archive.bin", "--hex", "44 4 453"},
             {"ngpcFind", "archive.bin", "--hex", " "},
             {"ngpcFind", "archive.bin", "--hex", "zz"},
             {"ngpcFind", "archive.bin", "--hex", "44", "--utf16"},
             {"ngpcFind", "archive.bin", ""},
             {"ngpcFind", "archive.bin", "x", "--in", "5-3"},
             {"ngpcFind", "archive.bin", "x", "--in", "kind:"},
         }) {
        const test_support::ToolRun run = runTool(words);
        EXPECT_EQ(run.exitStatus, 2) << words.back();
        EXPECT_EQ(run.output, "") << words.back();
        // Other text may come before the usage line, but nothing after it: the position found plus
        // its length must reach the end of the errors.
        const std::size_t at = run.errors.find(usage);
        EXPECT_TRUE(at != std::string::npos && at + usage.size() == run.errors.size()) << run.errors;
    }
}

TEST(KindExtractE2E, NamesByKindAndTheFilesGoBackIntoTheirEntries) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", searchedArchive());
    const std::vector<Bytes> content = contents();
    // Two entries are chosen by kind and two by number. Entry 5 is left out, so its damage does
    // not touch the status.
    const test_support::ToolRun run =
        runTool({"ngpcExtract", "archive.bin", "out", "kind:dds", "kind:ogg", "2", "3", "--name-by-kind"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, toolLines("Extracted 4 of 6 entries to out\n"));
    // The kind replaces the .dat of entries 0 and 1; the model and its companion have names of
    // their own and keep them.
    const std::map<std::string, Bytes> expected = {{"0000.dds", content[0]},
                                                   {"0001.ogg", content[1]},
                                                   {"00002_hero.TMC", content[2]},
                                                   {"00003_hero.TMCL", content[3]}};
    EXPECT_EQ(test_support::readTree("out"), expected);
    // Without the flag, the names are the unpack's.
    EXPECT_EQ(runTool({"ngpcExtract", "archive.bin", "plain", "kind:dds"}).output,
              toolLines("Extracted 1 of 6 entries to plain\n"));
    EXPECT_EQ(test_support::readTree("plain"), (std::map<std::string, Bytes>{{"0000.dat", content[0]}}));

    // 504 bytes instead of 300, still starting with "DDS ", saved under the name the kind gave:
    // the import has to find entry 0 from "0000.dds".
    const Bytes edited = concat({textBytes("DDS "), Bytes(500, 9)});
    archive_builder::writeFile("out/0000.dds", edited);
    const test_support::ToolRun put = runTool({"ngpcImportDir", "out", "archive.bin"});
    EXPECT_EQ(put.exitStatus, 0);
    EXPECT_EQ(put.output.substr(0, 36), "Replaced entry 0 with 0000.dds: 504 ");
    EXPECT_NE(put.output.find(toolLines("Replaced 1, unchanged 3, skipped 0.\n")), std::string::npos) << put.output;
    // Extracted into a fresh folder and without the flag, so the entry is read from the archive
    // again and gets its .dat name back.
    EXPECT_EQ(runTool({"ngpcExtract", "archive.bin", "again", "0"}).exitStatus, 0);
    EXPECT_EQ(test_support::readTree("again"), (std::map<std::string, Bytes>{{"0000.dat", edited}}));
}

TEST(KindExtractE2E, SelectorsThatPickNoEntryCreateNoFolder) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", searchedArchive());
    // A number, a kind, and a pattern with a range. The entries are 0 to 5, so 6-9 starts just
    // past the last one.
    for (const std::vector<std::string>& selectors :
         std::vector<std::vector<std::string>>{{"500"}, {"kind:png"}, {"*.xyz", "6-9"}}) {
        std::vector<std::string> words = {"ngpcExtract", "archive.bin", "out dir"};
        words.insert(words.end(), selectors.begin(), selectors.end());
        const test_support::ToolRun run = runTool(words);
        EXPECT_EQ(run.exitStatus, 1) << selectors[0];
        EXPECT_EQ(run.output, toolLines("Extracted nothing: no entry of the 6 is selected; out dir is not created\n"))
            << selectors[0];
        EXPECT_FALSE(std::filesystem::exists("out dir")) << selectors[0];
    }
    // Every entry of an archive of none still makes the folder, as the unpack makes _outData/.
    archive_builder::writeFile("empty.bin", ArchiveBuilder().build());
    // No selector is given here, which means every entry: having none to extract is then a success
    // with status 0, whereas selectors that pick nothing end with status 1.
    const test_support::ToolRun run = runTool({"ngpcExtract", "empty.bin", "out"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, toolLines("Extracted 0 of 0 entries to out\n"));
    EXPECT_TRUE(std::filesystem::is_directory("out"));
}

}  // namespace
