// Replays every input the fuzz targets ever broke on, kept in fuzz/regressions/<target>/, through
// the same entry points, with the promises those targets check. Under the sanitizer build this
// also catches the memory faults the inputs once showed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../fuzz/fuzz_inputs.h"
#include "archive_builder/archive_builder.h"
#include "cli/command_table.h"
#include "cli/console_events.h"
#include "cli/list_json_events.h"
#include "databin/format/entry_piece.h"
#include "databin/format/entry_reader.h"
#include "databin/read/list.h"
#include "databin/read/unpack.h"
#include "databin/store/archive_reading.h"
#include "databin/store/journal.h"
#include "databin/write/compact.h"
#include "databin/write/import.h"
#include "databin/write/import_dir.h"
#include "support/scratch_dir.h"

namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

namespace fs = std::filesystem;
using archive_builder::Bytes;
using test_support::ScratchDir;

// This file lies in tests/, the inputs in fuzz/regressions/ beside it.
const fs::path kRegressionsDir = fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "regressions";

// One kept file: its name labels failures through SCOPED_TRACE, and its bytes are what the fuzz
// target was fed. The unpack, list, compact and preview tests write the bytes out as an archive
// unchanged; the import, import_dir and cli tests decode them first.
struct KeptInput {
    std::string name;
    Bytes bytes;
};

// Returns the whole list before a test's loop body makes its first ScratchDir. That order matters
// because kRegressionsDir comes from __FILE__, which may be relative, while the tests work inside
// the scratch directory. A target directory with nothing but dot files gives an empty list, and
// its test then passes without running its body.
std::vector<KeptInput> keptInputs(const std::string& target) {
    std::vector<KeptInput> inputs;
    for (const auto& item : fs::directory_iterator(kRegressionsDir / target)) {
        const std::string name = item.path().filename().string();
        if (name.front() == '.') continue;  // .keep holds the directory in git
        inputs.push_back({name, archive_builder::readFile(item.path().string()).value()});
    }
    // The order of a directory_iterator is unspecified; sorting by name replays the inputs in the
    // same order on each run and machine.
    std::sort(inputs.begin(), inputs.end(), [](const KeptInput& a, const KeptInput& b) { return a.name < b.name; });
    return inputs;
}

// Every path below the working directory, relative to it.
std::vector<std::string> leftBehind() {
    std::vector<std::string> paths;
    // The iterator yields paths such as "./_outData/0000.dat", and substr(2) drops the "./".
    // Directories are listed as well as files, so "_outData" is a path of its own.
    for (const auto& item : fs::recursive_directory_iterator(".")) paths.push_back(item.path().string().substr(2));
    return paths;
}

// The entry number an output name starts with ("0007.dat", "00012_body.TMC").
std::size_t entryNumberOf(const std::string& fileName) {
    // For "0007.dat" the first non-digit is at 4, so "0007" is parsed, in base ten despite the
    // leading zeros, as 7. A name without leading digits makes stoull throw, which fails the test.
    return static_cast<std::size_t>(std::stoull(fileName.substr(0, fileName.find_first_not_of("0123456789"))));
}

// Unpacks `archive` as ngpcUnpack does and moves the files it wrote to `dir`; returns what it printed.
std::string unpackTo(const std::string& archive, const std::string& dir) {
    databin::DataBin dataBin;
    cli::ConsoleEvents events;
    // GoogleTest allows one capture of stdout at a time, so unpackTo must not be called while a
    // test has its own capture open.
    testing::internal::CaptureStdout();
    (void)databin::loadIndex(dataBin, archive, console, databin::unpackAll(events));
    const std::string output = testing::internal::GetCapturedStdout();
    // Unpacking writes to the fixed name _outData; moving it away leaves the name free for a
    // second call in the same scratch directory. If nothing was written, an empty directory takes
    // its place, so that filesIn can still iterate over `dir`.
    if (fs::exists("_outData")) {
        fs::rename("_outData", dir);
    } else {
        fs::create_directory(dir);
    }
    return output;
}

// The files directly in `dir`, by name.
std::map<std::string, Bytes> filesIn(const std::string& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& item : fs::directory_iterator(dir)) {
        files[item.path().filename().string()] = archive_builder::readFile(item.path().string()).value();
    }
    return files;
}

// The index that loadIndex leaves in dataBin is the measure for the files on disk. Its result is
// discarded, so an archive it refuses is held to the same final check: as many files as dataBin
// has entries.
TEST(FuzzRegressions, UnpackWritesOneFileInsideTheOutputDirectoryPerEntryWithinItsSize) {
    for (const KeptInput& input : keptInputs("unpack")) {
        SCOPED_TRACE(input.name);
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", input.bytes);
        databin::DataBin dataBin;
        cli::ConsoleEvents events;
        testing::internal::CaptureStdout();
        (void)databin::loadIndex(dataBin, "archive.bin", console, databin::unpackAll(events));
        (void)testing::internal::GetCapturedStdout();
        std::size_t fileCount = 0;
        for (const std::string& path : leftBehind()) {
            if (path == "archive.bin" || path == "_outData") continue;
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // prefix is 9 characters long, which is what substr(9) removes on the next line:
            // "_outData/0003.dat" becomes "0003.dat", and a slash still in it would mean a nested
            // directory.
            ASSERT_EQ(path.rfind("_outData/", 0), 0u) << path;
            const std::string name = path.substr(9);
            ASSERT_EQ(name.find('/'), std::string::npos) << path;
            const std::size_t entryNumber = entryNumberOf(name);
            // Has to be an ASSERT: the next line indexes entries with this number, without a
            // bounds check.
            ASSERT_LT(entryNumber, dataBin.entries.size()) << path;
            // An upper bound only, so a file shorter than the size in the index passes.
            EXPECT_LE(fs::file_size(path), dataBin.entries[entryNumber].size) << path;
            ++fileCount;
        }
        EXPECT_EQ(fileCount, dataBin.entries.size());
    }
}

TEST(FuzzRegressions, ListHasOneRowPerEntryAndParsesBackFromJson) {
    for (const KeptInput& input : keptInputs("list")) {
        SCOPED_TRACE(input.name);
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", input.bytes);
        testing::internal::CaptureStdout();
        const std::optional<databin::OpenArchive> archive = databin::openArchive("archive.bin", console);
        (void)testing::internal::GetCapturedStdout();
        // Refusing the archive is a valid outcome for a kept input; the promises below concern
        // only archives that open.
        if (!archive) continue;
        const databin::Listing listing = databin::makeListing(*archive);
        EXPECT_EQ(listing.entries.size(), archive->dataBin.entries.size());
        EXPECT_LE(listing.unusedBytes, listing.archiveSize);
        // parse throws on malformed text, so this fails on broken JSON as well as on a wrong
        // number of rows.
        EXPECT_EQ(nlohmann::json::parse(cli::listingJson(listing))["entries"].size(), listing.entries.size());
    }
}

TEST(FuzzRegressions, ImportGrowsTheArchiveByItsNewBytesAtMostAndFailsWithoutChangingIt) {
    for (const KeptInput& kept : keptInputs("import")) {
        SCOPED_TRACE(kept.name);
        const auto input = fuzz_inputs::decodeImportInput(kept.bytes.data(), kept.bytes.size());
        if (!input) continue;
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", input->archive);
        archive_builder::writeFile("new.bin", input->newFile);
        databin::DataBin dataBin;
        testing::internal::CaptureStdout();
        const bool imported = databin::importEntry(dataBin, "new.bin", "archive.bin", input->destFileId, console);
        const std::string output = testing::internal::GetCapturedStdout();
        // The returned value and the printed text must tell the same story: "Success!!" appears
        // exactly when importEntry returns true.
        EXPECT_EQ(imported, output.find("Success!!") != std::string::npos) << output;
        if (imported) {
            // No hole opens before the new bytes or the record: the archive grows by the new bytes at most.
            EXPECT_LE(fs::file_size("archive.bin"),
                      input->archive.size() + dataBin.entries.at(input->destFileId).storedSize);
            continue;
        }
        // Failures fall into two stages, told apart by the size line. Before it is printed, the
        // archive must still match byte for byte; after it, the check is on the archive's size
        // alone.
        if (output.find("Info: dat size") == std::string::npos) {
            EXPECT_EQ(archive_builder::readFile("archive.bin"), input->archive) << output;
        } else {
            EXPECT_EQ(fs::file_size("archive.bin"), input->archive.size()) << output;
        }
    }
}

TEST(FuzzRegressions, CompactKeepsEveryFileAndTheIndexFrontOrLeavesTheArchiveAsItWas) {
    for (const KeptInput& input : keptInputs("compact")) {
        SCOPED_TRACE(input.name);
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", input.bytes);
        testing::internal::CaptureStdout();
        const databin::CompactStatus status = databin::compactArchive("archive.bin", console, {.force = true});
        const std::string output = testing::internal::GetCapturedStdout();
        // Holds for any status: neither the temporary file nor the journal may outlast the call,
        // whether or not it compacted.
        EXPECT_FALSE(fs::exists(databin::compactTempPath("archive.bin")));
        EXPECT_FALSE(fs::exists(databin::journalPathFor("archive.bin")));
        const Bytes compacted = archive_builder::readFile("archive.bin").value();
        // Two outcomes must leave the bytes alone: a status other than Compacted, and a compaction
        // that found nothing to reclaim. The colon and space in the search text keep "10 bytes
        // reclaimed" from being taken for zero.
        if (status != databin::CompactStatus::Compacted || output.find(": 0 bytes reclaimed") != std::string::npos) {
            EXPECT_EQ(compacted, input.bytes) << output;
            continue;
        }
        EXPECT_LT(compacted.size(), input.bytes.size());
        // A kept input can be shorter than a full header; the smaller of the two sizes keeps the
        // comparison from running past the end of input.bytes.
        const std::size_t headerSize = std::min(input.bytes.size(), databin::kHeaderSize);
        EXPECT_TRUE(
            std::equal(input.bytes.begin(), input.bytes.begin() + static_cast<long>(headerSize), compacted.begin()));
        archive_builder::writeFile("original.bin", input.bytes);
        // The two calls may run in either order, which is harmless because each moves _outData
        // away before it returns. Comparing the printed text as well means that faults in damaged
        // entries must be reported the same way after compaction.
        EXPECT_EQ(unpackTo("archive.bin", "after"), unpackTo("original.bin", "before"));
        EXPECT_EQ(filesIn("after"), filesIn("before"));
    }
}

TEST(FuzzRegressions, ImportDirGrowsTheArchiveByItsStoredBytesAtMostOrLeavesItAsItWas) {
    for (const KeptInput& kept : keptInputs("import_dir")) {
        SCOPED_TRACE(kept.name);
        const auto input = fuzz_inputs::decodeImportDirInput(kept.bytes.data(), kept.bytes.size());
        if (!input) continue;
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", input->archive);
        (void)unpackTo("archive.bin", "before");
        // Comes after unpackTo because it is given "before", the directory with the archive's
        // unpacked files.
        fuzz_inputs::layFolderFiles(*input, "in", "before");
        testing::internal::CaptureStdout();
        const databin::ImportDirResult result = databin::importDir("in", "archive.bin", console, 1);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(fs::exists(databin::journalPathFor("archive.bin")));
        if (result != databin::ImportDirResult::Done) {
            EXPECT_EQ(archive_builder::readFile("archive.bin"), input->archive) << output;
            continue;
        }
        std::uint64_t storedBytes = 0;
        // Adds up the figures the import printed. At each " stored)." it goes back to the nearest
        // "(" and reads the number after it, so "(320 stored)." would add 320. Searching on from
        // pos + 1 moves past the match just read. With no match the sum is 0, and the archive may
        // not grow at all.
        for (std::size_t pos = output.find(" stored)."); pos != std::string::npos;
             pos = output.find(" stored).", pos + 1)) {
            storedBytes += std::stoull(output.substr(output.rfind('(', pos) + 1));
        }
        EXPECT_LE(fs::file_size("archive.bin"), input->archive.size() + storedBytes) << output;
    }
}

TEST(FuzzRegressions, CommandLinesLeaveNothingOutsideTheOutputDirectory) {
    for (const KeptInput& kept : keptInputs("cli")) {
        SCOPED_TRACE(kept.name);
        const auto words = fuzz_inputs::decodeCommandWords(kept.bytes.data(), kept.bytes.size());
        if (!words) continue;
        ScratchDir dir;
        fuzz_inputs::layCommandFixtures();
        testing::internal::CaptureStdout();
        // The result of the command is ignored, since an error is a fair answer to a random
        // command line; only the paths left in the scratch directory are judged, the fixtures
        // included.
        cli::dispatch(*words);
        (void)testing::internal::GetCapturedStdout();
        for (const std::string& path : leftBehind()) EXPECT_TRUE(fuzz_inputs::commandMayLeave(path)) << path;
    }
}

// The preview's pieces, read in turn, join to a whole read's content with its problem, once.
TEST(FuzzRegressions, PreviewPiecesJoinToTheWholeReadWithItsProblem) {
    // Only the faults: what a read of a piece may report.
    struct Faults final : databin::EventSink {
        void report(const databin::Event& event) override {
            if (const auto* fault = std::get_if<databin::EntryFaultEvent>(&event)) problems.push_back(fault->problem);
        }
        std::vector<databin::EntryProblem> problems;
    };
    for (const KeptInput& input : keptInputs("preview")) {
        SCOPED_TRACE(input.name);
        ScratchDir dir;
        archive_builder::writeFile("archive.bin", input.bytes);
        databin::IgnoredEvents opening;
        const std::optional<databin::OpenArchive> archive = databin::openArchive("archive.bin", opening);
        // Stricter than the list test: a kept preview input has to open, or there would be no
        // entries to compare.
        ASSERT_TRUE(archive);
        databin::EntryReader wholeReader(archive->dataBin, archive->file);
        for (std::uint32_t i = 0; i < archive->dataBin.entries.size(); ++i) {
            const databin::EntryRead whole = wholeReader.read(i);
            // The reader and the fault list are new for each entry, so no position or problem
            // carries over from the one before.
            databin::EntryPieceReader reader(databin::entryPlaceOf(archive->dataBin, i));
            Faults seen;
            Bytes joined;
            Bytes piece(64);
            // A read that does not fill the 64-byte piece ends the loop. An entry of 130 bytes
            // gives 64, 64 and 2; one of 128 gives 64, 64 and 0. The second condition stops a
            // reader that keeps returning data past the whole content, once joined is longer than
            // it.
            for (std::size_t got = piece.size(); got == piece.size() && joined.size() <= whole.content.size();) {
                got = reader.read(archive->file, joined.size(), piece, seen);
                // Only the first `got` bytes belong to this read; the rest of the buffer may still
                // hold bytes of the previous piece.
                joined.insert(joined.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
            }
            EXPECT_EQ(joined, Bytes(whole.content.begin(), whole.content.end())) << "entry " << i;
            // A problem repeated for several pieces would make the list longer than one and fail
            // here, as would a problem that the whole read did not have.
            EXPECT_EQ(seen.problems, whole.problem ? std::vector<databin::EntryProblem>{*whole.problem}
                                                   : std::vector<databin::EntryProblem>{})
                << "entry " << i;
        }
    }
}

}  // namespace
