/*
 * Runs whole, shortened and altered zlib streams through Inflater and checks the reported status,
 * the byte count and the bytes. The first test gets a new decoder for each stream through
 * inflateInto, while the second keeps one decoder for all its streams, the last of them garbage.
 */
#include "databin/inflater.h"

#include <gtest/gtest.h>

#include "archive_builder/sample_archive.h"

namespace databin {
namespace {

using archive_builder::Bytes;

struct Outcome { InflateStatus status; std::size_t produced; };

// out keeps its full capacity after the call, with 0xEE where nothing was written, so callers must
// use produced to know how much of it counts.
Outcome inflateInto(const Bytes& stream, std::size_t capacity, Bytes& out) {
    out.assign(capacity, 0xEE);
    Inflater inflater;
    const InflateResult result = inflater.inflate(stream, out.data(), capacity);
    return {result.status, result.produced};
}

TEST(Inflater, ReportsHowEachStreamEnds) {
    archive_builder::Rng rng(7);
    const Bytes content = archive_builder::gameLikeContent(rng, 100000);
    const Bytes stream = archive_builder::zlibCompress(content);
    Bytes corrupt = stream;
    corrupt[stream.size() / 2] ^= 0x55;
    Bytes badChecksum = stream;
    // Only the stored Adler-32 at the end changes; the compressed data before it still decodes.
    badChecksum.back() ^= 1;
    const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));

    struct Case { const char* what; const Bytes& stream; std::size_t capacity; InflateStatus status; };
    const Case cases[] = {
        {"exact capacity", stream, content.size(), InflateStatus::Complete},
        {"room to spare", stream, content.size() + 10, InflateStatus::Complete},
        {"capacity too small", stream, content.size() - 1, InflateStatus::Overflow},
        {"cut in half", cut, content.size(), InflateStatus::Damaged},
        {"bad checksum", badChecksum, content.size(), InflateStatus::Damaged},
        {"flipped bits", corrupt, content.size(), InflateStatus::Damaged},
    };
    for (const Case& c : cases) {
        Bytes out;
        const Outcome outcome = inflateInto(c.stream, c.capacity, out);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // This has to stop the test, because produced limits how far the comparison below reads
        // into out.
        ASSERT_LE(outcome.produced, c.capacity) << c.what;
        // Whatever was delivered is the true prefix of the content.
        const std::size_t checkable = std::min(outcome.produced, c.status == InflateStatus::Damaged ? 0 : content.size());
        // Damaged streams compare zero bytes, since a flipped byte may already have produced wrong
        // output. Otherwise the length is also held to the content's size.
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(checkable), content.begin())) << c.what;
    }
}

TEST(Inflater, OneDecoderServesManyStreamsAndEmptyOnes) {
    Inflater inflater;
    const Bytes empty = archive_builder::zlibCompress({});
    // An empty stream is still 2 bytes of header, 2 of final block and 4 of checksum.
    EXPECT_EQ(empty.size(), 8u);
    const InflateResult none = inflater.inflate(empty, nullptr, 0);
    EXPECT_EQ(none.status, InflateStatus::Complete);
    EXPECT_EQ(none.produced, 0u);
    for (std::size_t length : {1u, 1000u, 70000u}) {
        const Bytes content(length, 'q');
        // The buffer has exactly the content's length, so Complete is expected with no room left
        // over.
        Bytes out(length);
        const InflateResult result = inflater.inflate(archive_builder::zlibCompress(content), out.data(), length);
        EXPECT_EQ(result.status, InflateStatus::Complete);
        EXPECT_EQ(out, content);
    }
    // The first byte's low four bits give the compression method, which must be 8 for deflate;
    // here they are 1.
    const Bytes garbage{1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes out(16);
    EXPECT_EQ(inflater.inflate(garbage, out.data(), out.size()).status, InflateStatus::Damaged);
}

}  // namespace
}  // namespace databin
