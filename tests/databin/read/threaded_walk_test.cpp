// The walk on several threads against the walk on one: the same lines in the same order and the
// same files, for every reading command, on an archive with every kind of entry and of damage.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "databin/read/extract.h"
#include "databin/read/unpack.h"
#include "databin/read/verify.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::Bytes;
using test_support::readTree;
using test_support::ScratchDir;

// 600 entries: small and large, stored and compressed, models with companions, and damage of
// each kind spread among them; stored bytes in reverse order.
Bytes mixedArchive() {
    archive_builder::ArchiveBuilder builder;
    builder.dataReversed();
    archive_builder::Rng rng(11);
    for (std::uint32_t i = 0; i < 600; ++i) {
        Bytes content = archive_builder::gameLikeContent(rng, i % 97 == 0 ? 3'000'000 : 50 + rng.below(20'000));
        if (i % 40 == 7)
            content = archive_builder::modelContent(std::string("m").append(std::to_string(i)), 0x60 + content.size());
        archive_builder::Entry entry =
            i % 5 == 0 ? archive_builder::storedEntry(content) : archive_builder::compressedEntry(content);
        if (i % 53 == 3 && entry.stored.size() > 20) entry.stored[entry.stored.size() / 2] ^= 0x55;  // damaged stream
        if (i % 71 == 5) entry.size += 9;                                                            // stream too short
        if (i % 89 == 9) entry.storedSize = 0x7FFFFFF0;                                              // past the end
        builder.add(entry);
    }
    return builder.build();
}

struct Outcome {
    std::string output;
    std::map<std::string, Bytes> tree;
};

template <typename Run>
Outcome capture(const std::string& folder, Run run) {
    testing::internal::CaptureStdout();
    run();
    Outcome outcome{testing::internal::GetCapturedStdout(), {}};
    if (std::filesystem::is_directory(folder)) outcome.tree = readTree(folder);
    return outcome;
}

TEST(ThreadedWalk, EveryCommandGivesWhatOneThreadGives) {
    ScratchDir dir;
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", mixedArchive()));
    EntrySelection some;
    some.addRange(5, 9);
    some.addRange(96, 200);
    some.addPattern("*.TMCL");
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const auto unpack = [](unsigned count) { return [count] { (void)unpackArchive("archive.bin", count); }; };
        std::filesystem::remove_all("_outData");
        const Outcome oneUnpack = capture("_outData", unpack(1));
        std::filesystem::remove_all("_outData");
        const Outcome manyUnpack = capture("_outData", unpack(threads));
        EXPECT_EQ(manyUnpack.output, oneUnpack.output);
        EXPECT_EQ(manyUnpack.tree, oneUnpack.tree);
        EXPECT_NE(oneUnpack.output.find("ERROR!! Entry 3:"), std::string::npos) << "the damage shows";

        const Outcome oneVerify = capture("", [] { (void)verifyArchive("archive.bin", nullptr, 1); });
        const Outcome manyVerify = capture("", [&] { (void)verifyArchive("archive.bin", nullptr, threads); });
        EXPECT_EQ(manyVerify.output, oneVerify.output);

        const std::string many = "many" + std::to_string(threads);
        const Outcome oneExtract =
            capture("one", [&] { (void)extractEntries("archive.bin", "one", some, nullptr, 1); });
        const Outcome manyExtract =
            capture(many, [&] { (void)extractEntries("archive.bin", many, some, nullptr, threads); });
        EXPECT_EQ(manyExtract.output.substr(0, manyExtract.output.rfind("Extracted")),
                  oneExtract.output.substr(0, oneExtract.output.rfind("Extracted")));
        EXPECT_EQ(manyExtract.tree, oneExtract.tree);
        EXPECT_FALSE(oneExtract.tree.empty());
    }
}

}  // namespace
}  // namespace databin
