// Help and version end to end: what the tool says about itself, and the silence it keeps.
#include <gtest/gtest.h>

#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using test_support::runTool;
using test_support::ScratchDir;

TEST(HelpE2E, HelpWordsPrintEveryCommandWithItsSummary) {
    ScratchDir dir;
    const test_support::ToolRun help = runTool({"help"});
    EXPECT_EQ(help.exitStatus, 0);
    // Each row: the short word in a column of its own, then the full word and its arguments.
    for (const char* line : {"  unpack      ngpcUnpack ARCHIVE ", "  import      ngpcImport NEWFILE ARCHIVE ENTRY ",
                             "  list        ngpcList ARCHIVE [--json] [--kinds] ", "  verify      ngpcVerify ARCHIVE ",
                             "  extract     ngpcExtract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind] ",
                             "  find        ngpcFind ARCHIVE NEEDLE... [OPTION ...] ",
                             "  import-dir  ngpcImportDir DIR ARCHIVE [--dry-run] [--backup BACKUPDIR] [--force] ",
                             "  diff        ngpcDiff OLD NEW [--json] [--extract DIR] [--force] ",
                             "  compact     ngpcCompact ARCHIVE [--force] [--dry-run] ", "              help "}) {
        EXPECT_NE(help.output.find(line), std::string::npos) << line << " missing from:\n" << help.output;
    }
    EXPECT_NE(help.output.find("commands (the short word or the full one, matched without regard to case):"),
              std::string::npos);
    for (const char* word : {"--help", "-h", "HELP"}) {
        const test_support::ToolRun run = runTool({word});
        EXPECT_EQ(run.exitStatus, 0) << word;
        EXPECT_EQ(run.output, help.output) << word;
    }
}

TEST(HelpE2E, VersionIsOneLine) {
    ScratchDir dir;
    const test_support::ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, test_support::toolLines("databin " DATABIN_VERSION "\n"));
}

}  // namespace
