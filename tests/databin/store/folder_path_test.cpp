#include "databin/store/folder_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "platform/file.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using test_support::ScratchDir;

TEST(MakeDirs, CreatesEveryPrefixAndReportsWhetherThePathExists) {
    ScratchDir dir;
    EXPECT_TRUE(makeDirs("a/b\\c/"));
    EXPECT_TRUE(std::filesystem::is_directory("a/b\\c"));  // on POSIX the backslash is an ordinary byte
    EXPECT_TRUE(makeDirs("plain"));
    EXPECT_TRUE(std::filesystem::is_directory("plain"));
    EXPECT_TRUE(makeDirs("a/b\\c/"));  // present already: nothing to create
    archive_builder::writeFile("_outData", {1});
    EXPECT_TRUE(makeDirs("_outData"));  // something exists there, though not a directory
    EXPECT_FALSE(makeDirs("_outData/sub/"));
}

TEST(JoinPath, PutsOneSeparatorBetweenAFolderAndAName) {
    struct Case {
        std::string folder;
        std::string joined;
    };
    const Case cases[] = {
        {"", "0001.dat"},          // no folder: the name alone, in the working directory
        {"out", "out/0001.dat"},   //
        {"out/", "out/0001.dat"},  // the folder's own separator is kept
        // a separator as typed on Windows; elsewhere a byte of the folder's name
        {"out\\", platform::isPathSeparator('\\') ? "out\\0001.dat" : "out\\/0001.dat"},
        {"a dir/b", "a dir/b/0001.dat"},  //
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, "0001.dat"), c.joined) << c.folder;
}

}  // namespace
}  // namespace databin
