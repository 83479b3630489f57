// Reading an entry piece by piece against reading it whole: the same bytes and the same problem,
// for sizes around the piece size and every kind of damage.
#include "databin/format/entry_reader.h"

#include <gtest/gtest.h>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "cli/console_events.h"
#include "databin/store/archive_reading.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;

constexpr std::size_t kPiece = kContentPieceSize;

struct Pieces {
    Bytes content;
    std::optional<EntryProblem> problem;
    bool sizesRight = true;  // every piece but the last full, and exactly one last piece
};

Pieces readInPieces(EntryReader& reader, std::uint32_t entryNumber) {
    Pieces pieces;
    bool ended = false;
    reader.readPieces(entryNumber, [&](ByteView piece, bool last, const std::optional<EntryProblem>& problem) {
        if (ended || (!last && (piece.size() != kPiece || problem))) pieces.sizesRight = false;
        pieces.content.insert(pieces.content.end(), piece.begin(), piece.end());
        if (last) pieces.problem = problem;
        ended = ended || last;
    });
    if (!ended) pieces.sizesRight = false;
    return pieces;
}

enum class Damage { None, Corrupt, TooShort, TooLong, Cut };

archive_builder::Entry damaged(archive_builder::Entry entry, Damage damage) {
    if (damage == Damage::Corrupt && entry.stored.size() > 8) entry.stored[entry.stored.size() * 2 / 3] ^= 0x55;
    if (damage == Damage::TooShort) entry.size += 9;
    if (damage == Damage::TooLong && entry.size > 9) entry.size -= 9;
    return entry;
}

TEST(EntryReaderPieces, DeliverWhatAWholeReadDelivers) {
    const std::size_t sizes[] = {0,      1,          0x5F,       0x60,           kPiece - 1,
                                 kPiece, kPiece + 1, 2 * kPiece, 2 * kPiece + 1, 3 * kPiece - 1};
    const Damage damages[] = {Damage::None, Damage::Corrupt, Damage::TooShort, Damage::TooLong, Damage::Cut};
    archive_builder::Rng rng(5);
    test_support::ScratchDir dir;
    struct Case {
        std::size_t size;
        bool compressed;
        Damage damage;
    };
    std::vector<Case> cases;
    archive_builder::ArchiveBuilder builder;
    for (const std::size_t size : sizes) {
        const Bytes content = archive_builder::gameLikeContent(rng, size);
        for (const bool compressed : {false, true}) {
            const archive_builder::Entry entry =
                compressed ? archive_builder::compressedEntry(content, 1) : archive_builder::storedEntry(content);
            // Content too short to be smaller as a stream is stored whatever is asked.
            if (compressed && entry.stored.size() >= content.size()) continue;
            for (const Damage damage : damages) {
                if (damage == Damage::Cut) continue;  // only the last entry can run past the end
                cases.push_back({size, compressed, damage});
                builder.add(damaged(entry, damage));
            }
        }
    }
    // The last entry's stored bytes end the file, which is cut in their middle.
    const archive_builder::Entry last =
        archive_builder::compressedEntry(archive_builder::gameLikeContent(rng, 3 * kPiece), 1);
    cases.push_back({last.size, true, Damage::Cut});
    builder.add(last);
    Bytes bytes = builder.build();
    bytes.resize(bytes.size() - last.stored.size() / 2);
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", bytes));

    std::optional<OpenArchive> archive = openArchive("archive.bin", console);
    ASSERT_TRUE(archive);
    EntryReader whole(archive->dataBin, archive->file);
    EntryReader pieces(archive->dataBin, archive->file);
    for (std::uint32_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i << ", size " << cases[i].size << ", compressed "
                                        << cases[i].compressed << ", damage " << static_cast<int>(cases[i].damage));
        const EntryRead read = whole.read(i);
        const Pieces piecewise = readInPieces(pieces, i);
        EXPECT_TRUE(piecewise.sizesRight);
        EXPECT_EQ(piecewise.content, Bytes(read.content.begin(), read.content.end()));
        EXPECT_EQ(piecewise.problem, read.problem);
        if (cases[i].compressed) {
            EXPECT_EQ(read.problem.has_value(), cases[i].damage != Damage::None);
        }
    }
}

}  // namespace
}  // namespace databin
