// The unpack command end to end: the real binary in a scratch directory, every output file and
// the standard output compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
using archive_builder::Entry;
using archive_builder::modelContent;
using archive_builder::storedEntry;
using test_support::readTree;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::Tree;

using archive_builder::textBytes;

using test_support::Unpacked;

// Both paths are relative, so a caller makes its ScratchDir first. A second call in the same
// directory replaces archive.bin, and nothing here clears the _outData an earlier run left.
Unpacked unpack(const Bytes& archive) {
    archive_builder::writeFile("archive.bin", archive);
    return test_support::unpackWithTool("archive.bin");
}

// The bound is strict: a line is due at each multiple of 100 below the entry count. 252 entries
// give the lines for 100 and 200, and exactly 100 entries give none.
std::string progressLines(std::uint32_t entryCount) {
    std::string lines;
    for (std::uint32_t i = 100; i < entryCount; i += 100)
        lines += "---Unpacked DataFile Count: " + std::to_string(i) + "\n";
    return lines;
}

TEST(UnpackE2E, WritesEveryEntryUnderItsNameWithProgressLines) {
    ScratchDir dir;
    archive_builder::Rng rng(3);
    ArchiveBuilder builder;
    // These calls set where the table and the data go and in what order. The expected tree is
    // keyed by entry index alone, so the layout must not show in the output.
    builder.tableBase(0x40).dataBase(0x123).recordsReversed().dataReversed();
    Tree expected;
    char name[64];
    for (std::uint32_t i = 0; i < 250; ++i) {
        Bytes content = archive_builder::gameLikeContent(rng, 100 + rng.below(3000));
        // True for entries 10, 60, 110, 160 and 210. The entry after a model takes the model's
        // name, hence the `i - 1` below: entry 11 becomes 00011_mdl10.TMCL.
        if (i % 50 == 10) {  // a model, then its companion
            content = modelContent("mdl" + std::to_string(i), 0x60 + content.size());
            std::snprintf(name, sizeof name, "%05u_mdl%u.TMC", i, i);
        } else if (i % 50 == 11) {
            std::snprintf(name, sizeof name, "%05u_mdl%u.TMCL", i, i - 1);
        } else {
            std::snprintf(name, sizeof name, "%04u.dat", i);
        }
        expected[name] = content;
        // The storage kind repeats every 7 entries and the naming every 50, so the two mix: model
        // 210 is stored while the other models are compressed, companion 161 is stored and
        // companion 211 is stored with spare bytes.
        if (i % 7 == 0) {
            builder.add(storedEntry(content));
        } else if (i % 7 == 1) {  // stored with spare bytes after the content: cut to `size`
            Entry entry = storedEntry(content);
            // Only `stored` grows. `expected` already holds the content without these three bytes,
            // so writing them out would fail the tree comparison.
            entry.stored.insert(entry.stored.end(), {9, 9, 9});
            builder.add(entry);
        } else {
            builder.add(compressedEntry(content));
        }
    }
    // The loop added entries 0 to 249, so the two empty ones are 250 and 251.
    builder.add(storedEntry({}));  // storedSize 0 and size 0: an empty file
    expected["0250.dat"] = {};
    builder.add(compressedEntry({}));  // the 8-byte stream of empty input
    expected["0251.dat"] = {};

    const Unpacked first = unpack(builder.build());
    // The whole output is compared, so this also shows that the two empty entries raise no error.
    EXPECT_EQ(first.output, toolLines(progressLines(252)));
    EXPECT_EQ(first.tree, expected);

    // A second run replaces every file of the first.
    archive_builder::writeFile("_outData/0003.dat", textBytes("stale and longer than before, much longer"));
    // The same archive again, over the directory of the first run: an equal tree means 0003.dat
    // was rewritten, neither kept nor appended to.
    const Unpacked second = unpack(builder.build());
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(second.tree, expected);
}

TEST(UnpackE2E, CommandLineCases) {
    ArchiveBuilder builder;
    builder.add(storedEntry(textBytes("hello")));
    const Bytes archive = builder.build();
    const Tree unpacked{{"0000.dat", textBytes("hello")}};
    // Each case expects status 0 and no output, even for an unknown word or a missing archive, so
    // the presence of _outData is what tells a run that unpacked from one that did nothing.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool createsDir;
        // Compared only when `createsDir` is true; the other cases leave it empty.
        Tree tree;
    };
    const Case cases[] = {
        {"no arguments", {}, false, {}},
        {"command word alone", {"ngpcUnpack"}, false, {}},
        {"upper case", {"NGPCUNPACK", "archive.bin"}, true, unpacked},
        {"mixed case", {"NgPcUnPaCk", "archive.bin"}, true, unpacked},
        {"words after the archive are ignored", {"ngpcUnpack", "archive.bin", "extra", "words"}, true, unpacked},
        {"short word", {"unpack", "archive.bin"}, true, unpacked},
        {"short word in upper case", {"UNPACK", "archive.bin", "extra"}, true, unpacked},
        {"short word alone", {"Unpack"}, false, {}},
        {"short word, missing archive", {"unpack", "missing.bin"}, false, {}},
        {"unknown word", {"ngpcUnpackX", "archive.bin"}, false, {}},
        {"unknown short word", {"unpacks", "archive.bin"}, false, {}},
        {"missing archive", {"ngpcUnpack", "missing.bin"}, false, {}},
    };
    for (const Case& c : cases) {
        // A new directory for each case, or the _outData of an earlier case would satisfy or spoil
        // the existence check of the next.
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", archive);
        const test_support::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, 0) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_EQ(std::filesystem::exists("_outData"), c.createsDir) << c.what;
        if (c.createsDir) {
            EXPECT_EQ(readTree("_outData"), c.tree) << c.what;
        }
    }
}

// Unlike a missing archive, which leaves no directory, a readable archive with no entries still
// gets its _outData.
TEST(UnpackE2E, EmptyIndexCreatesTheDirectoryAndWritesNothing) {
    ScratchDir dir;
    const Unpacked unpacked = unpack(ArchiveBuilder().build());
    EXPECT_EQ(unpacked.output, "");
    EXPECT_TRUE(std::filesystem::is_directory("_outData"));
    EXPECT_TRUE(unpacked.tree.empty());
}

// Entry 1 of three is damaged; entries 0 and 2 unpack as if it were sound.
TEST(UnpackE2E, DamagedEntriesAreReportedAndHoldOnlyTheBytesDelivered) {
    archive_builder::Rng rng(5);
    const Bytes content = archive_builder::gameLikeContent(rng, 5000);
    const Bytes stream = archive_builder::zlibCompress(content);
    // `length` must not exceed the content's size, as the iterator range is not checked.
    const auto prefix = [&](std::size_t length) {
        return Bytes(content.begin(), content.begin() + static_cast<long>(length));
    };
    // Only the claimed size changes; the zlib stream stays whole, so the mismatch shows only when
    // the stream is inflated.
    const auto compressedWithSize = [&](std::uint32_t size) {
        Entry entry = compressedEntry(content);
        entry.size = size;
        return entry;
    };
    const std::string n = std::to_string(content.size());

    struct Case {
        const char* what;
        std::function<Bytes()> archive;
        std::string output;
        // What 0001.dat must hold after the error. The file is expected even when nothing could be
        // delivered, and is then empty.
        Bytes entry1;
    };
    // Returns a function that builds the archive when the case runs. It captures by copy because
    // `entry1` and `damage` are gone once withEntry1 has returned.
    const auto withEntry1 = [&](Entry entry1,
                                std::function<void(Bytes&, const archive_builder::Placement&)> damage = {}) {
        return [=] {
            ArchiveBuilder builder;
            builder.add(storedEntry(textBytes("first")));
            builder.add(entry1);
            builder.add(storedEntry(textBytes("last")));
            archive_builder::Placement placement;
            Bytes archive = builder.build(&placement);
            // Damage is done to the finished bytes, at positions the builder reported. An empty
            // function means the entry's own wrong size is the fault under test.
            if (damage) damage(archive, placement);
            return archive;
        };
    };
    // The expected bytes follow from where each fault is met. A zeroed first byte breaks the zlib
    // header, so nothing is delivered. The byte just before entry 2's data is the last of entry
    // 1's stream, part of the checksum that zlib tests after the content, so all of it is
    // delivered. With a claimed size of 3000, the output stops at 3000 bytes.
    const Case cases[] = {
        {"corrupt zlib header",
         withEntry1(compressedEntry(content), [](Bytes& a, const auto& p) { a[p.dataPos[1]] = 0; }),
         "ERROR!! Entry 1: its zlib stream is damaged after 0 of " + n + " bytes.\n",
         {}},
        {"bad checksum",
         withEntry1(compressedEntry(content), [](Bytes& a, const auto& p) { a[p.dataPos[2] - 1] ^= 1; }),
         "ERROR!! Entry 1: its zlib stream is damaged after " + n + " of " + n + " bytes.\n", content},
        {"stream holds more than size", withEntry1(compressedWithSize(3000)),
         "ERROR!! Entry 1: its zlib stream holds more than 3000 bytes.\n", prefix(3000)},
        {"stream holds less than size", withEntry1(compressedWithSize(static_cast<std::uint32_t>(content.size() + 10))),
         "ERROR!! Entry 1: its zlib stream holds " + n + " bytes, not " + std::to_string(content.size() + 10) + ".\n",
         content},
        {"size claims 4 GiB", withEntry1(compressedWithSize(0xFFFFFFFF)),
         "ERROR!! Entry 1: its zlib stream holds " + n + " bytes, not 4294967295.\n", content},
        {"stored bytes run past the end",
         [&] {
             // The cut entry is added last so that its data end the file: exactly the content's
             // bytes are then left of the 4294967280 (0xFFFFFFF0) claimed. In the middle, the
             // bytes of "last" would count too. The swap then exchanges two 4-byte table slots,
             // 0x34 for entry 1 and 0x38 for entry 2, and moves no record or data.
             ArchiveBuilder builder;
             builder.add(storedEntry(textBytes("first")));
             builder.add(storedEntry(textBytes("last")));
             Entry cut = storedEntry(content);
             cut.storedSize = 0xFFFFFFF0;
             cut.size = 0xFFFFFFF0;
             builder.add(cut);
             Bytes archive = builder.build();
             // Swap entries 1 and 2 in the table so the damaged one is entry 1.
             std::swap_ranges(archive.begin() + 0x34, archive.begin() + 0x38, archive.begin() + 0x38);
             return archive;
         },
         "ERROR!! Entry 1: its stored bytes run past the end of the file (" + n + " of 4294967280 bytes).\n", content},
        {"record past the end",
         withEntry1(storedEntry(textBytes("x")),
                    [](Bytes& a, const auto&) { archive_builder::putU32le(a, 0x34, 0x7FFFFFFF); }),
         "ERROR!! Entry 1: its record at 0x7FFFFFFF runs past the end of the file.\n",
         {}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const Unpacked unpacked = unpack(c.archive());
        EXPECT_EQ(unpacked.output, toolLines(c.output)) << c.what;
        // One expectation serves all cases, because the swapped archive also ends up with "last"
        // as entry 2.
        const Tree expected{{"0000.dat", textBytes("first")}, {"0001.dat", c.entry1}, {"0002.dat", textBytes("last")}};
        EXPECT_EQ(unpacked.tree, expected) << c.what;
    }
}

TEST(UnpackE2E, OutputFailuresAreReportedAndTheUnpackGoesOn) {
    ArchiveBuilder builder;
    for (const char* content : {"zero", "one", "two"}) builder.add(storedEntry(textBytes(content)));
    {
        ScratchDir dir;
        std::filesystem::create_directories("_outData/0001.dat");  // a directory where a file must go
        const Unpacked unpacked = unpack(builder.build());
        EXPECT_EQ(unpacked.output, toolLines("ERROR!! Entry 1: can't write the output file _outData/0001.dat\n"));
        // The tree lists files only, so the directory standing at 0001.dat does not appear in it.
        EXPECT_EQ(unpacked.tree, (Tree{{"0000.dat", textBytes("zero")}, {"0002.dat", textBytes("two")}}));
    }
    {
        ScratchDir dir;
        archive_builder::writeFile("_outData", textBytes("a plain file"));
        archive_builder::writeFile("archive.bin", builder.build());
        // Run directly rather than through unpack(), since _outData is a plain file here and there
        // is no tree to read.
        const test_support::ToolRun run = runTool({"ngpcUnpack", "archive.bin"});
        EXPECT_EQ(run.output, toolLines("ERROR!! Can't create the output directory _outData/\n"));
        EXPECT_EQ(archive_builder::readFile("_outData"), textBytes("a plain file"));
    }
    {  // control bytes of the model name are escaped: the message stays one line
        ScratchDir dir;
        ArchiveBuilder models;
        // The literal is split before "b" because a \x escape takes every hex digit that follows:
        // "\x7fb" would be read as one escape.
        models.add(
            storedEntry(modelContent("a\n\x1b\x7f"
                                     "b",
                                     0x80)));
        models.add(storedEntry(textBytes("companion")));
        const bool windows = test_support::toolIsWindows();  // where the newline and ESC are '_' already
        const std::string name = windows ? "a__\x7f"
                                           "b"
                                         : "a\n\x1b\x7f"
                                           "b";
        // A directory under the model's exact file name makes the write fail and brings the name
        // into the message.
        std::filesystem::create_directories("_outData/00000_" + name + ".TMC");
        const Unpacked unpacked = unpack(models.build());
        // Each control byte is shown as \x and two hex digits. On Windows only 0x7f is left to
        // escape, as the other two became '_' in the name itself.
        const std::string shown = windows ? "a__\\x7fb" : "a\\x0a\\x1b\\x7fb";
        EXPECT_EQ(unpacked.output,
                  toolLines("ERROR!! Entry 0: can't write the output file _outData/00000_" + shown + ".TMC\n"));
        // The companion is still written, under the raw name and not the escaped one: it needs the
        // model's name, not the model's output file.
        EXPECT_EQ(unpacked.tree, (Tree{{"00001_" + name + ".TMCL", textBytes("companion")}}));
    }
}

// Separators become '_' everywhere; on Windows, so do the bytes its file names cannot hold
// (control bytes and : < > " | ? *). Linux keeps every other byte as it is. The Windows names are
// as Wine stores them on Linux: 0xFF, "y" with diaeresis in code page 1252, in UTF-8.
TEST(UnpackE2E, ModelNamesHoldOnlyWhatTheSystemsFileNamesCan) {
    struct Case {
        std::string name;
        std::string onLinux;
        std::string onWindows;
    };
    // In the first case 0x01 and the newline become '_' on Windows, while 0x7f and the space stay.
    // In the last, both separators change on either system, but 0x1f only on Windows.
    const Case cases[] = {
        {"x\x01\x7f\xff\n y", "x\x01\x7f\xff\n y", "x_\x7f\xc3\xbf_ y"},
        {"a:b<c>d\"e|f?g*h", "a:b<c>d\"e|f?g*h", "a_b_c_d_e_f_g_h"},
        {"s/l\\t\x1f!~", "s_l_t\x1f!~", "s_l_t_!~"},
    };
    ScratchDir dir;
    ArchiveBuilder builder;
    Tree expected;
    char number[16];
    for (std::uint32_t i = 0; i < 6; ++i) {  // the first model is entry 6
        builder.add(storedEntry(textBytes("plain")));
        std::snprintf(number, sizeof number, "%04u.dat", i);
        expected[number] = textBytes("plain");
    }
    for (const Case& c : cases) {  // each model, then its companion
        // Each entry adds exactly one file to `expected`, so its size is the index of the next
        // entry: 6, 8 and 10 for the three models. It must be read before the inserts below.
        const auto i = static_cast<std::uint32_t>(expected.size());
        const std::string name = test_support::toolIsWindows() ? c.onWindows : c.onLinux;
        const Bytes model = modelContent(c.name, 0x80);
        builder.add(storedEntry(model));
        builder.add(storedEntry(textBytes("companion")));
        std::snprintf(number, sizeof number, "%05u_", i);
        expected[number + name + ".TMC"] = model;
        std::snprintf(number, sizeof number, "%05u_", i + 1);
        expected[number + name + ".TMCL"] = textBytes("companion");
    }
    const Unpacked unpacked = unpack(builder.build());
    EXPECT_EQ(unpacked.output, "");
    EXPECT_EQ(unpacked.tree, expected);
}

TEST(UnpackE2E, DataPastFourGiBIsReadAtItsSixtyFourBitPosition) {
    ScratchDir dir;
    // 2^32 + 0x100: cut to 32 bits, it becomes 0x100.
    constexpr std::uint64_t kFarPos = 0x100000100ull;
    ArchiveBuilder builder;
    Entry far = storedEntry(textBytes("decoy"));  // placed at the 32-bit wrap of kFarPos
    far.dataOffset = kFarPos;
    builder.add(far);
    Bytes archive = builder.build();
    // Makes the archive end at exactly 0x100, so that the decoy appended next starts there. This
    // relies on the table and the record fitting below 0x100.
    archive.resize(0x100, 0);
    const Bytes decoy = textBytes("decoy");
    archive.insert(archive.end(), decoy.begin(), decoy.end());
    {
        // The block closes the stream, so all bytes are written out before the tool opens the
        // file.
        std::ofstream file("archive.bin", std::ios::binary);
        file.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        file.seekp(static_cast<std::streamoff>(kFarPos));  // a sparse file: no 4 GiB written
        // As long as "decoy", so the entry's size fits both. A read at the wrapped position would
        // succeed without an error, and only the content comparison would catch it.
        file.write("right", 5);
    }
    const test_support::ToolRun run = runTool({"ngpcUnpack", "archive.bin"});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(readTree("_outData"), (Tree{{"0000.dat", textBytes("right")}}));
}

}  // namespace
