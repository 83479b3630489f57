// The find's JSON written entry by entry as the search goes, against the whole document dumped
// at once: the same bytes, for no entries, no match, many matches and damaged entries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "cli/find_json_events.h"
#include "databin/base/printable.h"
#include "databin/read/find.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::Bytes;

// Takes the events of opening the archive for the expected document, which are no part of the
// comparison.
IgnoredEvents ignored;  // the archives open

// Two lowercase digits per byte, so a needle with unprintable bytes can stand in JSON: the two
// bytes 00 and 01 give "0001".
std::string hexOf(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        char digits[3];
        // The cast through uint8_t stops a negative char from being sign-extended: byte ff would
        // otherwise become ffffffff and be cut to fit. The three chars of the buffer are two
        // digits and the terminator.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        text += digits;
    }
    return text;
}

// What dumping the whole search at once gives: nlohmann-json's own layout of the document.
std::string wholeDocument(const std::string& archivePath, const FindRequest& request) {
    std::optional<OpenArchive> archive = openArchive(archivePath, ignored);
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    FindReport report;
    // Both callbacks fill the arrays by reference while findInEntries runs, so problems and finds
    // are sorted into their own lists however they interleave.
    report.problem = [&](const EntryProblem& problem) {
        problems.push_back({{"entry", problem.entryNumber},
                            {"fault", faultKey(problem.fault)},
                            {"message", describeProblem(problem)}});
    };
    report.found = [&](const FoundEntry& entry) {
        found.push_back({{"entry", entry.entryNumber},
                         {"name", printableAscii(entry.name)},
                         {"kind", printableAscii(entry.kind)},
                         {"matches", entry.matchCount},
                         {"firstMatch", entry.firstMatch}});
    };
    // Has to run before the document is put together: the arrays are empty and the totals unknown
    // until it returns.
    const FindTotals totals =
        findInEntries(archive->dataBin, archive->file, EntrySelection::all(), request, report, nullptr, 2);
    nlohmann::ordered_json needles = nlohmann::ordered_json::array();
    for (const std::string& needle : request.needles) needles.push_back(hexOf(needle));
    // The arrays are moved in and not used again. The order of the keys here is the order the
    // streamed text must have.
    const nlohmann::ordered_json document = {
        {"needles", std::move(needles)},
        {"ignoreCase", request.ignoreCase},
        {"entries", std::move(found)},
        {"problems", std::move(problems)},
        {"summary",
         {{"entriesSearched", totals.entriesSearched},
          {"entriesMatched", totals.entriesMatched},
          {"bytesSearched", totals.bytesSearched},
          {"entriesDamaged", totals.entriesDamaged}}},
    };
    return document.dump(2) + "\n";
}

TEST(FindJson, WrittenAsItGoesIsTheWholeDocument) {
    archive_builder::SampleOptions options;
    options.entryCount = 40;
    Bytes damaged = archive_builder::sampleArchive(options).build();
    // Built from the same options as the sound archive and then cut by 5000 bytes at the end, so
    // the missing tail is the only difference between the two.
    damaged.resize(damaged.size() - 5000);
    const Bytes sound = archive_builder::sampleArchive(options).build();
    const Bytes empty = archive_builder::ArchiveBuilder().build();
    struct Case {
        const char* what;
        // A reference, so the three archives have to be declared before the cases and outlive
        // them.
        const Bytes& archive;
        FindRequest request;
    };
    // The needle with a zero byte is built with its length of 2, since a plain literal would end
    // at the zero and become an empty needle. That case also sets ignoreCase, so both values of
    // the flag reach the document.
    const Case cases[] = {
        {"no entries", empty, {{"camera"}, false}},
        {"no match", sound, {{"no such text anywhere"}, false}},
        {"matches", sound, {{"camera", std::string("\0\x01", 2)}, true}},
        {"damaged, matches", damaged, {{"camera"}, true}},
        {"damaged, no match", damaged, {{"no such text anywhere"}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ScratchDir dir;
        ASSERT_TRUE(archive_builder::writeFile("archive.bin", c.archive));
        // The expected text comes from findInEntries with plain callbacks, the written one from
        // findInArchive with events. Both get the same file, selection and request, so a
        // difference lies in the events or in their writing.
        const std::string expected = wholeDocument("archive.bin", c.request);
        std::string written;
        cli::FindJsonEvents document([&written](std::string_view text) { written += text; });
        (void)findInArchive("archive.bin", EntrySelection::all(), c.request, document, nullptr, 2);
        EXPECT_EQ(written, expected);
    }
}

TEST(FindJson, AnEntryIsWrittenWhenItIsFound) {
    std::string written;
    cli::FindJsonEvents document([&written](std::string_view text) { written += text; });
    const std::vector<std::string> needles{"ab"};
    document.report(SearchBeginEvent{needles, false});
    document.report(EntryFoundEvent{7, "0007.dat", "data", 2, 5});
    EXPECT_NE(written.find("\"entry\": 7,"), std::string::npos) << written;
    const std::size_t before = written.size();
    // A fault between two finds must be held back without disturbing the list: nothing is written
    // for it now, and entry 9 still appears as soon as it is found.
    document.report(EntryFaultEvent{});
    EXPECT_EQ(written.size(), before);  // problems follow the entries in the document
    document.report(EntryFoundEvent{9, "0009.dat", "data", 1, 0});
    EXPECT_NE(written.find("\"entry\": 9,"), std::string::npos) << written;
}

}  // namespace
}  // namespace databin
