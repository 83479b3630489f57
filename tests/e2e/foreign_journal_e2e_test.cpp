// A file at the journal's name that is not the archive's own journal, met by the real binary: a
// reading command reads the archive as it is after one line, an import changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/format/index.h"
#include "databin/store/journal.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

namespace fs = std::filesystem;
using archive_builder::Bytes;
using test_support::runTool;
using test_support::toolLines;

// Writes the journal of an update of entry 3 of the archive at "archive.bin", then leaves the
// archive as that update, cut short, would: a rollback would change it.
void leaveCutShortUpdate(const Bytes& before) {
    archive_builder::writeFile("archive.bin", before);
    {
        const std::optional<platform::File> file = platform::File::openForRead("archive.bin");
        databin::DataBin dataBin;
        ASSERT_TRUE(databin::loadIndexFrom(dataBin, *file, console));
        const databin::JournalPlan plan{.oldLength = dataBin.archiveSize,
                                        .tailPos = dataBin.archiveSize - 40,
                                        .indexCrc = databin::indexCrcOf(dataBin),
                                        .records = {{dataBin.recordPositions[3], encodeEntry(dataBin.entries[3])}}};
        ASSERT_TRUE(databin::writeJournal("archive.bin-journal", plan, *file));
    }
    Bytes now = before;
    now.resize(now.size() - 10);
    now.insert(now.end(), 300, 0xEE);
    archive_builder::writeFile("archive.bin", now);
}

TEST(ForeignJournalE2E, IsReportedAndLeftAloneByAReadAndAnImport) {
    const Bytes before = test_support::importArchive().bytes;
    struct Case {
        const char* name;
        const char* reason;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a journal of another file", "written for another file",
         [] {
             const Bytes now = archive_builder::readFile("archive.bin").value();
             archive_builder::writeFile("copy.bin", now);
             fs::rename("copy.bin", "archive.bin");
         }},
        {"a second name of a journal", "a file with another name too",
         [] { fs::create_hard_link("archive.bin-journal", "kept-by-someone"); }},
    };
    for (const Case& c : cases) {
        test_support::ScratchDir dir;
        leaveCutShortUpdate(before);
        c.plant();
        const Bytes now = archive_builder::readFile("archive.bin").value();
        const test_support::ToolRun listed = runTool({"ngpcList", "archive.bin"});
        archive_builder::writeFile("new.bin", Bytes(100, 'n'));
        const test_support::ToolRun imported = runTool({"ngpcImport", "new.bin", "archive.bin", "1"});
        EXPECT_EQ(archive_builder::readFile("archive.bin").value(), now) << c.name;
        EXPECT_TRUE(fs::exists("archive.bin-journal")) << c.name;
        EXPECT_EQ(imported.exitStatus, 0) << c.name;
        EXPECT_EQ(imported.output, toolLines(std::string("ERROR!! archive.bin-journal (") + c.reason +
                                             ") is not the journal of archive.bin; the archive is not changed "
                                             "while it lies there.\n"))
            << c.name;
        fs::rename("archive.bin-journal", "aside");
        const test_support::ToolRun alone = runTool({"ngpcList", "archive.bin"});
        EXPECT_EQ(listed.exitStatus, alone.exitStatus) << c.name;
        EXPECT_EQ(listed.output, toolLines(std::string("Ignored archive.bin-journal (") + c.reason +
                                           "): not the journal of archive.bin.\n") +
                                     alone.output)
            << c.name;
    }
}

}  // namespace
