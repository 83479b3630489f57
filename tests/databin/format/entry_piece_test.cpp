// Reading an entry a piece at a time, anywhere in it, against reading it whole: the same bytes,
// and the same problem reported once.
#include "databin/format/entry_piece.h"

#include <gtest/gtest.h>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "databin/format/entry_reader.h"
#include "databin/store/archive_reading.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::Bytes;

// Keeps the problems of the fault events.
struct Faults : EventSink {
    // Events of other kinds are dropped, so the list can be compared directly with the one problem
    // a whole read gives.
    void report(const Event& event) override {
        if (const auto* fault = std::get_if<EntryFaultEvent>(&event)) problems.push_back(fault->problem);
    }
    std::vector<EntryProblem> problems;
};

// Corrupt changes a stored byte, TooShort and TooLong change only the size the entry claims, and
// Cut is done to the finished file.
enum class Damage { None, Corrupt, TooShort, TooLong, Cut };

// Describes the entry of the same index. The size is that of the content before damage, not the
// size the entry claims.
struct Case {
    std::size_t size;
    bool compressed;
    Damage damage;
};

class EntryPieceReaderTest : public testing::Test {
protected:
    // One entry per case; the last (cut) one runs past the end of the file.
    void SetUp() override {
        // A fixed seed gives the same contents in every run, so a failing entry number can be
        // looked at again.
        archive_builder::Rng rng(7);
        archive_builder::ArchiveBuilder builder;
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5000}, std::size_t{300000}}) {
            const Bytes content = archive_builder::gameLikeContent(rng, size);
            for (const bool compressed : {false, true}) {
                for (const Damage damage : {Damage::None, Damage::Corrupt, Damage::TooShort, Damage::TooLong}) {
                    archive_builder::Entry entry = compressed ? archive_builder::compressedEntry(content, 6)
                                                              : archive_builder::storedEntry(content);
                    // XOR with a value other than zero surely changes the byte. Entries of 8
                    // stored bytes or fewer are left alone yet keep the label, which does no harm:
                    // the expected result comes from EntryReader, not from the label.
                    if (damage == Damage::Corrupt && entry.stored.size() > 8)
                        entry.stored[entry.stored.size() * 2 / 3] ^= 0x55;
                    if (damage == Damage::TooShort) entry.size += 9;
                    // The guard keeps the subtraction from wrapping below zero for the sizes 0 and
                    // 1; 5000 becomes a claim of 4991.
                    if (damage == Damage::TooLong && entry.size > 9) entry.size -= 9;
                    // Pushed together with builder.add, since the tests use one index for both the
                    // case and the entry.
                    cases.push_back({size, compressed, damage});
                    builder.add(entry);
                }
            }
        }
        for (const bool compressed : {false, true}) {
            const Bytes content = archive_builder::gameLikeContent(rng, 200000);
            cases.push_back({content.size(), compressed, Damage::Cut});
            builder.add(compressed ? archive_builder::compressedEntry(content, 6)
                                   : archive_builder::storedEntry(content));
        }
        // The file ends in the middle of the stored bytes of the last entry.
        Bytes bytes = builder.build();
        bytes.resize(bytes.size() - 30000);
        ASSERT_TRUE(archive_builder::writeFile("archive.bin", bytes));
        archive = openArchive("archive.bin", faults);
        ASSERT_TRUE(archive);
    }

    // The reference result: EntryReader reads the entry in one go. The content is copied out, so
    // it doesn't depend on the local reader after the return.
    Bytes whole(std::uint32_t entryNumber, std::optional<EntryProblem>& problem) {
        EntryReader reader(archive->dataBin, archive->file);
        const EntryRead read = reader.read(entryNumber);
        problem = read.problem;
        return Bytes(read.content.begin(), read.content.end());
    }

    // Declared first and so destroyed last: the open archive is gone before its directory is.
    test_support::ScratchDir dir;
    Faults faults;
    std::vector<Case> cases;
    std::optional<OpenArchive> archive;
};

TEST_F(EntryPieceReaderTest, PiecesInTurnJoinToTheWholeContentAndReportItsProblemOnce) {
    for (std::uint32_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i << ", size " << cases[i].size << ", compressed "
                                        << cases[i].compressed << ", damage " << static_cast<int>(cases[i].damage));
        std::optional<EntryProblem> problem;
        const Bytes expected = whole(i, problem);
        EntryPieceReader reader(entryPlaceOf(archive->dataBin, i));
        Faults seen;
        Bytes joined;
        Bytes piece(7777);
        // A full piece means more may follow, a short one ends the loop. An undamaged 300000 bytes
        // take 38 full pieces of 7777, 295526 bytes, and then one of 4474.
        for (std::size_t got = piece.size(); got == piece.size();) {
            got = reader.read(archive->file, joined.size(), piece, seen);
            joined.insert(joined.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
        }
        (void)reader.read(archive->file, joined.size(), piece, seen);  // past the end: nothing, no second report
        EXPECT_EQ(joined, expected);
        // The reader has met the end by now, and that end must be where the content really stops,
        // not the size a damaged entry claims.
        EXPECT_EQ(reader.knownEnd(), expected.size());
        EXPECT_EQ(seen.problems, problem ? std::vector<EntryProblem>{*problem} : std::vector<EntryProblem>{});
    }
}

TEST_F(EntryPieceReaderTest, AnyPieceInAnyOrderIsThatPartOfTheContent) {
    for (std::uint32_t i = 0; i < cases.size(); ++i) {
        // With less content than this, nearly every offset below would only compare empty pieces.
        if (cases[i].size < 5000) continue;
        SCOPED_TRACE(testing::Message() << "entry " << i);
        std::optional<EntryProblem> problem;
        const Bytes expected = whole(i, problem);
        // One reader serves all seven offsets, so whatever it keeps from one read is put to the
        // test by the next jump, backwards ones included.
        EntryPieceReader reader(entryPlaceOf(archive->dataBin, i));
        Faults seen;
        // Forwards with gaps, back to the start, into the middle again.
        for (const std::uint64_t offset : {4000ULL, 4500ULL, 90000ULL, 0ULL, 100ULL, 2999ULL, 150000ULL}) {
            Bytes piece(3000);
            piece.resize(reader.read(archive->file, offset, piece, seen));
            // Both ends are held to the content. For 5000 sound bytes, offset 4000 expects the
            // 1000 bytes from 4000 to 5000, and offset 90000 gives 5000 for both ends, an empty
            // piece.
            const std::size_t from = std::min<std::size_t>(offset, expected.size());
            const std::size_t to = std::min<std::size_t>(offset + 3000, expected.size());
            EXPECT_EQ(piece, Bytes(expected.begin() + from, expected.begin() + to)) << "at " << offset;
        }
    }
}

}  // namespace
}  // namespace databin
