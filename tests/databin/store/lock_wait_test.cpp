// Holding an archive shared or exclusively, and waiting a bounded time for its other holders.
#include "databin/store/lock_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "archive_builder/archive_builder.h"
#include "support/lock_wait_env.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using platform::File;

// Readers share the archive with one another; an update has it alone, against readers and
// updates of this process as much as of others.
TEST(LockWait, ReadersShareAnArchiveThatAnUpdateHasAlone) {
    test_support::ScratchDir dir;
    archive_builder::writeFile("archive.bin", archive_builder::Bytes(64, 1));
    {
        // The inner block ends both shared holds, without which the exclusive hold after it would
        // be refused.
        File::Held first = File::holdShared("archive.bin");
        File::Held second = File::holdShared("archive.bin");
        ASSERT_TRUE(first.file && second.file);
        const File::Held update = File::holdExclusive("archive.bin");
        EXPECT_FALSE(update.file);
        EXPECT_TRUE(update.busy);
    }
    File::Held update = File::holdExclusive("archive.bin");
    ASSERT_TRUE(update.file);
    EXPECT_TRUE(File::holdShared("archive.bin").busy);
    EXPECT_TRUE(File::holdExclusive("archive.bin").busy);
    // A missing file is not busy, so a caller can tell it from one that is worth waiting for.
    const File::Held missing = File::holdShared("missing.bin");
    EXPECT_FALSE(missing.file || missing.busy);
}

TEST(LockWait, WaitsForAHolderThatLetsGoWithinTheWaitAndNoLonger) {
    test_support::ScratchDir dir;
    archive_builder::writeFile("archive.bin", archive_builder::Bytes(64, 1));
    const test_support::LockWaitFor wait("2000");
    const auto hold = [] { return File::holdShared("archive.bin"); };
    std::optional<File> update = File::holdExclusive("archive.bin").file;
    auto start = std::chrono::steady_clock::now();
    // The update is held throughout this call, so the full 2000 ms must pass before it gives up,
    // still reporting busy.
    const File::Held refused = waitToHold(hold);
    EXPECT_FALSE(refused.file);
    EXPECT_TRUE(refused.busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));

    // Lets go after 100 ms. The limit of 1500 ms below lies under the 2000 ms wait, so passing it
    // shows that the waiter noticed the release and did not sleep out its time.
    std::thread ender([&update] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        update.reset();
    });
    start = std::chrono::steady_clock::now();
    const File::Held held = waitToHold(hold);
    // Joined before `update` goes out of scope, as the thread resets it by reference.
    ender.join();
    EXPECT_TRUE(held.file);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(LockWait, IsKLockWaitUnlessTheTestsShortenIt) {
    // Has to come before `unset` is made, because it reads the wait that is in force for the whole
    // test run.
    EXPECT_EQ(lockWait(), std::chrono::milliseconds(std::stoi(test_support::kTestLockWaitMs)));
    const test_support::LockWaitFor unset("");
    EXPECT_EQ(lockWait(), kLockWait);
}

}  // namespace
}  // namespace databin
