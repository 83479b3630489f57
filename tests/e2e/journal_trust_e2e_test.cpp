// An update cut short that only another user's journal records, met by the real binary: the
// journal of a user who may write the archive is applied as the owner's own, and one that cannot
// be read stops every read, so that no command reads half an update. Owners are a POSIX matter:
// skipped against a Windows build.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "support/child_command.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::ToolRun;

// The unprivileged user that stands for a member of the archive's group, or for its owner.
constexpr uid_t kNobody = 65534;
// A folder import of two entries has written its journal, both new bytes and the first record;
// the second record is next.
constexpr unsigned kSecondRecordStep = 10;

class JournalTrustE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (test_support::toolIsWindows()) GTEST_SKIP() << "Windows files are not checked for owners";
        fs::permissions(dir_.path(), fs::perms::all);  // another user makes files here too
        writeFile("archive.bin", before_.bytes);
        fs::create_directory("mod");
        writeFile("mod/0000.dat", test_support::compressibleContent(40, 700));
        writeFile("mod/0001.dat", test_support::compressibleContent(41, 900));
        writeFile("copy.bin", before_.bytes);
        soundVerify_ = test_support::runTool({"ngpcVerify", "copy.bin"}).output;
        fs::remove("copy.bin");
    }

    // Kills a folder import of the mod between its two records, run by whoever `prepare` makes
    // the child; leaves half of the mod in the archive and the journal beside it.
    void cutShortImport(const std::function<void()>& prepare = nullptr) {
        const test_support::ChildResult cut =
            test_support::runCommandInChild({"ngpcImportDir", "mod", "archive.bin"}, kSecondRecordStep, prepare);
        ASSERT_TRUE(cut.endedAtStep) << cut.exitStatus << cut.output;
        ASSERT_TRUE(fs::exists("archive.bin-journal"));
        ASSERT_NE(readFile("archive.bin").value(), before_.bytes);
    }

    test_support::ScratchDir dir_;
    const test_support::ImportArchive before_ = test_support::importArchive();
    std::string soundVerify_;  // what the verify prints of the archive as it was
};

// The group may write the archive, and a member of it was killed mid update: the owner's next
// command rolls it back, as it would its own.
TEST_F(JournalTrustE2E, AGroupMembersUpdateCutShortIsRolledBackForTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as two users";
    ASSERT_EQ(::chown("archive.bin", 0, kNobody), 0);
    ASSERT_EQ(::chmod("archive.bin", 0664), 0);
    cutShortImport([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
    });
    struct stat journal;
    ASSERT_EQ(::stat("archive.bin-journal", &journal), 0);
    ASSERT_EQ(journal.st_uid, kNobody);
    const ToolRun verified = test_support::runTool({"ngpcVerify", "archive.bin"});
    EXPECT_EQ(verified.output, "Rolled back an unfinished update of archive.bin.\n" + soundVerify_);
    EXPECT_EQ(verified.exitStatus, 0);
    EXPECT_EQ(readFile("archive.bin").value(), before_.bytes);
    EXPECT_FALSE(fs::exists("archive.bin-journal"));
}

// A journal the reader cannot open could be the only record of an update cut short: every
// reading command stops, and the archive and the journal stay as they are. Root reads every
// file, so under root the reader is an unprivileged owner of the archive, and the journal root's.
TEST_F(JournalTrustE2E, AJournalThatCannotBeReadStopsEveryRead) {
    cutShortImport();
    const Bytes halfDone = readFile("archive.bin").value();
    ASSERT_EQ(::chmod("archive.bin-journal", 0), 0);
    const bool root = ::geteuid() == 0;
    std::string tool = test_support::builtToolPath();
    if (root) {
        ASSERT_EQ(::chown("archive.bin", kNobody, kNobody), 0);
        // That user may not reach the build's own binary (a checkout in a private folder).
        tool = dir_.path() + "/databin";
        fs::copy_file(test_support::builtToolPath(), tool);
        ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    }
    const auto run = [&](const std::vector<std::string>& args) {
        return test_support::runProgramPrepared(tool, args, [root] {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                ::_exit(126);
            }
        });
    };
    const std::string stopped =
        "ERROR!! archive.bin-journal (a file that cannot be read, or no regular file) may hold an unfinished "
        "update of archive.bin; the archive is not read while it lies there.\n";
    const std::vector<std::string> commands[] = {{"ngpcList", "archive.bin"},
                                                 {"ngpcVerify", "archive.bin"},
                                                 {"ngpcExtract", "archive.bin", "out"},
                                                 {"ngpcFind", "archive.bin", "one"},
                                                 {"ngpcDiff", "archive.bin", "archive.bin"}};
    for (const std::vector<std::string>& args : commands) {
        const ToolRun read = run(args);
        EXPECT_EQ(read.exitStatus, 2) << args[0];
        EXPECT_EQ(read.output, stopped) << args[0];
    }
    const ToolRun unpacked = run({"ngpcUnpack", "archive.bin"});
    EXPECT_EQ(unpacked.exitStatus, 0);
    EXPECT_EQ(unpacked.output, stopped);
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_FALSE(fs::exists("_outData"));
    EXPECT_EQ(readFile("archive.bin").value(), halfDone);
    EXPECT_TRUE(fs::exists("archive.bin-journal"));
}

}  // namespace
