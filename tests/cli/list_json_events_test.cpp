// The list's JSON written entry by entry as the walk goes, against the whole document dumped at
// once: the same bytes, for no entries, sound entries and damaged ones.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "cli/console_events.h"
#include "cli/list_json_events.h"
#include "databin/base/printable.h"
#include "databin/read/list.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;

// What dumping the whole listing at once gives: nlohmann-json's own layout of the document.
std::string wholeDocument(const Listing& listing) {
    // Starts as an array so that an archive without entries dumps [] and not null.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const ListedEntry& listed : listing.entries) {
        // Problems belong to their entry here, not to a list at the end, so a new array is made
        // for each one; a sound entry shows "problems": [].
        nlohmann::ordered_json problems = nlohmann::ordered_json::array();
        for (const EntryProblem& problem : listed.problems) {
            problems.push_back({{"fault", faultKey(problem.fault)}, {"message", describeProblem(problem)}});
        }
        entries.push_back({{"entry", listed.entryNumber},
                           {"name", printableAscii(listed.name)},
                           {"kind", printableAscii(listed.kind)},
                           {"size", listed.size},
                           {"storedSize", listed.storedSize},
                           {"method", listed.compressed ? "zlib" : "stored"},
                           {"dataPos", listed.dataPos},
                           {"recordPos", listed.recordPos},
                           {"problems", std::move(problems)}});
    }
    // One object per kind, in the order the listing holds them; nothing is sorted here, so the
    // streamed text must follow the same order.
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (const KindCount& count : listing.kinds) {
        kinds.push_back(
            {{"kind", printableAscii(count.kind)}, {"entries", count.entries}, {"contentBytes", count.contentBytes}});
    }
    // The archive size appears twice, as "size" in the first block and as "archiveBytes" in the
    // summary, both from one field. "entries" is the list at the top level but a count inside the
    // summary.
    const nlohmann::ordered_json document = {
        {"archive",
         {{"size", listing.archiveSize},
          {"tableBase", listing.header.tableBase},
          {"dataBase", listing.header.dataBase},
          {"fileCount", listing.header.fileCount}}},
        {"entries", std::move(entries)},
        {"summary",
         {{"entries", listing.entries.size()},
          {"contentBytes", listing.contentBytes},
          {"archiveBytes", listing.archiveSize},
          {"unusedBytes", listing.unusedBytes},
          {"kinds", std::move(kinds)}}},
    };
    return document.dump(2) + "\n";
}

TEST(ListJson, WrittenAsItGoesIsTheWholeDocument) {
    archive_builder::SampleOptions options;
    options.entryCount = 40;
    Bytes damaged = archive_builder::sampleArchive(options).build();
    // Cuts the last 500 bytes off an archive built from the same options as the sound one, so that
    // the listing has problems to write.
    damaged.resize(damaged.size() - 500);
    const std::pair<const char*, Bytes> archives[] = {
        {"no entries", archive_builder::ArchiveBuilder().build()},
        {"sound", archive_builder::sampleArchive(options).build()},
        {"damaged", damaged},
    };
    // Each archive is written under the same name, with a ScratchDir of its own for each round.
    for (const auto& [what, bytes] : archives) {
        SCOPED_TRACE(what);
        test_support::ScratchDir dir;
        ASSERT_TRUE(archive_builder::writeFile("archive.bin", bytes));
        // Opened here only for the two makeListing calls; listArchive below is given the path and
        // not this object.
        std::optional<OpenArchive> archive = openArchive("archive.bin", console);
        ASSERT_TRUE(archive);
        const std::string expected = wholeDocument(makeListing(*archive));
        // The JSON made from a finished listing is held to the same text as the streamed one, so
        // the two ways of writing cannot drift apart unnoticed.
        EXPECT_EQ(cli::listingJson(makeListing(*archive)), expected);
        std::string written;
        // The expected document has archive, entries and summary, so the writer is asked for
        // Everything; a narrower scope has no counterpart in wholeDocument.
        cli::ListJsonEvents document(render::ListScope::Everything,
                                     [&written](std::string_view text) { written += text; });
        (void)listArchive("archive.bin", document);
        // Compared byte for byte, so the indent and the final newline count as well as the values.
        EXPECT_EQ(written, expected);
    }
}

}  // namespace
}  // namespace databin
