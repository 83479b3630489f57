// Help and version end to end: what the tool says about itself, and the silence it keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
    // Each row: the short word in a column of its own, then the full word and its arguments; its
    // summary goes on the lines below.
    for (const char* line :
         {"\n  unpack      ngpcUnpack ARCHIVE\n", "\n  import      ngpcImport NEWFILE ARCHIVE ENTRY\n",
          "\n  list        ngpcList ARCHIVE [--json] [--kinds]\n", "\n  verify      ngpcVerify ARCHIVE\n",
          "\n  extract     ngpcExtract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]\n",
          "\n  find        ngpcFind ARCHIVE NEEDLE... [OPTION ...]\n",
          "\n  import-dir  ngpcImportDir DIR ARCHIVE [--dry-run] [--backup BACKUPDIR]\n"
          "                [--force]\n",
          "\n  diff        ngpcDiff OLD NEW [--json] [--extract DIR] [--force]\n",
          "\n  compact     ngpcCompact ARCHIVE [--force] [--dry-run]\n", "\n              help\n"}) {
        EXPECT_NE(help.output.find(test_support::toolLines(line)), std::string::npos) << line << " missing from:\n"
                                                                                      << help.output;
    }
    EXPECT_NE(help.output.find("commands (the short word or the full one, matched without regard to case):"),
              std::string::npos);
    for (const char* word : {"--help", "-h", "HELP"}) {
        const test_support::ToolRun run = runTool({word});
        EXPECT_EQ(run.exitStatus, 0) << word;
        EXPECT_EQ(run.output, help.output) << word;
    }
}

// A console window is 80 columns wide: no line of the help wraps there. The commands' page shows
// the help as the tool prints it.
TEST(HelpE2E, HelpFitsAnEightyColumnConsoleAndIsTheCommandsPages) {
    ScratchDir dir;
    std::string help = runTool({"help"}).output;
    std::erase(help, '\r');
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    std::ifstream pageFile(DATABIN_SOURCE_DIR "/docs/commands.md", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(pageFile), std::istreambuf_iterator<char>()};
    const std::string shownStart = "```\n$ databin help\n";
    const std::size_t shown = page.find(shownStart);
    ASSERT_NE(shown, std::string::npos);
    const std::size_t helpStart = shown + shownStart.size();
    const std::string shownHelp = page.substr(helpStart, page.find("```\n", helpStart) - helpStart);
    std::string expected = help;
    const std::string version = DATABIN_VERSION;
    expected.replace(expected.find(version), version.size(), shownHelp.substr(8, shownHelp.find(':') - 8));
    EXPECT_EQ(shownHelp, expected);
}

TEST(HelpE2E, VersionIsOneLine) {
    ScratchDir dir;
    const test_support::ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, test_support::toolLines("databin " DATABIN_VERSION "\n"));
}

}  // namespace
