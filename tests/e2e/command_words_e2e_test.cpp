// The command word as typed: a command's error and usage lines name the word the user typed,
// its full one or its short one in any case; the archive's original commands keep their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;

// Each case is a mistake in the arguments, and a.bin is not even created here: the error has to
// come from the words, not from a missing file. The expected text repeats args[0] exactly as
// typed, so "FIND" must come back as FIND and "Verify" as Verify, in both the error and the usage
// line.
TEST(CommandWordsE2E, ErrorAndUsageLinesNameTheTypedWord) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string errors;
    };
    const Case cases[] = {
        {{"ngpcExtract", "a.bin"},
         "databin ngpcExtract: OUTDIR is required\n"
         "usage: databin ngpcExtract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]\n"},
        {{"extract", "a.bin", "out", "5-3"},
         "databin extract: \"5-3\" is no entry number, range, pattern or kind\n"
         "usage: databin extract ARCHIVE OUTDIR [SELECTOR ...] [--name-by-kind]\n"},
        {{"FIND", "a.bin", "x", "--in", "5-3"},
         "databin FIND: \"5-3\" is no entry number, range, pattern or kind\n"
         "usage: databin FIND ARCHIVE NEEDLE... [--in SELECTOR]... [--hex] [--ignore-case] [--utf16] [--json]\n"},
        {{"Verify"}, "databin Verify: ARCHIVE is required\nusage: databin Verify ARCHIVE\n"},
        {{"import-dir", "d", "a.bin", "--backup", ""},
         "databin import-dir: --backup needs a folder\n"
         "usage: databin import-dir DIR ARCHIVE [--dry-run] [--backup BACKUPDIR] [--force]\n"},
        {{"diff", "a.bin", "b.bin", "--force"},
         "databin diff: --force needs --extract\nusage: databin diff OLD NEW [--json] [--extract DIR] [--force]\n"},
    };
    for (const Case& c : cases) {
        // A usage mistake ends with status 2 and writes to the error stream alone; standard output
        // must stay empty.
        const test_support::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.args[0];
        EXPECT_EQ(run.output, "") << c.args[0];
        EXPECT_EQ(run.errors, toolLines(c.errors)) << c.args[0];
    }
    // Help that was asked for is no error: it goes to standard output with status 0. The newline
    // before "Usage:" in the text searched for makes it begin a line of its own.
    const test_support::ToolRun help = runTool({"compact", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.output.find(toolLines("\nUsage: databin compact [OPTIONS] ARCHIVE\n")), std::string::npos)
        << help.output;
}

TEST(CommandWordsE2E, TheOriginalCommandsSayTheSameWhateverTheWord) {
    ScratchDir dir;
    // These commands report a failure on standard output and still end with status 0, and their
    // message does not hold the command word, so one expected text serves the three spellings.
    for (const char* word : {"ngpcImport", "import", "IMPORT"}) {
        const test_support::ToolRun run = runTool({word, "new.bin", "a.bin", "x"});
        EXPECT_EQ(run.exitStatus, 0) << word;
        EXPECT_EQ(run.output, toolLines("ERROR!! destFileId \"x\" is not a number.\n")) << word;
        EXPECT_EQ(run.errors, "") << word;
    }
    // A missing archive gives no line on either stream; joining the two checks both at once.
    for (const char* word : {"ngpcUnpack", "unpack", "UNPACK"}) {
        const test_support::ToolRun run = runTool({word, "missing.bin"});
        EXPECT_EQ(run.exitStatus, 0) << word;
        EXPECT_EQ(run.output + run.errors, "") << word;
    }
}

}  // namespace
