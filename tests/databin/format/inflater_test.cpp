// Every engine the build has runs the same cases, and must agree with zlib's streaming inflate
// on damaged streams byte for byte.
#include "databin/format/inflater.h"

#include <gtest/gtest.h>

#include "archive_builder/sample_archive.h"

namespace databin {
namespace {

using archive_builder::Bytes;

// Equality covers the status, the number of bytes and their values, so one EXPECT_EQ compares two
// engines completely.
struct Outcome {
    InflateStatus status;
    Bytes out;  // the bytes produced
    bool operator==(const Outcome&) const = default;
};

// The buffer starts as 0xEE and is cut down to the reported count, so a count larger than what was
// really written shows up as filler bytes in the comparison.
Outcome inflateWith(Inflater& inflater, const Bytes& stream, std::size_t capacity) {
    Bytes out(capacity, 0xEE);
    const InflateResult result = inflater.inflate(stream, out.data(), capacity);
    EXPECT_LE(result.produced, capacity);
    // EXPECT_LE does not stop the test, so the minimum keeps a count that is too large from
    // growing the buffer with zeros.
    out.resize(std::min(result.produced, capacity));
    return {result.status, out};
}

// gtest needs a distinct alphanumeric name for each parameter. Whatever is not Libdeflate becomes
// "Zlib" here, so a further engine needs its own branch.
std::string engineName(const testing::TestParamInfo<InflateEngine>& info) {
    return info.param == InflateEngine::Libdeflate ? "Libdeflate" : "Zlib";
}

class InflaterTest : public testing::TestWithParam<InflateEngine> {};

TEST_P(InflaterTest, ReportsHowEachStreamEnds) {
    archive_builder::Rng rng(7);
    const Bytes content = archive_builder::gameLikeContent(rng, 100000);
    const Bytes stream = archive_builder::zlibCompress(content);
    Bytes corrupt = stream;
    corrupt[stream.size() / 2] ^= 0x55;
    // A zlib stream ends with the Adler-32 of its content. Changing its last byte leaves the
    // compressed data intact, so the failure can come only after all the content is decoded.
    Bytes badChecksum = stream;
    badChecksum.back() ^= 1;
    const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));

    struct Case {
        const char* what;
        const Bytes& stream;
        std::size_t capacity;
        InflateStatus status;
    };
    const Case cases[] = {
        {"exact capacity", stream, content.size(), InflateStatus::Complete},
        {"room to spare", stream, content.size() + 10, InflateStatus::Complete},
        {"capacity too small", stream, content.size() - 1, InflateStatus::Overflow},
        {"cut in half", cut, content.size(), InflateStatus::Damaged},
        {"bad checksum", badChecksum, content.size(), InflateStatus::Damaged},
        {"flipped bits", corrupt, content.size(), InflateStatus::Damaged},
    };
    // One decoder takes all the cases in turn, so an overflow or a damaged stream must leave
    // nothing behind that spoils the next call.
    Inflater inflater(GetParam());
    for (const Case& c : cases) {
        const Outcome outcome = inflateWith(inflater, c.stream, c.capacity);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // Whatever was delivered is the true prefix of the content.
        const std::size_t checkable = c.status == InflateStatus::Damaged ? 0 : outcome.out.size();
        // For a damaged stream the checked length is 0 and this holds trivially: a flipped byte
        // can decode to wrong content before the damage is noticed.
        EXPECT_TRUE(
            std::equal(outcome.out.begin(), outcome.out.begin() + static_cast<long>(checkable), content.begin()))
            << c.what;
    }
    // Overflow must still fill the room given: one byte short of the content, exactly that many
    // bytes come out.
    const Outcome overflow = inflateWith(inflater, stream, content.size() - 1);
    EXPECT_EQ(overflow.out.size(), content.size() - 1);
    const Outcome badSum = inflateWith(inflater, badChecksum, content.size());
    EXPECT_EQ(badSum.out, content);  // all the content came out before the checksum failed
}

TEST_P(InflaterTest, OneDecoderServesManyStreamsAndEmptyOnes) {
    Inflater inflater(GetParam());
    const Bytes empty = archive_builder::zlibCompress({});
    // Two header bytes, two for an empty final block and four of checksum make 8. With nothing to
    // write, a null output of capacity 0 must be accepted.
    EXPECT_EQ(empty.size(), 8u);
    const InflateResult none = inflater.inflate(empty, nullptr, 0);
    EXPECT_EQ(none.status, InflateStatus::Complete);
    EXPECT_EQ(none.produced, 0u);
    // The 3 after 70000 shows that a short stream is not affected by a much longer one before it.
    for (std::size_t length : {1u, 1000u, 70000u, 3u}) {
        const Bytes content(length, 'q');
        const Outcome outcome = inflateWith(inflater, archive_builder::zlibCompress(content), length);
        EXPECT_EQ(outcome.status, InflateStatus::Complete);
        EXPECT_EQ(outcome.out, content);
    }
    // A zlib header read as a big-endian number must be a multiple of 31. Here it is 0x0102 = 258,
    // so the stream fails at its start.
    const Bytes garbage{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(inflateWith(inflater, garbage, 16).status, InflateStatus::Damaged);
}

// Cuts and bit flips all through a stream: each engine delivers exactly what zlib does.
TEST_P(InflaterTest, DamagedStreamsGiveZlibsBytes) {
    archive_builder::Rng rng(11);
    const Bytes content = archive_builder::gameLikeContent(rng, 40000);
    const Bytes stream = archive_builder::zlibCompress(content);
    // For the Zlib parameter this is a second decoder of the same engine, so that run compares
    // zlib with itself.
    Inflater reference(InflateEngine::Zlib);
    Inflater inflater(GetParam());
    // The step is just over a 97th of the stream, which gives at most 97 positions. Position 0 is
    // among them: an empty cut, and a flip in the header.
    for (std::size_t pos = 0; pos < stream.size(); pos += 1 + stream.size() / 97) {
        const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(pos));
        EXPECT_EQ(inflateWith(inflater, cut, content.size()), inflateWith(reference, cut, content.size()))
            << "cut at " << pos;
        Bytes flipped = stream;
        // The flipped bit moves with the position, so the damage is not confined to one bit of a
        // byte.
        flipped[pos] ^= static_cast<std::uint8_t>(1u << (pos % 8));
        EXPECT_EQ(inflateWith(inflater, flipped, content.size()), inflateWith(reference, flipped, content.size()))
            << "bit flipped at " << pos;
        // The stream is whole here and only the room varies. pos serves as a plain number of
        // output bytes, starting with no room at all.
        for (std::size_t capacity : {pos, content.size() - 1, content.size() + 1}) {
            EXPECT_EQ(inflateWith(inflater, stream, capacity), inflateWith(reference, stream, capacity))
                << "capacity " << capacity;
        }
    }
}

// The engine name ends each test's name, as in Engines/InflaterTest.ReportsHowEachStreamEnds/Zlib.
INSTANTIATE_TEST_SUITE_P(Engines, InflaterTest, testing::ValuesIn(Inflater::builtEngines()), engineName);

}  // namespace
}  // namespace databin
