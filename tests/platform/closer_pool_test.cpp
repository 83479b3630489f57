// The closer pool: every handle handed over is closed, whatever the thread count, and a close
// that fails is returned once, with the tag and path it came with.
#include "platform/closer_pool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/write_faults.h"
#include "support/scratch_dir.h"

namespace platform {
namespace {

std::string fileName(std::uint64_t i) { return std::string("f").append(std::to_string(i)); }

TEST(CloserPool, ClosesEveryFileAndReturnsTheOneThatFailed) {
    for (const unsigned threads : {0u, 1u, 8u}) {
        SCOPED_TRACE(threads);
        test_support::ScratchDir dir;
        constexpr std::uint64_t kFiles = 300;
        std::vector<FailedClose> failed;
        {
            CloserPool pool(threads, std::chrono::microseconds{0});  // the threads close from the first
            write_faults::armClose(37);
            for (std::uint64_t i = 0; i < kFiles; ++i) {
                const std::string path = fileName(i);
                std::optional<File> file = File::createNew(path);
                ASSERT_TRUE(file);
                const std::uint8_t byte = static_cast<std::uint8_t>(i);
                ASSERT_TRUE(file->write(&byte, 1));
                pool.close(std::move(*file), i, path);
            }
            failed = pool.finish();
            write_faults::disarm();
            EXPECT_TRUE(pool.finish().empty()) << "a failure is returned once";
        }
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].path, fileName(failed[0].tag));
        // One closer, or none, closes in the order the files came.
        if (threads <= 1) {
            EXPECT_EQ(failed[0].tag, 36u);
        }
        for (std::uint64_t i = 0; i < kFiles; ++i) EXPECT_EQ(std::filesystem::file_size(fileName(i)), 1u);
    }
}

}  // namespace
}  // namespace platform
